// The main window started with the advanced option: the console page and no message page.
#include "livesessionmarker.h"
#include "lmr_fake_control.h"
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "maindialog.h"
#include "viewerarguments.h"
#include "windowdriver.h"

#include <QFile>
#include <QLabel>
#include <memory>

namespace {
// The same string is given to the window as its console address and is expected back right after
// --advurl, so both sides compare equal.
const QString ConsoleUrl = QStringLiteral("http://127.0.0.1:9/console?a=1");
}

class TestMainDialogAdvanced : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;
    // Holds viewer.sh and the viewer.sh.args file it writes; it lives for the whole test case, so
    // both tests use the same script.
    QTemporaryDir m_files;

    // Reads the file the script writes, one argument per line. It returns an empty list when the
    // file is absent, as before the viewer has run or after the file is removed.
    QStringList viewerArgs() const
    {
        QFile args(m_files.filePath(QStringLiteral("viewer.sh.args")));
        return args.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

private slots:
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        // Started with the advanced option and a console address.
        m_app.advanced = true;
        // This is set before any MainDialog is built, because each test takes its services from
        // m_app.
        m_app.advUrlValue = ConsoleUrl;
        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        // The script writes each argument it receives on its own line to its own path plus
        // ".args", which is the file viewerArgs reads.
        viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        viewer.close();
        // Without owner execute permission the script could not be started as a program.
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
        LMRUserContext::instance()->setUserInfo(
            QJsonObject{{QStringLiteral("login_member_id"), 10001},
                        {QStringLiteral("accesstoken"), QStringLiteral("t")}});
    }

    void consoleOpensTheConsolePage()
    {
        MainDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        dialog.show();
        auto *console = dialog.findChild<QLabel *>(QStringLiteral("labelConsole"));
        QVERIFY(console->isVisible());
        QTest::mouseClick(console, Qt::LeftButton);
        // The page, then where the window is (the console may go beside it).
        QVERIFY(lmrWaitFor([this] { return viewerArgs().size() >= 4; }));
        QCOMPARE(viewerArgs().mid(0, 4),
                 (QStringList{QStringLiteral("--advurl"), ConsoleUrl, QStringLiteral("--mainrect"),
                              LMRViewerArguments::formatRect(dialog.frameGeometry())}));
    }

    void noMessagePageWithTheAdvancedOption()
    {
        MainDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        // Removes any arguments left by the previous test, so that a non-empty list can come only
        // from this run.
        QFile::remove(m_files.filePath(QStringLiteral("viewer.sh.args")));
        // A platform broadcast with an id, which would open the message page without the option.
        dialog.liveSession()->setCustomPushDialog([](const QJsonObject &) {
            const QJsonObject created{
                {QStringLiteral("scid"), QStringLiteral("SC1")},
                {QStringLiteral("rtmpurl"), QStringLiteral("rtmp://127.0.0.1:1/live/k")}};
            return LiveSession::DialogOutcome{LMRBroadcast::fromReply(created), false};
        });
        // The platform allowed the account to broadcast: the custom push dialog runs.
        QJsonObject allowed{{QStringLiteral("result"), 1}, {QStringLiteral("data"), QJsonObject()}};
        // A reply with result 1 passes the permission check, so the session runs the custom push
        // dialog and becomes live with its broadcast.
        dialog.liveSession()->finishedCheckPermission(1, &allowed);
        QVERIFY(dialog.isLiving());
        dialog.startMessageViewer();
        // Waiting 300 ms gives a late viewer start time to show up before the two checks below.
        lmrWaitNothingMoreArrives(300);
        QCOMPARE(dialog.messageProcess()->state(), QProcess::NotRunning);
        QVERIFY(viewerArgs().isEmpty());
        // Clears any live-session marker in the settings that m_app shares.
        LMRLiveSessionMarker::clear(*m_app.appSettings());
    }
};

QTEST_MAIN(TestMainDialogAdvanced)

#include "tst_maindialogadvanced.moc"
