#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

// Acts once on every window of type T that becomes visible, also inside modal loops, as a user
// would: the action fills and presses what the window offers.
template <class T> class LMRWindowDriver : public QObject
{
public:
    explicit LMRWindowDriver(std::function<void(T *)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    int handled() const { return m_handled; }

private:
    void poll()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            T *typed = qobject_cast<T *>(window);
            if (!typed || !typed->isVisible() || m_seen.contains(typed)) {
                continue;
            }
            m_seen.append(typed);
            ++m_handled;
            m_action(typed);
        }
        for (int i = m_seen.size() - 1; i >= 0; --i) {
            if (!m_seen.at(i) || !m_seen.at(i)->isVisible()) {
                m_seen.removeAt(i);
            }
        }
    }

    std::function<void(T *)> m_action;
    QTimer m_timer;
    QList<QPointer<T>> m_seen;
    int m_handled = 0;
};
