#pragma once

#include "enginecalls.h"
#include "engineparts.h"
#include "enginestate.h"

#include <lmr/lmr.h>
#include <mutex>
#include <string>

namespace lmr {

// The engine behind the C interface: the session (start, end, the frame tick) and the one guard
// every entry point opens with before it calls a part. Callers are expected on one thread;
// libobs' own threads only read through try-locks.
class Engine
{
public:
    static Engine &instance();
    ~Engine();

    int init(const LMRInitParam *param);
    void uninit();

    // The lock alone (for the calls that also work while the engine is stopped).
    template <typename Work> auto locked(Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return work(m_parts);
    }
    // The lock, then notRunning while the engine is stopped; otherwise the work's own answer.
    template <typename R, typename Work> R running(R notRunning, Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_state.initialized ? R(work(m_parts)) : notRunning;
    }
    template <typename Work> void running(Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_state.initialized)
            work(m_parts);
    }
    // ... then notFound for a source the engine does not know.
    template <typename R, typename Work> R onSource(const char *name, R notRunning, R notFound, Work &&work)
    {
        return running(notRunning, [&](EngineParts &parts) -> R {
            SourceEntry *e = m_state.entry(str(name));
            return e ? R(work(parts, *e)) : notFound;
        });
    }
    // ... or for a name with no item in the edited scene.
    template <typename R, typename Work> R onItem(const char *name, R notRunning, R notFound, Work &&work)
    {
        return running(notRunning, [&](EngineParts &parts) -> R {
            SceneItem *si = m_state.editItem(str(name));
            return si ? R(work(parts, *si)) : notFound;
        });
    }

private:
    Engine();

    static void tick(void *param, float seconds);

    std::recursive_mutex m_mutex;
    EngineState m_state;
    EngineParts m_parts;
};

} // namespace lmr
