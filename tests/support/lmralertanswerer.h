/*
 * Answers alert dialogs automatically. A 20 ms timer scans the top-level widgets for visible
 * LMRAlertDialog boxes and records what each one shows. It then accepts or rejects each box with
 * the fixed answer or, when one is given, the decide function's verdict. Because it runs on a
 * timer, it also answers dialogs shown modally, since their own event loop keeps the timer firing.
 * Answered dialogs are remembered until they vanish, so a box that is still closing is not
 * answered twice.
 */
#pragma once

// Answers LMRAlertDialog boxes in tests that run code which shows alerts modally.
#include "lmralertdialog.h"
#include "lmrtestwait.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class LMRAlertAnswerer : public QObject
{
public:
    enum Answer { Accept, Reject };
    struct Seen
    {
        QString title;
        QString message;
        bool cancelVisible = false;
        bool tipsIcon = false;

        bool is(const QString &expectedTitle, const QString &expectedMessage) const
        {
            return title == expectedTitle && message == expectedMessage;
        }
    };

    explicit LMRAlertAnswerer(Answer answer = Accept, QObject *parent = nullptr)
        : QObject(parent), m_answer(answer)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // Each alert is answered as `decide` says from what it shows.
    explicit LMRAlertAnswerer(std::function<Answer(const Seen &)> decide, QObject *parent = nullptr)
        : LMRAlertAnswerer(Accept, parent)
    {
        m_decide = std::move(decide);
    }

    void setAnswer(Answer answer) { m_answer = answer; }
    QList<Seen> seen() const { return m_seen; }
    void clear() { m_seen.clear(); }

    // Spins the event loop until an alert was answered.
    bool waitForAlert(int timeoutMs = 5000)
    {
        const int before = m_seen.size();
        // Only alerts answered after this call count; alerts seen earlier do not satisfy the wait.
        return lmrWaitFor([this, before] { return m_seen.size() > before; }, timeoutMs);
    }

private:
    void poll()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            auto *dialog = qobject_cast<LMRAlertDialog *>(w);
            if (!dialog || !dialog->isVisible() || m_answered.contains(dialog))
                continue;
            m_answered.append(dialog);
            m_seen.append(
                {dialog->title(), dialog->message(), dialog->isCancelVisible(), dialog->hasTipsIcon()});
            // When a decide function is set, it overrides m_answer for every alert.
            if ((m_decide ? m_decide(m_seen.last()) : m_answer) == Accept)
                dialog->accept();
            else
                dialog->reject();
        }
        // Walks backwards so that removals do not shift the indices still to be checked; entries
        // whose dialog was deleted or hidden are dropped.
        for (int i = m_answered.size() - 1; i >= 0; --i) {
            if (!m_answered.at(i) || !m_answered.at(i)->isVisible())
                m_answered.removeAt(i);
        }
    }

    Answer m_answer;
    std::function<Answer(const Seen &)> m_decide;
    QTimer m_timer;
    QList<Seen> m_seen;
    QList<QPointer<LMRAlertDialog>> m_answered;
};
