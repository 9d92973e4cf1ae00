/*
 * Table-driven checks of the pure decisions in LMRLiveStatus and of LMRLiveSessionMarker. The
 * decisions covered are reading a broadcast status out of a platform reply, turning a status or an
 * engine event code into an outcome, choosing whether to offer a resume, and choosing whether a
 * scheduled broadcast is used. The marker checks cover parsing, writing and clearing the stored
 * marker. Each _data slot builds named rows, and its partner fetches them and compares with QTEST
 * against the column of the same name. Only markerWriting touches a file, an INI in its own
 * temporary directory.
 */
#include "livesessionmarker.h"
#include "livestatus.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace LMRLiveStatus;

// Each private slot pair is run by QtTest once per row of its _data partner, so adding a case
// means adding a row.
class TestLiveStatus : public QObject
{
    Q_OBJECT

private slots:
    void readsStatusFromReply_data();
    void readsStatusFromReply();
    void statusOutcome_data();
    void statusOutcome();
    void engineEvents_data();
    void engineEvents();
    void resumeOnlyWhileAlive_data();
    void resumeOnlyWhileAlive();
    void scheduledBroadcastWindow_data();
    void scheduledBroadcastWindow();
    void markerParsing_data();
    void markerParsing();
    void markerWriting_data();
    void markerWriting();
};

// The rows show the status read from data[scid], either as a JSON integer or as decimal text,
// negative text included. Every other shape gives 0: the scid key absent, non-numeric text such as
// "x1", data given as an array, or an empty scid even when data holds a "" key.
void TestLiveStatus::readsStatusFromReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("scid");
    QTest::addColumn<int>("status");

    QTest::newRow("integer") << QByteArray(R"({"result":1,"data":{"s1":10}})") << "s1" << 10;
    QTest::newRow("decimal text") << QByteArray(R"({"result":1,"data":{"s1":"11"}})") << "s1" << 11;
    QTest::newRow("negative text") << QByteArray(R"({"result":1,"data":{"s1":"-2"}})") << "s1" << -2;
    QTest::newRow("other scid only") << QByteArray(R"({"result":1,"data":{"s2":11}})") << "s1" << 0;
    QTest::newRow("garbage text") << QByteArray(R"({"result":1,"data":{"s1":"x1"}})") << "s1" << 0;
    QTest::newRow("data not an object") << QByteArray(R"({"result":1,"data":[11]})") << "s1" << 0;
    QTest::newRow("no scid") << QByteArray(R"({"result":1,"data":{"":11}})") << "" << 0;
}

void TestLiveStatus::readsStatusFromReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, scid);
    // A reply that is not a JSON object yields an empty object here, and statusFromReply takes a
    // pointer to it.
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    QTEST(statusFromReply(&object, scid), "status");
}

// Statuses 0, 10 and 12 keep polling with no message. 11 and -1 to -3 stop polling with their own
// text. Any other negative, such as -9, stops polling with no text.
void TestLiveStatus::statusOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("keepPolling");
    QTest::addColumn<QString>("message");

    QTest::newRow("alive 0") << 0 << true << "";
    QTest::newRow("alive 10") << 10 << true << "";
    QTest::newRow("alive 12") << 12 << true << "";
    QTest::newRow("finished") << 11 << false << "It's finished. You can playback it.";
    QTest::newRow("failed to save") << -3 << false << "It's failed to save.";
    QTest::newRow("deleted by user") << -2 << false << "It's deleted by user.";
    QTest::newRow("deleted by admin") << -1 << false << "It's deleted by admin.";
    QTest::newRow("other negative") << -9 << false << "";
}

void TestLiveStatus::statusOutcome()
{
    QFETCH(int, status);
    QFETCH(bool, keepPolling);
    const StatusOutcome outcome = outcomeForStatus(status);
    QCOMPARE(outcome.keepPolling, keepPolling);
    // finish is checked as the exact opposite of keepPolling for every row.
    QCOMPARE(outcome.finish, !keepPolling);
    // The outcome's message is Latin-1 text, so it is converted to a QString before the
    // comparison.
    QTEST(QString::fromLatin1(outcome.message), "message");
}

