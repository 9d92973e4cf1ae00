#pragma once

#include "livesession.h"

#include <QJsonObject>
#include <QString>

class LMRUserContext;
class QWidget;

// What the live session asks of the user and tells them, shown over the main window: its
// questions, its alerts and the figures of a finished broadcast. Texts are the main window's.
class LiveSessionPrompts
{
public:
    LiveSessionPrompts(LMRUserContext *user, QWidget *window) : m_user(user), m_window(window) {}

    bool ask(LiveSession::Question question) const;
    // Over the active window, which may be a dialog of the start flow.
    void alert(const QString &title, const QString &message) const;
    void showResult(const QJsonObject &figures) const;

private:
    LMRUserContext *m_user;
    QWidget *m_window;
};
