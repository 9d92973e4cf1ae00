/*
 * Polls the engine's audio levels on a timer and emits them as a QVector while anything is
 * connected to levelsChanged. Connecting a listener starts the timer, and a tick with no listener
 * left stops it. Each tick replaces the cached list in full, and level() answers from that cache,
 * either for one source or as a program total. The buffer handed to the engine is allocated once
 * and reused.
 */
#include "lmraudiolevels.h"

LMRAudioLevels::LMRAudioLevels(QObject *parent)
    : QObject(parent), m_buffer(std::make_unique<LMRAudioLevelList>())
{
    qRegisterMetaType<QVector<LMRSignalLevel>>();
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LMRAudioLevels::didTick);
}

void LMRAudioLevels::connectNotify(const QMetaMethod &signal)
{
    // Queued, so the timer starts from its own thread's event loop rather than inside the connect
    // call.
    if (signal == QMetaMethod::fromSignal(&LMRAudioLevels::levelsChanged) && !m_timer.isActive())
        QMetaObject::invokeMethod(&m_timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void LMRAudioLevels::didTick()
{
    // The last listener went away (disconnectNotify is not called for destroyed receivers).
    if (!isSignalConnected(QMetaMethod::fromSignal(&LMRAudioLevels::levelsChanged))) {
        m_timer.stop();
        return;
    }
    sample();
}

void LMRAudioLevels::sample()
{
    LMRAudioLevelList *list = m_buffer.get();
    QVector<LMRSignalLevel> levels;
    // A failed read empties the cache and emits an empty list.
    if (LMRGetAudioLevels(list) == LMR_OK) {
        for (int i = 0; i < list->count && i < LMR_MAX_LIST_ITEMS; ++i) {
            const LMRAudioLevel &in = list->items[i];
            LMRSignalLevel out;
            out.kind = in.kind;
            // The name is read up to its terminator or the end of the array, whichever comes
            // first.
            out.name = QString::fromUtf8(in.name, int(qstrnlen(in.name, sizeof in.name)));
            out.peak = in.peak;
            out.rms = in.rms;
            out.inputPeak = in.inputPeak;
            out.muted = in.muted != 0;
            out.present = true;
            levels.append(out);
        }
    }
    m_levels = levels;
    emit levelsChanged(m_levels);
}

LMRSignalLevel LMRAudioLevels::level(int kind, const QString &name) const
{
    // For the program, the input peak is the maximum over all sources, while peak and rms are the
    // maximum over unmuted sources only. A muted source at 0.9 and an unmuted one at 0.4 give peak
    // 0.4 and input peak 0.9. The program counts as muted only when sources exist and all of them
    // are muted.
    if (kind == kProgram) {
        LMRSignalLevel program;
        program.kind = kProgram;
        program.muted = true;
        for (const LMRSignalLevel &l : m_levels) {
            program.present = true;
            program.inputPeak = qMax(program.inputPeak, l.inputPeak);
            if (l.muted)
                continue;
            program.muted = false;
            program.peak = qMax(program.peak, l.peak);
            program.rms = qMax(program.rms, l.rms);
        }
        program.muted = program.present && program.muted;
        return program;
    }
    for (const LMRSignalLevel &l : m_levels)
        if (l.kind == kind && l.name == name)
            return l;
    // An unknown source gets a record that holds only its kind and name.
    LMRSignalLevel none;
    none.kind = kind;
    none.name = name;
    return none;
}

QMetaObject::Connection LMRAudioLevels::watch(QObject *receiver, int kind,
                                              std::function<void(const LMRSignalLevel &)> show)
{
    // The connection is bound to receiver and ends with it; making it also starts polling through
    // connectNotify.
    return connect(this, &LMRAudioLevels::levelsChanged, receiver,
                   [this, kind, show = std::move(show)] { show(level(kind)); });
}
