#include "lumoraassistantapp.h"
#include "platform.h"
#include "uiregistration.h"

int main(int argc, char *argv[])
{
    lmrTuneMemory();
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
