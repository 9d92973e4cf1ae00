/*
 * Checks a broadcast form before creation, one rule per kind and then the title, and returns the
 * first failure as a tips line or an alert carrying untranslated source texts. Paid needs coins
 * that are a multiple of 10, Class a course, Game a chosen game allowed in the current
 * orientation, and every kind a non-blank title. Private never passes.
 */
#include "liveconfigvalidator.h"

#include <QCoreApplication>

namespace {
constexpr int PasswordMin = 4;
constexpr int PasswordMax = 12;
constexpr int LandscapeOnly = 1;

LiveConfigCheck tips(const char *message)
{
    LiveConfigCheck check;
    check.display = LiveConfigCheck::Tips;
    check.message = message;
    return check;
}

LiveConfigCheck alert(const char *title, const char *message)
{
    LiveConfigCheck check;
    check.display = LiveConfigCheck::Alert;
    check.alertTitle = title;
    check.message = message;
    return check;
}
} // namespace

bool LiveConfigValidator::isValidCoins(const QString &coins)
{
    if (coins.isEmpty())
        return false;
    bool ok = false;
    const qlonglong amount = coins.toLongLong(&ok, 10);
    // Examples: "30" and "-30" pass, "25" fails with remainder 5, and "abc" passes because the
    // parse fails; an empty text has already failed above.
    return !ok || amount % 10 == 0;
}

int LiveConfigValidator::gamePushAction(const QJsonObject &game)
{
    const QJsonValue value = game.value(QStringLiteral("push_action"));
    if (value.isDouble())
        return value.toInt(-1);
    if (value.isString()) {
        bool ok = false;
        // Text such as " 1 " is trimmed and read as 1; "one" gives -1.
        const int parsed = value.toString().trimmed().toInt(&ok, 10);
        return ok ? parsed : -1;
    }
    return -1;
}

bool LiveConfigValidator::gameAllowed(const QJsonObject &game, bool portrait)
{
    // Landscape always passes; in portrait only push_action 1 is refused, so a game without
    // push_action, read as -1, is allowed.
    return !(portrait && gamePushAction(game) == LandscapeOnly);
}

LiveConfigCheck LiveConfigValidator::validate(const LiveConfigForm &form)
{
    if (form.kind == LiveKind::Paid && !isValidCoins(form.coins))
        return tips(QT_TRANSLATE_NOOP("AirConfigDialog", "Please enter a multiples of 10."));
    if (form.kind == LiveKind::Class && !form.courseSelected)
        return tips(QT_TRANSLATE_NOOP("AirConfigDialog", "Please select course."));
    if (form.kind == LiveKind::Private) {
        // Private broadcasts are not offered by the platform yet: no password gets one created.
        const int length = form.password.length();
        // Both branches fail: a length of 4 to 12 gets the unavailable alert, any other length,
        // say 3, the tips line.
        if (length >= PasswordMin && length <= PasswordMax)
            return alert(QT_TRANSLATE_NOOP("AirConfigDialog", "Tips"),
                         QT_TRANSLATE_NOOP("AirConfigDialog", "The function is not available."));
        return tips(QT_TRANSLATE_NOOP("AirConfigDialog", "Please input 4 digits."));
    }
    if (form.kind == LiveKind::Game) {
        if (!form.gameSelected)
            return tips(QT_TRANSLATE_NOOP("AirConfigDialog", "Please select game."));
        if (!gameAllowed(form.game, form.portrait))
            return alert(
                QT_TRANSLATE_NOOP("AirConfigDialog", "Tips"),
                QT_TRANSLATE_NOOP("AirConfigDialog",
                                  "Current game is landscape only, please switch live mode in setting."));
    }
    // Checked last, so the kind-specific messages take precedence over a missing title.
    if (form.title.trimmed().isEmpty())
        return tips(QT_TRANSLATE_NOOP("AirConfigDialog", "Please input title!"));
    return LiveConfigCheck();
}
