#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QSettings;

// Where a selector's file choice opens and what it offers. The formats the engine plays come first
// (the default filter), "All files" is a choice. It opens in the folder last used for that kind of
// file (remembered in the settings), else in the user's Videos or Pictures folder, else at home.
class LMRFileChoice
{
    Q_DECLARE_TR_FUNCTIONS(LMRFileChoice)

public:
    enum Kind { Media, Image };

    // settings may be null: nothing is remembered then.
    LMRFileChoice(Kind kind, QSettings *settings);

    static QStringList extensions(Kind kind);
    QStringList nameFilters() const;
    QString startFolder() const;
    // Keeps the folder of a chosen file for the next choice of this kind.
    void remember(const QString &chosenFile);

private:
    QString settingsKey() const;

    Kind m_kind;
    QSettings *m_settings;
};
