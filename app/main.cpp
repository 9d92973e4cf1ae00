#include "lumoraassistantapp.h"
#include "uiregistration.h"

#include <algorithm>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// glibc gives every thread that allocates an arena of its own, up to eight per core; the engine's,
// encoders' and renderer's threads then each keep freed memory in their own arena. One arena per core
// (at least two) keeps the live program about 25 MB smaller. MALLOC_ARENA_MAX, when set, still decides.
void limitMallocArenas()
{
#ifdef __GLIBC__
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return;
    mallopt(M_ARENA_MAX, int(std::max(2u, std::thread::hardware_concurrency())));
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    limitMallocArenas(); // before any thread starts
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web pages (external sign-in) render through shared GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        LumoraAssistantApp app(argc, argv);
        Q_INIT_RESOURCE(lmrresources);
        lmrRegisterWindows(app);
        result = app.run();
    }
    return result;
}
