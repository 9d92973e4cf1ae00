/*
 * Shows the live session's questions, alerts and finish figures as modal dialogs over the main
 * window. Texts are translated in the "MainDialog" context, so they share the main window's
 * translations. Each method blocks until its dialog closes.
 */
#include "livesessionprompts.h"

#include "liveresultdialog.h"
#include "lmralertdialog.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

QString translated(const char *source)
{
    return QCoreApplication::translate("MainDialog", source);
}

} // namespace

bool LiveSessionPrompts::ask(LiveSession::Question question) const
{
    // A question counts as yes only when its dialog is accepted. The resume question uses the
    // stock confirm dialog; the failed-resume question builds one with a tips icon and a visible
    // cancel button.
    switch (question) {
    case LiveSession::Question::ResumeLastLive:
        return LMRAlertDialog::confirm(
                   m_window, translated(QT_TRANSLATE_NOOP("MainDialog", "Tips")),
                   translated(QT_TRANSLATE_NOOP("MainDialog",
                                                "Last live is not stopped.<br/>Will you continue it?"))) ==
               QDialog::Accepted;
    case LiveSession::Question::FinishFailedResume: {
        LMRAlertDialog dialog(m_window);
        dialog.setTitle(translated(QT_TRANSLATE_NOOP("MainDialog", "Tips")));
        dialog.setTipsIcon(true);
        dialog.setCancelVisible(true);
        dialog.setMessage(
            translated(QT_TRANSLATE_NOOP("MainDialog", "Failed to resume living, do you want to stop it?")));
        return dialog.exec() == QDialog::Accepted;
    }
    }
    // Only reached for a value outside the enum, which is treated as no.
    return false;
}

void LiveSessionPrompts::alert(const QString &title, const QString &message) const
{
    // With no active window, for example while the application is in the background, the alert
    // falls back to the main window.
    LMRAlertDialog::alert(QApplication::activeWindow() ? QApplication::activeWindow() : m_window, title,
                          message);
}

void LiveSessionPrompts::showResult(const QJsonObject &figures) const
{
    // The figures are the "data" of the platform's finish reply; the dialog is modal.
    LiveResultDialog dialog(m_user, m_window);
    dialog.fill(figures);
    dialog.exec();
}