// Codes -1 to -8 are handled. -6 to -8 only alert, and -1 to -5 also end a live broadcast. 0, 1
// and -9 are not handled and carry no text.
void TestLiveStatus::engineEvents_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<QString>("message");

    QTest::newRow("-8") << -8 << true << false << "Invalid record path.";
    QTest::newRow("-7") << -7 << true << false << "No enough space.";
    QTest::newRow("-6") << -6 << true << false << "Unsupported output format.";
    QTest::newRow("-5") << -5 << true << true << "Disconnected from server.";
    QTest::newRow("-4") << -4 << true << true << "Error occured when connecting server.";
    QTest::newRow("-3") << -3 << true << true << "Invalid live stream";
    QTest::newRow("-2") << -2 << true << true << "Failed to connect server.";
    QTest::newRow("-1") << -1 << true << true << "Invalid output path.";
    QTest::newRow("0 ignored") << 0 << false << false << "";
    QTest::newRow("-9 ignored") << -9 << false << false << "";
    QTest::newRow("1 ignored") << 1 << false << false << "";
}

void TestLiveStatus::engineEvents()
{
    QFETCH(int, code);
    const EngineEventOutcome outcome = outcomeForEngineEvent(code);
    QTEST(outcome.handled, "handled");
    // The column "finish" is compared with finishWhenLiving, so it only says whether a live
    // broadcast ends.
    QTEST(outcome.finishWhenLiving, "finish");
    QTEST(QString::fromLatin1(outcome.message), "message");
}

// In these rows a resume is offered only for status 10: finished (11), 0 and -1 do not offer one.
void TestLiveStatus::resumeOnlyWhileAlive_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offer");
    QTest::newRow("10 alive") << 10 << true;
    QTest::newRow("11 finished") << 11 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-1") << -1 << false;
}

void TestLiveStatus::resumeOnlyWhileAlive()
{
    QFETCH(int, status);
    QTEST(resumeActionForStatus(status) == ResumeAction::Offer, "offer");
}

// The test fixes now at 1000000, so the window is 900 s either side of it. 1000900 and 999100 are
// used, while 1000901 is not unless skipTimer is set. Without has_prevue, a live_info id, a start
// time that fits, or result 1, nothing is used even with skipTimer.
void TestLiveStatus::scheduledBroadcastWindow_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("skipTimer");
    QTest::addColumn<bool>("used");

    // now = 1000000
    QTest::newRow("starts in 900 s")
        << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":1000900}}})")
        << false << true;
    // 1000000 - 900 = 999100 is still inside the window, so the bound holds on both sides.
    QTest::newRow("started 900 s ago")
        << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":999100}}})")
        << false << true;
    // 1000901 - 1000000 = 901 s, one second outside the window.
    QTest::newRow("starts in 901 s")
        << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":1000901}}})")
        << false << false;
    QTest::newRow("starts in 901 s, skiptimer")
        << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":1000901}}})")
        << true << true;
    // has_prevue and the start time are both given as text and still read; the start is 100 s
    // ahead of now.
    QTest::newRow("start time as text")
        << 1 << QByteArray(R"({"data":{"has_prevue":"1","live_info":{"id":7,"live_start_time":"1000100"}}})")
        << false << true;
    // With skipTimer false, a missing start time cannot fall inside the window.
    QTest::newRow("no start time") << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7}}})")
                                   << false << false;
    // A has_prevue of 0 rejects the broadcast even with skipTimer set.
    QTest::newRow("no prevue") << 1 << QByteArray(R"({"data":{"has_prevue":0,"live_info":{"id":7}}})") << true
                               << false;
    QTest::newRow("empty live info") << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{}}})") << true
                                     << false;
    // A result of 0 rejects the broadcast even though its start equals now and skipTimer is set.
    QTest::newRow("failed request")
        << 0 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":1000000}}})")
        << true << false;
    // 1e300 cannot be held in a 64-bit integer, and the row expects the broadcast not to be used.
    QTest::newRow("start time beyond 64 bits")
        << 1 << QByteArray(R"({"data":{"has_prevue":1,"live_info":{"id":7,"live_start_time":1e300}}})")
        << false << false;
}

