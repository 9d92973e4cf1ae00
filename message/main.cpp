/*
 * Starts the message viewer: reads the page address and the main window's rectangles from the
 * command line, places the window beside the main window, and opens the page. An -advurl address
 * opens with the console and skips the single-instance check. A -url address first takes the
 * instance lock, and if another viewer holds it, only a notice is shown before exiting. Without
 * either address the program exits with -1.
 */
#include "lmrinstancelock.h"
#include "lmrwebsandbox.h"
#include "lumessage.h"
#include "lumessageplacement.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

namespace {
QString readSheet(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int runWindow(QApplication &app, const QString &address, bool console, const LuMessagePlacement &placement)
{
    LuMessage window;
    if (placement.isSet()) {
        // The screen under the main window's center supplies the available area; a center that
        // lies off every screen falls back to the primary screen.
        QScreen *screen = QGuiApplication::screenAt(placement.mainWindow.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // With no screen at all, the window manager picks the position.
        if (screen)
            window.move(placement.position(window.size(), screen->availableGeometry()));
    }
    window.show();
    // QUrl::fromUserInput also accepts a bare local path or host name, not only a full URL.
    window.openPage(QUrl::fromUserInput(address), console);
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(lumessageresources);

    QCommandLineParser parser;
    // Lets single-dash words such as -url be read as long options rather than as bundles of
    // one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The value name makes each of these options take a value.
    const QCommandLineOption urlOption(QStringLiteral("url"), QString(), QStringLiteral("."));
    const QCommandLineOption advUrlOption(QStringLiteral("advurl"), QString(), QStringLiteral("."));
    // Where the main window is, so that the viewer opens beside it rather than over its controls.
    const QCommandLineOption mainRectOption(QStringLiteral("mainrect"), QString(), QStringLiteral("."));
    const QCommandLineOption previewRectOption(QStringLiteral("previewrect"), QString(), QStringLiteral("."));
    parser.addOption(urlOption);
    parser.addOption(advUrlOption);
    parser.addOption(mainRectOption);
    parser.addOption(previewRectOption);
    parser.process(app);
    // A missing or malformed rectangle parses as an empty one; an empty main window rectangle
    // leaves placement to the window manager.
    const LuMessagePlacement placement{LuMessagePlacement::parseRect(parser.value(mainRectOption)),
                                       LuMessagePlacement::parseRect(parser.value(previewRectOption))};
    const QString url = parser.value(urlOption);
    const QString advUrl = parser.value(advUrlOption);
    // An -advurl alone is enough; the -url value is then ignored.
    if (url.isEmpty() && advUrl.isEmpty())
        return -1;

    // If the style sheet resource cannot be opened, the result is an empty string and the default
    // style applies.
    app.setStyleSheet(readSheet(QStringLiteral(":/skin/lumessage.qss")));
    // The assistant tells the user at its start; the console of this program says it too.
    const QString sandboxProblem = LMRWebSandbox::problem(LMRWebSandbox::current(app.arguments()));
    if (!sandboxProblem.isEmpty())
        qWarning("%s", qPrintable(sandboxProblem));

    if (!advUrl.isEmpty())
        return runWindow(app, advUrl, true, placement);

    // One message-mode viewer at a time.
    LMRInstanceLock instance(QStringLiteral("LUMORA_LU_MESSAGE"));
    switch (instance.acquire()) {
    case LMRInstanceLock::AlreadyHeld: {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("Lumora开播工具正在运行中..."));
        // The fixed size constraint makes the box size itself to its text.
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
        box.exec();
        // A viewer that is already running is not an error, so the exit code is 0.
        return 0;
    }
    case LMRInstanceLock::Failed:
        // The viewer is still wanted; only a second one would not be stopped.
        qWarning("Cannot mark the running viewer (%s).", qPrintable(instance.errorString()));
        break;
    case LMRInstanceLock::Acquired:
        break;
    }
    // Reached on Acquired and on Failed alike; only AlreadyHeld stops here.
    return runWindow(app, url, false, placement);
}
