// Every reply slot named at a request in the program's sources exists on the object that makes the
// request: the API client finds slots by name, so a misspelt name would lose the reply silently.
#include "airconfigdialog.h"
#include "gameselectordialog.h"
#include "livesession.h"
#include "lmrapiroute.h"
#include "lmrcdnchecker.h"
#include "lmrthemebrowser.h"
#include "logindialog.h"
#include "preairconfigdialog.h"
#include "startupsequence.h"
#include "topicselectordialog.h"
#include "usercardwidget.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One request found in a source file: the file, the line, the class whose member function holds
// the call, and the one to three slot names passed to the helper.
struct Route
{
    QString file;
    // 1-based line number (i + 1 in routesIn), used only to place problem messages.
    int line = 0;
    // Empty when a call comes before any definition line in its file; the table has no empty name,
    // so such a route is reported as an unknown class.
    QString className;
    QStringList slotNames;
};

// The classes that ask the platform for something, by the name their member definitions use.
const QMap<QString, const QMetaObject *> &replyReceivers()
{
    // Function-local static, built on first use; a class missing here turns each of its routes
    // into a problem rather than a silent pass.
    static const QMap<QString, const QMetaObject *> table{
        {QStringLiteral("LiveSession"), &LiveSession::staticMetaObject},
        {QStringLiteral("LMRStartupSequence"), &LMRStartupSequence::staticMetaObject},
        {QStringLiteral("AirConfigDialog"), &AirConfigDialog::staticMetaObject},
        {QStringLiteral("LoginDialog"), &LoginDialog::staticMetaObject},
        {QStringLiteral("UserCardWidget"), &UserCardWidget::staticMetaObject},
        {QStringLiteral("LMRCDNChecker"), &LMRCDNChecker::staticMetaObject},
        {QStringLiteral("PreAirConfigDialog"), &PreAirConfigDialog::staticMetaObject},
        {QStringLiteral("TopicSelectorDialog"), &TopicSelectorDialog::staticMetaObject},
        {QStringLiteral("GameSelectorDialog"), &GameSelectorDialog::staticMetaObject},
        {QStringLiteral("LMRThemeBrowser"), &LMRThemeBrowser::staticMetaObject},
    };
    return table;
}

QString sourceDir()
{
    // Empty when the variable is unset, which the test checks before scanning.
    return QString::fromLocal8Bit(qgetenv("LMR_SOURCE_DIR"));
}

// Calls of the routing helper with `this` as receiver, with the class whose member function holds them.
QList<Route> routesIn(const QString &path, QStringList *handBuilt)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Split on '\n' only, so a trailing '\r' stays on each line; neither pattern is anchored at
    // the end, so matches are unaffected.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Matches a line starting with a letter that names Class::member( or Class::~Class(, capturing
    // the name before "::"; for "void LiveSession::onReply(" it captures "LiveSession". Indented
    // lines never match, so calls inside bodies do not change the current class.
    static const QRegularExpression definition(QStringLiteral("^[A-Za-z][\\w:<>*&, ]*\\b(\\w+)::~?\\w+\\("));
    // Accepts replies, Replies, rawreplies or rawReplies with `this` as first argument, then one
    // to three quoted names in captures 1 to 3; a call with another receiver is not matched.
    static const QRegularExpression helper(
        QStringLiteral("LMRApiRoute::(?:raw)?[rR]eplies\\(\\s*this\\s*,\\s*\"(\\w+)\"(?:\\s*,\\s*\"(\\w+)\")?"
                       "(?:\\s*,\\s*\"(\\w+)\")?"));
    // Any quoted word starting "onApi" on a line is recorded as a hand-built reply map.
    static const QRegularExpression rawMap(QStringLiteral("\"onApi\\w+\""));
    QList<Route> routes;
    // Carried from line to line, so each call belongs to the nearest definition line above it.
    QString currentClass;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QRegularExpressionMatch def = definition.match(line);
        if (def.hasMatch())
            currentClass = def.captured(1);
        // A call may wrap onto the next line.
        const QString text = line + QLatin1Char(' ') + lines.value(i + 1).trimmed();
        const QRegularExpressionMatch call = helper.match(text);
        // The start must fall within the current line: the joined next line only completes a
        // wrapped call, so a call is counted once, at its own line, and not again from the line
        // above.
        if (call.hasMatch() && call.capturedStart() <= line.size()) {
            Route route{path, i + 1, currentClass, {call.captured(1)}};
            // Captures 2 and 3 are empty when the call names fewer slots, so only names actually
            // given are added.
            for (int n = 2; n <= 3; ++n) {
                if (!call.captured(n).isEmpty())
                    route.slotNames << call.captured(n);
            }
            routes << route;
        }
        // Checked on the line alone, not on the joined text, so each match is reported at its own
        // line.
        if (rawMap.match(line).hasMatch())
            handBuilt->append(QStringLiteral("%1:%2").arg(path).arg(i + 1));
    }
    return routes;
}

} // namespace

class TestReplyRouting : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedSlotExists()
    {
        QVERIFY2(!sourceDir().isEmpty(), "LMR_SOURCE_DIR is not set");
        QList<Route> routes;
        QStringList handBuilt;
        // Each folder is scanned recursively for *.cpp below LMR_SOURCE_DIR; a folder that does
        // not exist adds nothing.
        for (const QString &folder : {QStringLiteral("app"), QStringLiteral("appcore"), QStringLiteral("ui"),
                                      QStringLiteral("netcheck"), QStringLiteral("widgets"),
                                      QStringLiteral("engine"), QStringLiteral("theme")}) {
            QDirIterator it(sourceDir() + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                routes << routesIn(it.next(), &handBuilt);
        }
        // The scan itself must find the known requests, or it proves nothing.
        QVERIFY2(routes.size() >= 15,
                 qPrintable(QStringLiteral("only %1 requests found").arg(routes.size())));
        // Hand-built maps fail the test outright, since the scan cannot check their names.
        QVERIFY2(handBuilt.isEmpty(),
                 qPrintable(QStringLiteral("reply maps built by hand (use LMRApiRoute::replies): ") +
                            handBuilt.join(QStringLiteral(", "))));
        QStringList problems;
        for (const Route &route : qAsConst(routes)) {
            // value() returns nullptr for a name not in the table, the empty name included.
            const QMetaObject *meta = replyReceivers().value(route.className);
            if (!meta) {
                problems << QStringLiteral("%1:%2: class %3 is not in this test's table")
                                .arg(route.file)
                                .arg(route.line)
                                .arg(route.className);
                continue;
            }
            for (const QString &slotName : route.slotNames) {
                // Each name is checked on its own, so one route can add several problems.
                if (!LMRApiRoute::resolves(meta, slotName))
                    problems << QStringLiteral("%1:%2: %3 has no slot %4")
                                    .arg(route.file)
                                    .arg(route.line)
                                    .arg(route.className, slotName);
            }
        }
        // All problems are collected first and reported together, one per line, in a single
        // failure.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// The test runs with a core application and no GUI.
QTEST_GUILESS_MAIN(TestReplyRouting)
#include "tst_replyrouting.moc"
