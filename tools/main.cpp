// lumora-platform-sim: runs the simulated platform on 127.0.0.1 until it is interrupted.
#include "lmrplatformsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// [1] is the write end, used by the signal handler, and [0] is the read end, watched by the event
// loop. Both stay -1 until socketpair succeeds.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Runs in signal context, so it only makes a one-byte write(), which is async-signal-safe. The
    // result is ignored because nothing can be done about a failure there.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora-platform-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local simulator of the Lumora platform (127.0.0.1 only)."));
    parser.addHelpOption();
    // Every option takes a value and has a default except data-dir. An empty data-dir lets the
    // simulator create a private temporary folder.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption rtmpOption(
        QStringLiteral("rtmp-base"),
        QStringLiteral("Push address base; a broadcast's push address is <base>/<key>."),
        QStringLiteral("url"), QStringLiteral("rtmp://127.0.0.1:1935/live"));
    const QCommandLineOption pollsOption(QStringLiteral("qr-polls"),
                                         QStringLiteral("Polls a QR code stays unconfirmed (negative: never "
                                                        "confirmed by itself)."),
                                         QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
                                        QStringLiteral("Folder for uploaded covers and theme packages."),
                                        QStringLiteral("dir"));
    const QCommandLineOption layoutOption(QStringLiteral("config-layout"),
                                          QStringLiteral("Live configuration layout: level or profile."),
                                          QStringLiteral("layout"), QStringLiteral("level"));
    parser.addOptions({portOption, rtmpOption, pollsOption, dataOption, layoutOption});
    // process() handles --help and parse errors itself by printing and exiting.
    parser.process(app);

    LMRPlatformSimulator::Options options;
    bool valid = false;
    // toUInt fails on text and on negative numbers, and values above 65535 are refused before the
    // narrowing cast. Exit code 2 means bad arguments; 1 means the server did not start.
    const uint port = parser.value(portOption).toUInt(&valid);
    if (!valid || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    options.port = quint16(port);
    options.rtmpBase = parser.value(rtmpOption);
    // Any int is accepted. A negative count means codes are confirmed only through confirmQrCode.
    options.qrPollsBeforeConfirm = parser.value(pollsOption).toInt(&valid);
    if (!valid) {
        std::fprintf(stderr, "Invalid QR poll count: %s\n", qPrintable(parser.value(pollsOption)));
        return 2;
    }
    options.dataDir = parser.value(dataOption);
    const QString layout = parser.value(layoutOption);
    if (layout != QLatin1String("level") && layout != QLatin1String("profile")) {
        std::fprintf(stderr, "Invalid configuration layout: %s\n", qPrintable(layout));
        return 2;
    }

    LMRPlatformSimulator simulator(options);
    // "level" makes no call, so the simulator keeps the layout it starts with.
    if (layout == QLatin1String("profile"))
        simulator.setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout::Profile);
    // start() runs the server on its own thread and blocks until listening has succeeded or
    // failed.
    if (!simulator.start()) {
        std::fprintf(stderr, "Could not start the simulator on 127.0.0.1:%u\n", port);
        return 1;
    }

    // Stop cleanly on SIGINT/SIGTERM: the handler only writes to a pipe the event loop watches.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        // The notifier fires when the handler's byte arrives and turns the signal into a quit of
        // the event loop. The simulator is then stopped after exec() returns. If socketpair fails,
        // both signals keep their default action.
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        // Handlers are installed only after the pair exists, so onSignal never writes to -1.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }

    const QString base = simulator.baseUrl();
    // The bound port goes out alone on the first line; with --port 0 this is the only place the
    // real port shows up.
    std::printf("%u\n", simulator.port());
    std::printf("Lumora platform simulator on %s (data: %s)\n", qPrintable(base),
                qPrintable(simulator.dataDir()));
    std::printf("  demo account: 10001 \"Lumora Demo\"; a QR code is confirmed after %d poll(s)\n",
                options.qrPollsBeforeConfirm);
    std::printf("  no-permission account: 10002; unverified account: 10003 (see %s/__sim/state)\n",
                qPrintable(base));
    std::printf("  push addresses: %s/<key>\n", qPrintable(options.rtmpBase));
    std::printf(
        "  schedule a broadcast for the demo account (Start then offers it): %s/__sim/prevue?in=600\n",
        qPrintable(base));
    std::printf("  stall the platform (requests read, none answered): %s/__sim/pause, then %s/__sim/resume\n",
                qPrintable(base), qPrintable(base));
    // Flushed so a reader on a pipe gets the lines now. stdout to a pipe is otherwise fully
    // buffered while the event loop blocks.
    std::fflush(stdout);

    const int code = app.exec();
    // Called explicitly to close the server and join its thread before main returns. The
    // destructor's own stop() then does nothing.
    simulator.stop();
    return code;
}
