// The live configuration dialog against the simulated platform: tabs, checks, cover, creation and
// the platform's refusals.
#include "airconfigdialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrprivatehome.h"
#include "lmrsimfixture.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <algorithm>

namespace {
// Drives AirConfigDialog, the form that creates a broadcast, against the platform simulated by
// LMRSimFixture, and checks what reaches the platform through the requests the simulator records
// for each API path. Each test resets the simulator, signs in member 10001 in landscape with
// sharing on and no stored live session, and gets a new LMRAlertAnswerer, so alerts() lists only
// that test's alerts. Saving starts at didClickedOK and runs through requests that answer later: a
// cover upload when a cover is set, then creation, then a share request when Output/ShareSNS is
// set. The helpers wait for acceptance, idleness or that share request before a test checks
// anything. Forced results, raw bodies and HTTP statuses on the simulator produce the refusals and
// failures whose alerts the tests compare.
const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString UploadPath = QStringLiteral("/openapi/common/upload_image");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
const QString SharePath = QStringLiteral("/openapi/live_v2/share_weibo_live_video");
} // namespace

class TestAirConfigDialog : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;
    LMRSimFixture m_sim;
    QTemporaryDir m_files;
    // Answers every alert, so that an unexpected one fails a check instead of blocking the run.
    QScopedPointer<LMRAlertAnswerer> m_answerer;

    QList<LMRAlertAnswerer::Seen> alerts() const { return m_answerer->seen(); }

    void signIn(const QString &memberId) { m_sim.signIn(memberId); }

    // What the settings dialog does when the orientation is chosen: stored, and the output follows.
    void setPortrait(bool portrait)
    {
        m_app.appSettings()->setValue(QStringLiteral("Output/Orientation"), portrait);
        m_app.appSettings()->sync();
        // Both the stored setting and the context's flag are set, and a dialog already open
        // follows them on its next save, as landscapeOnlyGameRefusedInPortrait relies on.
        m_app.portrait = portrait;
    }

    static void setTitle(AirConfigDialog &dialog, const QString &title)
    {
        dialog.findChild<QTextEdit *>(QStringLiteral("textEditTitle"))->setPlainText(title);
    }

    static void setText(AirConfigDialog &dialog, const char *lineEdit, const QString &text)
    {
        dialog.findChild<QLineEdit *>(QLatin1String(lineEdit))->setText(text);
    }

    static QWidget *child(AirConfigDialog &dialog, const char *name)
    {
        return dialog.findChild<QWidget *>(QLatin1String(name));
    }

    // Presses Save; true when the dialog closed with acceptance within `ms`.
    bool saveAndWait(AirConfigDialog &dialog, int ms = 10000)
    {
        // didClickedOK only starts the requests, so acceptance is polled for up to `ms`. The
        // alerts printed on a timeout show why the save did not go through.
        dialog.didClickedOK();
        const bool accepted = lmrWaitFor([&] { return dialog.result() == QDialog::Accepted; }, ms);
        if (!accepted) {
            for (const LMRAlertAnswerer::Seen &seen : alerts())
                qWarning("alert instead of acceptance: %s / %s", qPrintable(seen.title),
                         qPrintable(seen.message));
            return false;
        }
        settle(dialog);
        return true;
    }

    // The sharing request goes out unanswered; let it arrive before the next test resets the platform.
    void settle(AirConfigDialog &dialog)
    {
        // Only an accepted save with sharing on sends a share request; the wait matches it by this
        // broadcast's scid, so an earlier share cannot satisfy it.
        if (dialog.result() == QDialog::Accepted &&
            m_app.appSettings()->value(QStringLiteral("Output/ShareSNS")).toBool()) {
            const QString scid = dialog.broadcast().scid;
            lmrWaitFor([&] {
                const QList<LMRSimRequest> shares = m_sim->requests(SharePath);
                return std::any_of(shares.cbegin(), shares.cend(), [&](const LMRSimRequest &r) {
                    return r.signedParams.value(QStringLiteral("scid")) == scid;
                });
            });
        }
    }

    // Waits until the dialog has no request on its way any more.
    static bool idle(AirConfigDialog &dialog, int ms = 10000)
    {
        // isBusy stays true while a request is on its way, so waiting on it covers every failure
        // path, where no acceptance ever comes.
        return lmrWaitFor([&] { return !dialog.isBusy(); }, ms);
    }

    QString pictureFile(const QSize &size)
    {
        // A red picture with a centred green square as wide as its shorter side: at 1920x1080 the
        // square is 1080x1080 from x 420. A centred square crop therefore contains only green.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const int side = qMin(size.width(), size.height());
        QPainter(&picture).fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side),
                                    Qt::green);
        const QString path = m_files.filePath(QStringLiteral("picture.png"));
        picture.save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Set before the simulator starts, so it covers every reply of the run.
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
    }

    void init()
    {
        m_sim->reset();
        signIn(QStringLiteral("10001"));
        setPortrait(false);
        m_app.appSettings()->setValue(QStringLiteral("Output/ShareSNS"), 1);
        // The session key is removed so that createdBroadcastIsHandedBackAndShared can show the
        // dialog never writes it.
        m_app.appSettings()->remove(QStringLiteral("LMRGeneral/LiveSession"));
        // A new answerer per test keeps the alert list to that test's alerts; cleanup drops it
        // again after each test.
        m_answerer.reset(new LMRAlertAnswerer);
    }

    void cleanup() { m_answerer.reset(); }

    void tabsFollowThePermissions_data()
    {
        QTest::addColumn<QJsonObject>("permissions");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("course");
        QTest::addColumn<bool>("secret");
        QTest::addColumn<int>("checked");
        // Normal and Game are always visible; the other three tabs depend on the permission
        // members, and `checked` is the tab the dialog opens on.
        QTest::newRow("none") << QJsonObject() << false << false << false << int(LiveKind::Normal);
        QTest::newRow("paid only") << QJsonObject{{"single_pay", 1}, {"course_pay", 0}} << true << false
                                   << false << int(LiveKind::Normal);
        // An account that may give class broadcasts starts on the Class tab.
        QTest::newRow("all") << QJsonObject{{"single_pay", 1}, {"course_pay", 1}, {"secret", 1}} << true
                             << true << true << int(LiveKind::Class);
        QTest::newRow("course only") << QJsonObject{{"course_pay", 1}} << false << true << false
                                     << int(LiveKind::Class);
        // A permission given as the text "1" is honoured like the number 1.
        QTest::newRow("as text") << QJsonObject{{"secret", "1"}} << false << false << true
                                 << int(LiveKind::Normal);
    }

    void tabsFollowThePermissions()
    {
        QFETCH(QJsonObject, permissions);
        QFETCH(bool, paid);
        QFETCH(bool, course);
        QFETCH(bool, secret);
        QFETCH(int, checked);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.applyPermissions(permissions);
        QVERIFY(!child(dialog, "buttonNormal")->isHidden());
        QVERIFY(!child(dialog, "buttonGame")->isHidden());
        QCOMPARE(!child(dialog, "buttonPaid")->isHidden(), paid);
        QCOMPARE(!child(dialog, "buttonClass")->isHidden(), course);
        QCOMPARE(!child(dialog, "buttonPrivate")->isHidden(), secret);
        QCOMPARE(int(dialog.liveKind()), checked);
        // Game and Normal keep the same width whichever other tabs are shown.
        QCOMPARE(child(dialog, "buttonGame")->width(), child(dialog, "buttonNormal")->width());
        if (checked == int(LiveKind::Class)) {
            // No course picked yet: the tab opens on the account's course list.
            QVERIFY(!child(dialog, "frameClassSelector")->isHidden());
            QVERIFY(child(dialog, "frameNormal")->isHidden());
            // Opening on Class asks for the member's course list; the dialog stays disabled until
            // that request has been answered.
            QVERIFY(lmrWaitFor([&] {
                return dialog.isEnabled() &&
                       !m_sim->requests(QStringLiteral("/openapi/live_v2/member_period_list")).isEmpty();
            }));
        }
    }

    void kindsShowTheirFrames()
    {
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.applyPermissions(QJsonObject{{"single_pay", 1}, {"course_pay", 1}, {"secret", 1}});
        // It opens on Class, locked while the course list loads.
        QVERIFY(lmrWaitFor([&] { return dialog.isEnabled(); }));
        dialog.setLiveKind(LiveKind::Paid);
        QVERIFY(!child(dialog, "framePaid")->isHidden());
        QVERIFY(child(dialog, "framePrivate")->isHidden());
        // Paid uses OptionHeight for its base size, while Game (below) uses NormalHeight.
        QCOMPARE(dialog.baseSize().height(), AirConfigDialog::OptionHeight);
        dialog.setLiveKind(LiveKind::Private);
        QVERIFY(child(dialog, "framePaid")->isHidden());
        QVERIFY(!child(dialog, "framePrivate")->isHidden());
        dialog.setLiveKind(LiveKind::Game);
        QCOMPARE(static_cast<QPushButton *>(child(dialog, "buttonChange"))->text(),
                 QStringLiteral("Select game"));
        // On the Game tab the change button selects a game and the new-topic label is hidden; on
        // Normal the button reads "Change" again.
        QVERIFY(child(dialog, "labelNewTopic")->isHidden());
        QCOMPARE(dialog.baseSize().height(), AirConfigDialog::NormalHeight);
        dialog.setLiveKind(LiveKind::Normal);
        QCOMPARE(static_cast<QPushButton *>(child(dialog, "buttonChange"))->text(), QStringLiteral("Change"));
        QVERIFY(child(dialog, "framePaidAdv")->isHidden());
        // The pickers can be used.
        QVERIFY(child(dialog, "labelNewTopic")->isEnabled());
        QVERIFY(child(dialog, "buttonClassSelect")->isEnabled());
        dialog.setLiveKind(LiveKind::Game);
        QVERIFY(child(dialog, "buttonChange")->isEnabled());
    }

    void refusedFormsSendNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<QString>("alert");
        // "25" and an empty price both fail the multiple-of-10 check with a tip and no alert.
        QTest::newRow("25 coins") << int(LiveKind::Paid) << "25"
                                  << ""
                                  << "T"
                                  << "Please enter a multiples of 10."
                                  << "";
        QTest::newRow("no coins") << int(LiveKind::Paid) << ""
                                  << ""
                                  << "T"
                                  << "Please enter a multiples of 10."
                                  << "";
        QTest::newRow("no title") << int(LiveKind::Normal) << ""
                                  << ""
                                  << ""
                                  << "Please input title!"
                                  << "";
        QTest::newRow("class without course") << int(LiveKind::Class) << ""
                                              << ""
                                              << "T"
                                              << "Please select course."
                                              << "";
        // A valid four-digit password passes the form check but brings the "not available" alert,
        // and still nothing is sent.
        QTest::newRow("private, good password") << int(LiveKind::Private) << ""
                                                << "1234"
                                                << "T"
                                                << ""
                                                << "The function is not available.";
        QTest::newRow("private, short password") << int(LiveKind::Private) << ""
                                                 << "12"
                                                 << "T"
                                                 << "Please input 4 digits."
                                                 << "";
        QTest::newRow("game not chosen") << int(LiveKind::Game) << ""
                                         << ""
                                         << "T"
                                         << "Please select game."
                                         << "";
    }

    void refusedFormsSendNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, coins);
        QFETCH(QString, password);
        QFETCH(QString, title);
        QFETCH(QString, tips);
        QFETCH(QString, alert);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.applyPermissions(QJsonObject{{"single_pay", 1}, {"course_pay", 1}, {"secret", 1}});
        dialog.setLiveKind(LiveKind(kind));
        setText(dialog, "lineEditPaidCoins", coins);
        setText(dialog, "lineEditPassword", password);
        setTitle(dialog, title);
        // The dialog is shown so that alerts have a parent and are answered.
        dialog.show();
        // The Class tab asks for the course list first.
        QVERIFY(lmrWaitFor([&] { return dialog.isEnabled(); }));
        dialog.didClickedOK();
        // Waiting 300 ms gives any request the save might have started time to reach the simulator
        // before the checks claim none was sent.
        lmrWaitNothingMoreArrives(300);
        QCOMPARE(dialog.tipsText(), tips);
        if (alert.isEmpty()) {
            QVERIFY(alerts().isEmpty());
        } else {
            QCOMPARE(alerts().size(), 1);
            QCOMPARE(alerts().first().title, QStringLiteral("Tips"));
            QCOMPARE(alerts().first().message, alert);
        }
        // Neither the create nor the upload path got a request, so refusal happens before any
        // network step.
        QVERIFY(m_sim->requests(CreatePath).isEmpty());
        QVERIFY(m_sim->requests(UploadPath).isEmpty());
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    void paidLiveSendsTheCoinsAsTyped_data()
    {
        QTest::addColumn<QString>("coins");
        QTest::newRow("30") << "30";
        // "ten" is not refused by the multiple-of-10 check here; the price goes to the platform
        // exactly as typed.
        QTest::newRow("text") << "ten";
    }

    void paidLiveSendsTheCoinsAsTyped()
    {
        QFETCH(QString, coins);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.applyPermissions(QJsonObject{{"single_pay", 1}});
        dialog.setLiveKind(LiveKind::Paid);
        setText(dialog, "lineEditPaidCoins", coins);
        setTitle(dialog, QStringLiteral("Paid show"));
        dialog.didClickedOK();
        // The wait also ends on an alert, so a failure shows up in the checks below instead of in
        // a timeout.
        QVERIFY(lmrWaitFor([&] { return dialog.result() == QDialog::Accepted || !alerts().isEmpty(); }));
        settle(dialog);
        const LMRSimRequest create = m_sim->lastRequest(CreatePath);
        QCOMPARE(create.signedParams.value(QStringLiteral("price")), coins);
        // A paid broadcast sends live_category "2" in the raw body, and the request's signature
        // checks out.
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QStringLiteral("2"));
        QVERIFY(create.signatureValid);
    }

    void landscapeOnlyGameRefusedInPortrait()
    {
        setPortrait(true);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        dialog.setLiveKind(LiveKind::Game);
        setTitle(dialog, QStringLiteral("Game night"));
        // The simulated platform's "Sky Tactics": id and push_action as text.
        dialog.selectGame(QJsonObject{{"id", "2"}, {"title", "Sky Tactics"}, {"push_action", "1"}});
        QCOMPARE(alerts().size(), 1);
        dialog.didClickedOK();
        lmrWaitNothingMoreArrives(300);
        // Saving in portrait adds a second alert, landscape only, and no create request.
        QCOMPARE(alerts().size(), 2);
        QCOMPARE(alerts().last().message,
                 QStringLiteral("Current game is landscape only, please switch live mode in setting."));
        QVERIFY(m_sim->requests(CreatePath).isEmpty());

        setPortrait(false);
        QVERIFY(saveAndWait(dialog));
        const LMRSimRequest create = m_sim->lastRequest(CreatePath);
        // A game broadcast sends cate_id "100" and the game's id "2" as sub_cate_id.
        QCOMPARE(create.signedParams.value(QStringLiteral("cate_id")), QStringLiteral("100"));
        QCOMPARE(create.signedParams.value(QStringLiteral("sub_cate_id")), QStringLiteral("2"));
        QVERIFY(!create.signedParams.contains(QStringLiteral("live_category")));
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QString());
        // live_category is left out of the signed parameters but still ends the body as an empty
        // field.
        QVERIFY(create.body.endsWith("&live_category="));
    }

    void outputSizeOnlyInLandscape_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void outputSizeOnlyInLandscape()
    {
        QFETCH(bool, portrait);
        setPortrait(portrait);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        setTitle(dialog, QStringLiteral("Hello"));
        QVERIFY(saveAndWait(dialog));
        const LMRSimRequest create = m_sim->lastRequest(CreatePath);
        // Width and height are sent only in landscape, and then they equal the output resolution.
        QCOMPARE(create.signedParams.contains(QStringLiteral("width")), !portrait);
        QCOMPARE(create.signedParams.contains(QStringLiteral("height")), !portrait);
        if (!portrait) {
            const QSize size = m_app.outputResolution();
            QCOMPARE(create.signedParams.value(QStringLiteral("width")), QString::number(size.width()));
            QCOMPARE(create.signedParams.value(QStringLiteral("height")), QString::number(size.height()));
        }
        QCOMPARE(create.signedParams.value(QStringLiteral("title")), QStringLiteral("Hello"));
        QCOMPARE(create.signedParams.value(QStringLiteral("price")), QStringLiteral("0"));
        // A plain broadcast sends price "0", live_category "1" and no cover.
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QStringLiteral("1"));
        QVERIFY(!create.signedParams.contains(QStringLiteral("cover")));
    }

    // The dialog hands the broadcast back; keeping it (and its marker) is the live session's job.
    void createdBroadcastIsHandedBackAndShared()
    {
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        setTitle(dialog, QStringLiteral("Stored"));
        QVERIFY(saveAndWait(dialog));
        const QString scid = dialog.broadcast().scid;
        QVERIFY(!scid.isEmpty());
        QCOMPARE(dialog.broadcast().pushUrl,
                 m_sim->broadcast(scid).value(QStringLiteral("rtmpurl")).toString());
        QVERIFY(!dialog.broadcast().pushUrl.isEmpty());
        QVERIFY(!dialog.finishedRunningBroadcast());
        // init removed the key, so its absence shows the dialog did not store the session.
        QVERIFY(!m_app.appSettings()->contains(QStringLiteral("LMRGeneral/LiveSession")));
        QVERIFY(lmrWaitFor([&] { return !m_sim->requests(SharePath).isEmpty(); }));
        QCOMPARE(m_sim->lastRequest(SharePath).signedParams.value(QStringLiteral("scid")), scid);
    }

    void noSharingWhenSwitchedOff()
    {
        m_app.appSettings()->setValue(QStringLiteral("Output/ShareSNS"), 0);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        setTitle(dialog, QStringLiteral("Quiet"));
        QVERIFY(saveAndWait(dialog));
        lmrWaitNothingMoreArrives(500);
        QVERIFY(m_sim->requests(SharePath).isEmpty());
    }

    void pickedCoverIsCroppedUploadedAndSent()
    {
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        QVERIFY(dialog.setCoverImageFile(pictureFile(QSize(1920, 1080))));
        const QImage cover = dialog.coverPicture().toImage();
        // The 1920x1080 picture is cropped to its centred square and scaled to 600x600, so even
        // pixels near the corners are green.
        QCOMPARE(cover.size(), QSize(600, 600));
        QCOMPARE(cover.pixelColor(1, 1), QColor(Qt::green));
        QCOMPARE(cover.pixelColor(598, 598), QColor(Qt::green));

        setTitle(dialog, QStringLiteral("With cover"));
        QVERIFY(saveAndWait(dialog));
        const LMRSimRequest upload = m_sim->lastRequest(UploadPath);
        QVERIFY(upload.signatureValid);
        QByteArray jpeg;
        for (const SimMultipartPart &part : upload.parts) {
            if (part.name == QLatin1String("content"))
                jpeg = part.body;
        }
        // The upload's "content" part holds a JPEG of the same 600x600 size.
        const QImage sent = QImage::fromData(jpeg, "JPG");
        QCOMPARE(sent.size(), QSize(600, 600));
        const QString url = m_sim->lastRequest(CreatePath).signedParams.value(QStringLiteral("cover"));
        QVERIFY(!url.isEmpty());
        // The create request's cover is the URL under which the simulator stored those exact
        // bytes.
        QCOMPARE(m_sim->uploadedFile(url), jpeg);
    }

    void unreadablePictureIsReported()
    {
        const QString path = m_files.filePath(QStringLiteral("broken.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
        file.close();
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        // A file that does not decode as an image is refused with one "Open file failed." alert
        // and leaves no cover.
        QVERIFY(!dialog.setCoverImageFile(path));
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(alerts().first().message, QStringLiteral("Open file failed."));
        QVERIFY(dialog.coverPicture().isNull());
    }

    void runningBroadcastIsFinishedOnRequest()
    {
        const QString running = m_sim->addLivingBroadcast(QStringLiteral("10001"));
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        QSignalSpy finished(&dialog, &AirConfigDialog::finishedRunningLive);
        QVERIFY(dialog.setCoverImageFile(pictureFile(QSize(800, 600))));
        setTitle(dialog, QStringLiteral("Second try"));
        dialog.show();
        dialog.didClickedOK();
        // The living broadcast makes the save ask whether to stop it; with the answerer's default
        // answer, a finish request follows.
        QVERIFY(m_answerer->waitForAlert());
        const LMRAlertAnswerer::Seen question = alerts().first();
        QCOMPARE(question.title, QStringLiteral("Tips"));
        QCOMPARE(question.message, QStringLiteral("Current account is living, do you want to stop it?"));
        QVERIFY(question.cancelVisible);
        QVERIFY(question.tipsIcon);
        QVERIFY(lmrWaitFor([&] { return finished.size() == 1; }));
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), running);
        // finishedRunningLive carries the finished broadcast's JSON, whose scid is the running
        // one.
        QCOMPARE(finished.first().first().toJsonObject().value(QStringLiteral("scid")).toString(), running);
        QVERIFY(dialog.finishedRunningBroadcast());
        QVERIFY(dialog.broadcast().isNull());
        // After finishing, the dialog stays open, not busy and without a broadcast, so the user
        // saves again.
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isBusy());

        // Saving again creates the broadcast with the cover uploaded the first time.
        QVERIFY(saveAndWait(dialog));
        // Two create requests in all but only one upload: the second save reuses the cover URL
        // obtained the first time.
        QCOMPARE(m_sim->requests(UploadPath).size(), 1);
        QCOMPARE(m_sim->requests(CreatePath).size(), 2);
        QCOMPARE(m_sim->lastRequest(CreatePath).signedParams.value(QStringLiteral("cover")),
                 dialog.coverUrl());
    }

    void runningBroadcastKeptWhenDeclined()
    {
        const QString running = m_sim->addLivingBroadcast(QStringLiteral("10001"));
        // With Reject, no finish request goes out, and the running broadcast keeps status 10.
        m_answerer->setAnswer(LMRAlertAnswerer::Reject);
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        setTitle(dialog, QStringLiteral("Declined"));
        dialog.show();
        dialog.didClickedOK();
        QVERIFY(m_answerer->waitForAlert());
        lmrWaitNothingMoreArrives(500);
        QVERIFY(m_sim->requests(FinishPath).isEmpty());
        QVERIFY(!dialog.finishedRunningBroadcast());
        QCOMPARE(m_sim->broadcast(running).value(QStringLiteral("status")).toInt(), 10);
        QVERIFY(!dialog.isBusy());
    }

    void platformRefusalsAreShown_data()
    {
        QTest::addColumn<QString>("member");
        // Values 1 to 3 force a result code, a non-JSON body or an HTTP status on the create path.
        QTest::addColumn<int>(
            "force"); // 0: none, 1: result 302, 2: raw body, 3: HTTP 500, 4: success without data
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tipsIcon");
        const QString notVerified =
            QStringLiteral("You're not verified.<br/>Please use mobile app to verify.<br/>"
                           "Not have app? Please download it from ");
        // Member 10003 makes the simulator answer with the not-verified result; the expected
        // message ends with the web host, added below.
        QTest::newRow("505 not verified") << "10003" << 0 << "Tips" << notVerified << true;
        QTest::newRow("-1 no envelope") << "10001" << 2 << "Tips"
                                        << "Create live failed." << true;
        QTest::newRow("other result") << "10001" << 1 << "Tips"
                                      << "(302) - busy" << true;
        // Only the transport failure is titled "Error" and has no tips icon; platform answers are
        // titled "Tips".
        QTest::newRow("transport failure") << "10001" << 3 << "Error"
                                           << "Create live failed." << false;
    }

    void platformRefusalsAreShown()
    {
        QFETCH(QString, member);
        QFETCH(int, force);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, tipsIcon);
        signIn(member);
        if (force == 1)
            m_sim->forceResult(CreatePath, 302, QStringLiteral("busy"));
        else if (force == 2)
            m_sim->forceRawBody(CreatePath, "not json");
        else if (force == 3)
            m_sim->forceHttpStatus(CreatePath, 500);
        else if (force == 4)
            m_sim->forceResult(CreatePath, 1, QString(), QJsonValue());
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        setTitle(dialog, QStringLiteral("Refused"));
        dialog.show();
        dialog.didClickedOK();
        QVERIFY(m_answerer->waitForAlert());
        const LMRAlertAnswerer::Seen seen = alerts().first();
        QCOMPARE(seen.title, title);
        const QString expected = message.endsWith(QLatin1String("from "))
                                     ? message + LMRApiService::instance()->webHost()
                                     : message;
        QCOMPARE(seen.message, expected);
        // Refusals are plain notices without a cancel button, unlike the question about a running
        // broadcast.
        QVERIFY(!seen.cancelVisible);
        QCOMPARE(seen.tipsIcon, tipsIcon);
        QVERIFY(idle(dialog));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(dialog.broadcast().isNull());
        // After the refusal the dialog is idle with OK enabled again, so the user can retry.
        QVERIFY(child(dialog, "buttonOK")->isEnabled());
    }

    void uploadFailuresAreShown_data()
    {
        QTest::addColumn<int>("force"); // 1: result 302, 2: HTTP 500, 3: success without an address
        QTest::addColumn<QString>("message");
        // A refusal from the platform shows its code and message; a transport failure and a
        // success without an address both show the same generic upload message.
        QTest::newRow("platform refusal") << 1 << "(302) - too big";
        QTest::newRow("transport failure") << 2 << "Cover image upload failed.";
        QTest::newRow("success without an address") << 3 << "Cover image upload failed.";
    }

    void uploadFailuresAreShown()
    {
        QFETCH(int, force);
        QFETCH(QString, message);
        if (force == 1)
            m_sim->forceResult(UploadPath, 302, QStringLiteral("too big"));
        else if (force == 2)
            m_sim->forceHttpStatus(UploadPath, 500);
        else
            m_sim->forceResult(UploadPath, 1, QString(), QString());
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        QVERIFY(dialog.setCoverImageFile(pictureFile(QSize(640, 480))));
        setTitle(dialog, QStringLiteral("Upload"));
        dialog.show();
        dialog.didClickedOK();
        QVERIFY(m_answerer->waitForAlert());
        QCOMPARE(alerts().first().title, QStringLiteral("Error"));
        QCOMPARE(alerts().first().message, message);
        QVERIFY(idle(dialog));
        // A failed upload stops the save before creation and leaves no cover URL.
        QVERIFY(m_sim->requests(CreatePath).isEmpty());
        QVERIFY(dialog.coverUrl().isEmpty());
    }

    void returnKeyIsSwallowed()
    {
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        auto *title = dialog.findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("ab"));
        // Return in the title inserts no line break, so "ab", Return, "c" gives "abc".
        QTest::keyClick(title, Qt::Key_Return);
        QTest::keyClicks(title, QStringLiteral("c"));
        QCOMPARE(title->toPlainText(), QStringLiteral("abc"));
        // Return on the dialog does not press Save: the dialog stays visible and no create request
        // goes out.
        QTest::keyClick(&dialog, Qt::Key_Return);
        lmrWaitNothingMoreArrives(200);
        QVERIFY(dialog.isVisible());
        QVERIFY(m_sim->requests(CreatePath).isEmpty());
    }

    void topicIsInsertedAtTheCursor()
    {
        AirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        auto *title = dialog.findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
        title->setPlainText(QStringLiteral("Live "));
        title->moveCursor(QTextCursor::End);
        dialog.insertTopic(QStringLiteral("news"));
        // A topic is wrapped in "#" at the cursor.
        QCOMPARE(title->toPlainText(), QStringLiteral("Live #news#"));
        dialog.insertTopic(QStringLiteral("#sport"));
        // A topic that already starts with "#" gets no second leading "#", only the closing one.
        QCOMPARE(title->toPlainText(), QStringLiteral("Live #news##sport#"));
    }
};

LMR_WINDOW_TEST_MAIN(TestAirConfigDialog)

#include "tst_airconfigdialog.moc"
