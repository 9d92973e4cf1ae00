#include "lumoraassistantapp.h"

#ifdef LMR_HAVE_UI_MAIN
#include "uiregistration.h"
#endif

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web pages (external sign-in) render through shared GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        LumoraAssistantApp app(argc, argv);
        Q_INIT_RESOURCE(lmrresources);
#ifdef LMR_HAVE_UI_MAIN
        lmrRegisterWindows(app);
#endif
        result = app.run();
    }
    return result;
}
