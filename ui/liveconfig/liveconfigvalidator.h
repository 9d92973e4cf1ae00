#pragma once

#include "livekind.h"

#include <QJsonObject>
#include <QString>

// What the user filled in, as far as the checks before creating a broadcast need it.
struct LiveConfigForm
{
    LiveKind kind = LiveKind::Normal;
    QString coins; // paid live
    bool courseSelected = false;
    QString password; // private live
    bool gameSelected = false;
    QJsonObject game;      // game live: the chosen game ("push_action")
    bool portrait = false; // output orientation
    QString title;
};

// Outcome of the checks. Messages are source texts of the "AirConfigDialog" context; the dialog
// translates them.
struct LiveConfigCheck
{
    enum Display {
        Passed,
        Tips,  // shown in the tips label
        Alert, // shown in an alert titled alertTitle
    };
    Display display = Passed;
    const char *message = nullptr;
    const char *alertTitle = nullptr;

    bool passed() const { return display == Passed; }
};

class LiveConfigValidator
{
public:
    // The checks in the order the dialog applies them; the first failure wins.
    static LiveConfigCheck validate(const LiveConfigForm &form);

    // A paid amount must be a multiple of 10; text that is no number counts as 0.
    static bool isValidCoins(const QString &coins);

    // "push_action" of a game: an integer or its decimal text; -1 when absent or unreadable.
    static int gamePushAction(const QJsonObject &game);
    // A game whose "push_action" is 1 can only be broadcast in landscape.
    static bool gameAllowed(const QJsonObject &game, bool portrait);
};
