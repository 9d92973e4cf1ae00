// The media file, network stream and phone selectors on the engine double.
#include "fileselectordialog.h"
#include "lmrservices.h"
#include "mobileselectordialog.h"
#include "netstreamselectordialog.h"
#include "selectorparams.h"
#include "selectortestsupport.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace selectortest;

namespace {

// The input of a media source; "<missing>" when there is none.
QString mediaInput(const QString &name, bool *localFile = nullptr)
{
    // Filled in by getSourceSettingByName on success; left as -1 and null when the name is
    // unknown.
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return QStringLiteral("<missing>");
    }
    QString input;
    // Only media records carry an input. Any other type returns an empty string, which keeps it
    // apart from "<missing>".
    if (type == LMR_SOURCE_MEDIA) {
        const auto *media = static_cast<LMRMediaSettings *>(record);
        input = QString::fromUtf8(media->input);
        // The out flag is optional and is set only for media records.
        if (localFile) {
            *localFile = media->isLocalFile != 0;
        }
    }
    // The record comes from the service and is freed through it with its type, whatever that type
    // is.
    service->deleteSourceSetting(type, record);
    return input;
}

// Writes a few bytes, so the file exists. Its content is never played. Returns an empty string if
// the file cannot be written, which initTestCase checks.
QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write("not really a video");
    return file.fileName();
}

// A fixed source name used with a director slot index; the tests pair it with slot 2.
const QString Slot3 = QStringLiteral("LMR_PROGRAM_VIDEO_3");

} // namespace

class TestMediaSelectors : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;

private:
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_other;

    static void addMedia(const QString &name, const char *input, bool localFile)
    {
        // The record is zero-initialised. input must stay valid only during createSource; the
        // temporary from toUtf8() passed by a caller lives until the end of that full call.
        LMRMediaSettings media{};
        media.input = input;
        media.isLocalFile = localFile ? 1 : 0;
        media.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_MEDIA, name, &media, 1, -1) >= 0);
    }

    static void typeUrl(NetStreamSelectorDialog &dialog, const QString &url)
    {
        // The URL is typed into the form's own field, found by object name.
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEditUrl"))->setPlainText(url);
    }

