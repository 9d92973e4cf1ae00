#pragma once

// Alerts a test expects, answered as it says. Any other alert fails the running test the moment it
// shows (and is answered with `otherwise`, so the program does not hang on it); allShown() tells
// whether every expected one came. Titles and texts are compared as the user reads them (translated).
#include "lmralertanswerer.h"

#include <QCoreApplication>
#include <QtTest>

class LMRExpectedAlerts
{
public:
    using Answer = LMRAlertAnswerer::Answer;

    explicit LMRExpectedAlerts(Answer otherwise = LMRAlertAnswerer::Accept)
        : m_answerer(
              [this, otherwise](const LMRAlertAnswerer::Seen &seen) { return decide(seen, otherwise); })
    {
    }

    // The next alert to show: `title` and `message` in `context` (the class whose catalogue has them).
    void expect(const char *context, const char *title, const char *message,
                Answer answer = LMRAlertAnswerer::Accept)
    {
        m_expected.append({QCoreApplication::translate(context, title),
                           QCoreApplication::translate(context, message), answer});
    }

    // The broadcast's "stop it?" question.
    void expectStopQuestion(Answer answer = LMRAlertAnswerer::Accept)
    {
        expect("MainDialog", "Tips", "Living now, do you want to stop it?", answer);
    }

    bool allShown() const { return m_next == m_expected.size(); }

    // What is still expected, for a failure message.
    QString missing() const
    {
        QStringList texts;
        for (int i = m_next; i < m_expected.size(); ++i)
            texts << m_expected.at(i).title + QStringLiteral(" / ") + m_expected.at(i).message;
        return QStringLiteral("alerts that did not show: ") + texts.join(QStringLiteral("; "));
    }

    QList<LMRAlertAnswerer::Seen> seen() const { return m_answerer.seen(); }

private:
    struct Expected
    {
        QString title;
        QString message;
        Answer answer;
    };

    Answer decide(const LMRAlertAnswerer::Seen &seen, Answer otherwise)
    {
        if (m_next < m_expected.size() && m_expected.at(m_next).title == seen.title &&
            m_expected.at(m_next).message == seen.message)
            return m_expected.at(m_next++).answer;
        const QString wanted =
            m_next < m_expected.size()
                ? m_expected.at(m_next).title + QStringLiteral(" / ") + m_expected.at(m_next).message
                : QStringLiteral("none");
        QTest::qFail(qPrintable(QStringLiteral("unexpected alert: %1 / %2 (expected: %3)")
                                    .arg(seen.title, seen.message, wanted)),
                     __FILE__, __LINE__);
        return otherwise;
    }

    QList<Expected> m_expected;
    int m_next = 0;
    LMRAlertAnswerer m_answerer;
};