void TestLiveStatus::scheduledBroadcastWindow()
{
    QFETCH(int, result);
    QFETCH(QByteArray, reply);
    QFETCH(bool, skipTimer);
    QFETCH(bool, used);
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    QJsonObject info;
    // Now is passed in as 1000000, which keeps the window check independent of the clock. info is
    // an out parameter.
    QCOMPARE(useScheduledBroadcast(result, &object, 1000000, skipTimer, &info), used);
    if (used) {
        // When used, info is the live_info object, whose id is 7 in every row.
        QCOMPARE(info.value("id").toInt(), 7);
    } else {
        // When not used, info must be left untouched and empty.
        QVERIFY(info.isEmpty());
    }
}

// A stored marker is a JSON object holding scid. A text scid is returned as it stands and a
// numeric one as its decimal digits. An empty, truncated or array value parses to an empty object
// with no scid.
void TestLiveStatus::markerParsing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("scid");

    QTest::newRow("text id") << R"({"scid":"abc-1"})" << true << "abc-1";
    // 123456789012 exceeds 32 bits but fits 64, and is expected back as plain digits with no
    // exponent.
    QTest::newRow("numeric id") << R"({"scid":123456789012})" << true << "123456789012";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("corrupt") << R"({"scid":)" << false << "";
    QTest::newRow("array") << R"(["abc"])" << false << "";
    // Found by fuzzing: converting this number was undefined behaviour.
    QTest::newRow("numeric id beyond 64 bits") << R"({"scid":2044444444444444444444444444001})" << true << "";
}

void TestLiveStatus::markerParsing()
{
    QFETCH(QString, stored);
    const QJsonObject marker = LMRLiveSessionMarker::parse(stored);
    // Present means parse returned a non-empty object.
    QTEST(!marker.isEmpty(), "present");
    QTEST(LMRLiveSessionMarker::scidOf(marker), "scid");
}

// The file keeps the form the previous version wrote, with the id as the platform sent it, so a
// marker left by either version resumes in the other.
void TestLiveStatus::markerWriting_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("scid");

    // A text id is stored as a JSON string.
    QTest::newRow("text id") << QJsonValue(QStringLiteral("SC7")) << R"({"scid":"SC7"})"
                             << "SC7";
    // A numeric id is stored as a JSON number, written without a fraction, and read back as
    // digits.
    QTest::newRow("numeric id") << QJsonValue(123456789012.0) << R"({"scid":123456789012})"
                                << "123456789012";
}

// Writes the marker beside an unrelated key in a fresh INI file, reads it through a separate
// QSettings object, then clears it and checks that only the marker key went.
void TestLiveStatus::markerWriting()
{
    QFETCH(QJsonValue, id);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    {
        // The INI lives in a temporary directory, so the application's real settings are never
        // touched.
        QSettings settings(path, QSettings::IniFormat);
        // This key lets the end of the test prove that clear removes only LiveSession from the
        // group.
        settings.setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Live"));
        LMRLiveSessionMarker::write(settings, id);
    }
    // Written through to the file at once: a crash right after must find it.
    QSettings disk(path, QSettings::IniFormat);
    QTEST(disk.value(QStringLiteral("LMRGeneral/LiveSession")).toString(), "stored");
    QTEST(LMRLiveSessionMarker::readScid(disk), "scid");

    // Cleared through the same object that read the marker; a new object is then opened on the
    // path to see what reached the file.
    LMRLiveSessionMarker::clear(disk);
    QSettings cleared(path, QSettings::IniFormat);
    QVERIFY(!cleared.contains(QStringLiteral("LMRGeneral/LiveSession")));
    QVERIFY(LMRLiveSessionMarker::readScid(cleared).isEmpty());
    // The neighbouring EditMode key must survive the clear.
    QCOMPARE(cleared.value(QStringLiteral("LMRGeneral/EditMode")).toString(), QStringLiteral("Live"));
}

// Runs without widgets, since every check here is on plain data.
QTEST_GUILESS_MAIN(TestLiveStatus)
#include "tst_livestatus.moc"
