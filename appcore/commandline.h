#pragma once

#include <QCommandLineParser>
#include <QString>

// The program's five command-line options. Each takes one value; single-dash words are accepted
// ("-apihost x" as well as "--apihost x").
class LMRCommandLine
{
public:
    LMRCommandLine();

    QCommandLineParser &parser() { return m_parser; }

    // Parses without exiting on errors; used where the caller decides what to do with them.
    bool parse(const QStringList &arguments);
    // The standard processing: unknown options, --help and --version end the process.
    void process(const QStringList &arguments);

    QString apiHost() const { return value(QStringLiteral("apihost")); }
    QString maker() const { return value(QStringLiteral("maker")); }
    QString skipTimer() const { return value(QStringLiteral("skiptimer")); }
    QString advUrl() const { return value(QStringLiteral("advurl")); }
    // Only the integer 1 turns the custom output parameters on ("true" does not).
    bool isAdvancedConfig() const;

    // The host the API client uses: the option's value unless it is empty.
    static QString effectiveApiHost(const QString &optionValue, const QString &builtInHost);

private:
    QString value(const QString &name) const;

    QCommandLineParser m_parser;
};
