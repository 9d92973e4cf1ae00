/*
 * Wraps a QCommandLineParser holding the program's value options and reads them back as strings.
 */
#include "commandline.h"

LMRCommandLine::LMRCommandLine()
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The non-empty value name "." is what makes each option expect a value.
    const char *names[] = {"apihost", "maker", "skiptimer", "advconfig", "advurl"};
    for (const char *name : names)
        m_parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral(".")));
}

bool LMRCommandLine::parse(const QStringList &arguments)
{
    return m_parser.parse(arguments);
}

void LMRCommandLine::process(const QStringList &arguments)
{
    m_parser.process(arguments);
}

bool LMRCommandLine::isAdvancedConfig() const
{
    bool ok = false;
    // toInt fails on text like "true", so only a numeric 1 enables it; "01" also parses as 1.
    const int v = value(QStringLiteral("advconfig")).toInt(&ok);
    return ok && v == 1;
}

QString LMRCommandLine::effectiveApiHost(const QString &optionValue, const QString &builtInHost)
{
    return optionValue.isEmpty() ? builtInHost : optionValue;
}

QString LMRCommandLine::value(const QString &name) const
{
    // An unset option yields a null QString.
    return m_parser.isSet(name) ? m_parser.value(name) : QString();
}
