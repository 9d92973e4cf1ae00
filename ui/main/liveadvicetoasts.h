#pragma once

#include "lmrservices.h"

#include <QObject>
#include <functional>

class LMRMicrophoneHints;
class QWidget;

// Advice shown as toasts over the window during a broadcast: the microphone hints (muted while the
// user talks, silent for a minute; each switched as the settings say) and the suggestion to lower
// the quality when the stream stays unhealthy. Nothing changes by itself.
class LiveAdviceToasts : public QObject
{
    Q_OBJECT

public:
    // `now` is the clock the microphone readings are stamped with (milliseconds, monotonic).
    LiveAdviceToasts(const LMRWindowServices &services, QWidget *panel, std::function<qint64()> now);

    // While living the microphone hints hear the microphone.
    void setLiving(bool living);

private:
    void showMicrophoneHint(int hint);
    void suggestLowerQuality();

    LMRWindowServices m_services;
    QWidget *m_panel;
    std::function<qint64()> m_now;
    LMRMicrophoneHints *m_micHints = nullptr;
    QMetaObject::Connection m_micLevels; // the hints hear the microphone while living
};