private slots:
    void initTestCase()
    {
        m_clip = makeFile(m_dir, QStringLiteral("clip.mp4"));
        m_other = makeFile(m_dir, QStringLiteral("other.flv"));
        QVERIFY(!m_clip.isEmpty() && !m_other.isEmpty());
    }

    // Each test starts from a fresh engine, so names and call counts start empty.
    void init() { QVERIFY(startEngine()); }
    void cleanup() { stopEngine(); }

    void cancellingANewFileRemovesIt_data()
    {
        QTest::addColumn<int>("slot");
        // -1 means no slot: the source goes to the live scene under a generated name.
        QTest::newRow("live scene") << -1;
        QTest::newRow("director slot") << 2;
    }

    void cancellingANewFileRemovesIt()
    {
        QFETCH(int, slot);
        answerFileChoice(m_clip);
        FileSelectorDialog dialog(m_app.services());
        if (slot >= 0) {
            // Set before open(), because the source is created while opening.
            dialog.setFixedSourceName(slot, Slot3);
        }
        QVERIFY(dialog.open(QString()));
        const QString name = dialog.sourceName();
        if (slot >= 0) {
            QCOMPARE(name, Slot3);
            // The fourth CreateSource argument carries the slot index.
            QCOMPARE(lmrfake::lastCall("CreateSource").intArg(3), slot);
        } else {
            QVERIFY2(isGeneratedName(name, QStringLiteral("Local"), QStringLiteral("clip.mp4")),
                     qPrintable(name));
        }
        bool local = false;
        QCOMPARE(mediaInput(name, &local), m_clip);
        QVERIFY(local);

        dialog.didClickedCancel();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(sceneNames().isEmpty());
        // Only a slot source is removed through LMRRemoveSourceX. For the live-scene row that
        // count stays 0, although the scene ends empty either way.
        QCOMPARE(lmrfake::callCount("LMRRemoveSourceX"), slot >= 0 ? 1 : 0);
        if (slot >= 0) {
            QCOMPARE(lmrfake::lastCall("LMRRemoveSourceX").intArg(0), slot);
        }
    }

    void choosingTheSameFileAgainChangesNothing()
    {
        answerFileChoice(m_clip);
        FileSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QString()));
        const QString name = dialog.sourceName();
        // Counts from here on see only the second choice. The earlier answer is returned again, so
        // the same clip is picked.
        lmrfake::clearCalls();
        dialog.didClickedExplore();
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);
        QCOMPARE(dialog.sourceName(), name);
        QCOMPARE(sceneNames(), QStringList{name});
    }

    void aMissingFileIsReportedAndAddsNothing()
    {
        // The path does not exist.
        answerFileChoice(m_dir.filePath(QStringLiteral("gone.mp4")));
        FileSelectorDialog dialog(m_app.services());
        QSignalSpy failures(&dialog, &FileSelectorDialog::failToCreateSource);
        QVERIFY(dialog.open(QString()));
        QCOMPARE(failures.count(), 1);
        QVERIFY(sceneNames().isEmpty());
        // Save without a file keeps nothing.
        dialog.didClickedOK();
        QVERIFY(sceneNames().isEmpty());
    }

    void aRefusedSourceIsReported()
    {
        answerFileChoice(m_clip);
        // The next CreateSource fails with LMR_ERROR_FAILED, whatever its arguments.
        lmrfake::failNext("CreateSource", LMR_ERROR_FAILED);
        FileSelectorDialog dialog(m_app.services());
        QSignalSpy failures(&dialog, &FileSelectorDialog::failToCreateSource);
        QVERIFY(dialog.open(QString()));
        QCOMPARE(failures.count(), 1);
        // Nothing was created, so the dialog stays in add mode.
        QVERIFY(!dialog.state().value("editMode").toBool());
        // The next choice may still add it.
        answerFileChoice(m_other);
        dialog.didClickedExplore();
        QCOMPARE(mediaInput(dialog.sourceName()), m_other);
    }

    void cancellingTheFirstChoiceShowsNothing()
    {
        answerFileChoice(QString());
        QCOMPARE(FileSelectorDialog::run(m_app.services(), nullptr, QString()),
                 int(FileSelectorDialog::NotShown));
        QVERIFY(sceneNames().isEmpty());
    }

    void theNextChoiceOpensWhereTheLastFileWas()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("talks")));
        const QString talk = makeFile(m_dir, QStringLiteral("talks/late.mkv"));
        QVERIFY(!talk.isEmpty());
        QStringList openedIn;
        // The chooser's path argument is both in and out. It arrives as the folder to open in and
        // leaves as the answer: talk first, then m_clip.
        LMRSelectorChoosers::setFileChooser([&](const QString &, const QStringList &, QString &path) {
            openedIn << path;
            path = openedIn.size() == 1 ? talk : m_clip;
            return int(QDialog::Accepted);
        });
        FileSelectorDialog first(m_app.services());
        QVERIFY(first.open(QString()));
        // Cancel removes the source but not the folder remembered from the choice.
        first.didClickedCancel();
        FileSelectorDialog second(m_app.services());
        QVERIFY(second.open(QString()));
        second.didClickedCancel();
        QCOMPARE(openedIn.size(), 2);
        // With nothing remembered yet, the first choice still opens in an existing folder.
        QVERIFY(QFileInfo(openedIn.first()).isDir());
        // The second choice opens where talk lives, the "talks" folder, even though the first
        // dialog was cancelled.
        QCOMPARE(openedIn.last(), QFileInfo(talk).absolutePath());
    }

    void choosingAFolderChoosesNothing()
    {
        // A folder is not taken as a file, so the dialog is not shown.
        answerFileChoice(m_dir.path());
        QCOMPARE(FileSelectorDialog::run(m_app.services(), nullptr, QString()),
                 int(FileSelectorDialog::NotShown));
        QVERIFY(sceneNames().isEmpty());
    }

    void editingAFile_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("cancel") << false;
    }

    void editingAFile()
    {
        QFETCH(bool, save);
        addMedia(QStringLiteral("movie"), m_clip.toUtf8().constData(), true);
        // Output volume 35, which the saved source must be given.
        m_app.outputVolume(35);
        FileSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QStringLiteral("movie")));
        // Editing starts from the source's current file.
        QCOMPARE(dialog.state().value("lastFilePath").toString(), m_clip);
        answerFileChoice(m_other);
        dialog.didClickedExplore();
        QCOMPARE(mediaInput(QStringLiteral("movie")), m_other);
        // The one CreateSource is the addMedia call: changing the file updates "movie" in place.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        if (save) {
            dialog.didClickedOK();
            // Save renames the source after the new file, other.flv.
            const QString name = dialog.sourceName();
            QVERIFY2(isGeneratedName(name, QStringLiteral("Local"), QStringLiteral("other.flv")),
                     qPrintable(name));
            QCOMPARE(sceneNames(), QStringList{name});
            QCOMPARE(mediaInput(name), m_other);
            // The saved source gets the output volume under its new name.
            const lmrfake::Call volume = lmrfake::lastCall("LMRSetSourceVolLevel");
            QCOMPARE(QString::fromStdString(volume.arg(0)), name);
            QCOMPARE(volume.intArg(1), 35);
        } else {
            dialog.didClickedCancel();
            QCOMPARE(sceneNames(), QStringList{QStringLiteral("movie")});
            QCOMPARE(mediaInput(QStringLiteral("movie")), m_clip);
        }
    }

    void streamAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        // A capital scheme is accepted. Only "ftp" and empty input are refused here.
        QTest::newRow("capital rtmp") << "RTMP://127.0.0.1:1935/Live/Key" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/live.flv" << true;
        QTest::newRow("ftp") << "ftp://127.0.0.1/live.flv" << false;
        QTest::newRow("empty") << "" << false;
    }

    void streamAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        NetStreamSelectorDialog dialog(m_app.services());
        // An empty name opens the dialog to add a new stream.
        dialog.open(QString());
        typeUrl(dialog, url);
        dialog.didClickedOK();
        if (accepted) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.errorText().isEmpty());
            bool local = true;
            // The key keeps its letters; only the scheme is lowered for the player.
            const QString played = LMRStreamUrl::forEngine(url);
            QCOMPARE(mediaInput(dialog.sourceName(), &local), played);
            QVERIFY(!local);
            QVERIFY2(isGeneratedName(dialog.sourceName(), QStringLiteral("Network"), played),
                     qPrintable(dialog.sourceName()));
        } else {
            // A result of 0 is neither Accepted nor Rejected: the dialog stays open with an error.
            QCOMPARE(dialog.result(), 0);
            QCOMPARE(dialog.errorText(), QStringLiteral("Please input valid stream url."));
            QCOMPARE(lmrfake::callCount("CreateSource"), 0);
            QVERIFY(sceneNames().isEmpty());
        }
    }

    void aStreamInASlotKeepsTheSlotName()
    {
        NetStreamSelectorDialog dialog(m_app.services());
        dialog.setFixedSourceName(2, Slot3);
        dialog.open(QString());
        typeUrl(dialog, QStringLiteral("rtmp://127.0.0.1/live/a"));
        dialog.didClickedOK();
        QCOMPARE(dialog.sourceName(), Slot3);
        QCOMPARE(lmrfake::lastCall("CreateSource").intArg(3), 2);
        // The URL is stored as typed, since its scheme is already lower case.
        QCOMPARE(mediaInput(Slot3), QStringLiteral("rtmp://127.0.0.1/live/a"));
    }

    void editingAStreamRenamesItOnSave()
    {
        addMedia(QStringLiteral("feed"), "rtmp://127.0.0.1/live/old", false);
        NetStreamSelectorDialog dialog(m_app.services());
        dialog.open(QStringLiteral("feed"));
        // Opening an existing stream fills the field with its current URL.
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEditUrl"))->toPlainText(),
                 QStringLiteral("rtmp://127.0.0.1/live/old"));
        typeUrl(dialog, QStringLiteral("https://127.0.0.1/new.m3u8"));
        dialog.didClickedOK();
        // No new CreateSource beyond addMedia. The edited source ends as the only one, under the
        // dialog's name.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        QCOMPARE(sceneNames(), QStringList{dialog.sourceName()});
        QCOMPARE(mediaInput(dialog.sourceName()), QStringLiteral("https://127.0.0.1/new.m3u8"));
    }

    void aRefusedStreamKeepsTheDialogOpen()
    {
        // The next CreateSource is refused.
        lmrfake::failNext("CreateSource", LMR_ERROR_FAILED);
        NetStreamSelectorDialog dialog(m_app.services());
        QSignalSpy failures(&dialog, &NetStreamSelectorDialog::failToCreateSource);
        dialog.open(QString());
        typeUrl(dialog, QStringLiteral("rtmp://127.0.0.1/live/a"));
        dialog.didClickedOK();
        QCOMPARE(failures.count(), 1);
        // A refused source leaves the dialog open instead of accepting it.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(sceneNames().isEmpty());
    }

    void thePhoneSourceHasOneFixedName()
    {
        {
            // The inner scope destroys the dialog, showing that the saved source outlives it.
            MobileSelectorDialog dialog(m_app.services());
            dialog.open(QString());
            QVERIFY(sceneNames().isEmpty()); // nothing before Save
            dialog.didClickedOK();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // Every phone source uses this one name.
        const QString name = QStringLiteral("[手机投屏]");
        QCOMPARE(sceneNames(), QStringList{name});
        int type = -1;
        void *record = nullptr;
        QVERIFY(LMROBSService::instance()->getSourceSettingByName(name, &type, &record));
        QCOMPARE(type, int(LMR_SOURCE_MOBILE));
        const auto *mobile = static_cast<LMRMobileSettings *>(record);
        // The resolution is fixed at "1280*720", whatever the output uses.
        QCOMPARE(QByteArray(mobile->resolution), QByteArray("1280*720"));
        int fps = 0;
        m_app.outputResolution(nullptr, &fps);
        // The frame rate follows the output, or 25 when the output reports none.
        QCOMPARE(mobile->fps, fps > 0 ? fps : 25);
        // The record is freed through the service, as mediaInput does.
        LMROBSService::instance()->deleteSourceSetting(type, record);

        // Opening it again edits the same source.
        MobileSelectorDialog again(m_app.services());
        again.open(name);
        QVERIFY(again.state().value("editMode").toBool());
        again.didClickedOK();
        // One create from the first dialog and one update from the second: reopening by name edits
        // rather than adds.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 1);
        QCOMPARE(sceneNames(), QStringList{name});
    }

    void thePhoneDialogShowsWhereToPush()
    {
        MobileSelectorDialog dialog(m_app.services());
        // Either the push address with port 19360 and path "/mirror/device", or the message shown
        // when no network is found.
        const QString address = dialog.pushAddress();
        QVERIFY2(address.endsWith(QStringLiteral(":19360/mirror/device")) ||
                     address == QStringLiteral("No network connection found."),
                 qPrintable(address));
    }
};

// A full application object, since the dialogs are widgets.
QTEST_MAIN(TestMediaSelectors)

#include "tst_mediaselectors.moc"
