// The uplink settings: defaults, what is refused with which message, where addresses and keys are
// kept (keys in a file only the user can read, never in app.ini), and what a stream goes to.
#include "uplinksettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using Entries = QVector<LMRDestinationEntry>;
// Registers the vector type so QVector<LMRDestinationEntry> can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(Entries)

namespace {

// Builds one destination row. Enabled is the default, so most rows only give an address and, where
// needed, a key.
LMRDestinationEntry entry(const QString &address, const QString &key = QString(), bool enabled = true)
{
    LMRDestinationEntry d;
    d.address = address;
    d.key = key;
    d.enabled = enabled;
    return d;
}

} // namespace

class TestUplinkSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void problems_data();
    void problems();
    void storedAndReadBack();
    void keysOnlyInTheUsersFile();
    void refusedListKeepsTheStoredOne();
    void forStream_data();
    void forStream();

private:
    // `init` runs before every test function and `cleanup` after it. Each test therefore gets a
    // fresh temporary directory, and no app.ini or key file carries over from the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

void TestUplinkSettings::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_settings.reset(new QSettings(m_dir->filePath("app.ini"), QSettings::IniFormat));
}

void TestUplinkSettings::cleanup()
{
    // The settings object goes first, so its final write to app.ini happens while the directory
    // still exists.
    m_settings.reset();
    m_dir.reset();
}

void TestUplinkSettings::defaults()
{
    LMRUplinkSettings uplink(m_settings.get());
    // With nothing stored, adaptive bitrate is on and there are no destinations. The key file path
    // is taken from the directory that holds app.ini.
    QVERIFY(uplink.adaptiveBitrate());
    QVERIFY(uplink.destinations().isEmpty());
    QCOMPARE(uplink.keyFilePath(), m_dir->filePath("destination-keys.json"));
}

void TestUplinkSettings::problems_data()
{
    QTest::addColumn<Entries>("destinations");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("problem"); // a part of the message; empty: accepted
    const QString a = "rtmp://a.example/live";
    QTest::newRow("none") << Entries() << QString() << QString();
    // Four destinations pass and five fail with "At most 4", which puts the limit at exactly four.
    QTest::newRow("four") << Entries{entry(a, "1"), entry(a, "2"), entry(a, "3"), entry(a, "4")} << QString()
                          << QString();
    QTest::newRow("rtmps with key") << Entries{entry("rtmps://b.example:443/app", "k")} << QString()
                                    << QString();
    QTest::newRow("five") << Entries{entry(a, "1"), entry(a, "2"), entry(a, "3"), entry(a, "4"),
                                     entry(a, "5")}
                          << QString() << "At most 4";
    // Messages count destinations from 1: a bad second entry is reported as "Destination 2".
    QTest::newRow("http") << Entries{entry("http://a.example/live")} << QString()
                          << "Destination 1: the address";
    QTest::newRow("no scheme") << Entries{entry(a), entry("a.example/live")} << QString()
                               << "Destination 2: the address";
    QTest::newRow("empty") << Entries{entry(QString())} << QString() << "must start with rtmp://";
    QTest::newRow("scheme only") << Entries{entry("rtmp://")} << QString() << "must start with rtmp://";
    QTest::newRow("not Latin-1") << Entries{entry(a, QString::fromUtf8("键"))} << QString() << "cannot take";
    // The platform column is a full push URL. A destination whose address plus key rebuilds that
    // URL is refused.
    QTest::newRow("the platform's address")
        << Entries{entry("rtmp://push.example/live", "abc")} << "rtmp://push.example/live/abc"
        << "platform";
    QTest::newRow("the platform's, other case and slash")
        << Entries{entry("RTMP://Push.Example/live/", "abc")} << "rtmp://push.example/live/abc"
        << "platform";
    // The same server with a different key is not the platform's stream and is accepted.
    QTest::newRow("the platform's server, another key")
        << Entries{entry("rtmp://push.example/live", "other")} << "rtmp://push.example/live/abc" << QString();
    // Duplicates are compared after dropping a trailing slash. The message names the later entry
    // and the earlier one, here 3 and 1. The keyless entry in between does not interfere.
    QTest::newRow("twice the same") << Entries{entry(a, "k"), entry("rtmp://c.example/x"),
                                               entry(a + "/", "k")}
                                    << QString() << "Destination 3 is the same as destination 1";
    // A path is case-sensitive on the server.
    QTest::newRow("path differs in case")
        << Entries{entry(a), entry("rtmp://a.example/LIVE")} << QString() << QString();
}

void TestUplinkSettings::problems()
{
    QFETCH(Entries, destinations);
    QFETCH(QString, platform);
    QFETCH(QString, problem);
    const QString message = LMRUplinkSettings::problemOf(destinations, platform);
    // An empty problem column means the list must be accepted. QVERIFY2 prints the actual message
    // when a check fails.
    if (problem.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(problem), qPrintable(message));
}

void TestUplinkSettings::storedAndReadBack()
{
    // The second entry has no key and is disabled, so the round trip must keep both an empty key
    // and the enabled flag.
    const Entries given{entry("rtmp://a.example/live", "first key"),
                        entry("rtmps://b.example/app", "", false)};
    {
        // Inside the inner block the first settings object ends before the file is read again.
        // `store` returns an empty string on success.
        LMRUplinkSettings uplink(m_settings.get());
        QCOMPARE(uplink.store(false, given), QString());
    }
    // A second QSettings on the same file reads the values back through a different object from
    // the one that wrote them.
    QSettings reopened(m_dir->filePath("app.ini"), QSettings::IniFormat);
    LMRUplinkSettings uplink(&reopened);
    QVERIFY(!uplink.adaptiveBitrate());
    QCOMPARE(uplink.destinations(), given);
    // Fewer destinations later: the ones removed are gone, keys included.
    QCOMPARE(uplink.store(true, {entry("rtmp://c.example/live", "c")}), QString());
    QCOMPARE(uplink.destinations(), Entries{entry("rtmp://c.example/live", "c")});
    QVERIFY(uplink.adaptiveBitrate());
}

void TestUplinkSettings::keysOnlyInTheUsersFile()
{
    LMRUplinkSettings uplink(m_settings.get());
    // After a successful store, the address must appear in app.ini and the key only in the key
    // file, with mode 0600 (read and write for the owner alone, checked through POSIX stat).
    QCOMPARE(uplink.store(true, {entry("rtmp://a.example/live", "s3cret-key")}), QString());
    QFile ini(m_dir->filePath("app.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray iniText = ini.readAll();
    QVERIFY(iniText.contains("rtmp://a.example/live"));
    QVERIFY(!iniText.contains("s3cret-key"));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(uplink.keyFilePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QFile keys(uplink.keyFilePath());
    QVERIFY(keys.open(QIODevice::ReadOnly));
    QVERIFY(keys.readAll().contains("s3cret-key"));
}

void TestUplinkSettings::refusedListKeepsTheStoredOne()
{
    LMRUplinkSettings uplink(m_settings.get());
    const Entries stored{entry("rtmp://a.example/live", "k")};
    QCOMPARE(uplink.store(true, stored), QString());
    // The ftp address makes `store` return a message. The stored list and the adaptive bitrate
    // setting both stay as before, even though false was passed.
    const QString message = uplink.store(false, {entry("ftp://a.example/live", "other")});
    QVERIFY(!message.isEmpty());
    QCOMPARE(uplink.destinations(), stored);
    QVERIFY(uplink.adaptiveBitrate());
}

void TestUplinkSettings::forStream_data()
{
    QTest::addColumn<Entries>("destinations");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("given"); // "on <address>" / "off <address>", in order
    const QString a = "rtmp://a.example/live", b = "rtmp://b.example/live";
    // `forStream` returns the entries in their stored order. Each comes back either enabled or
    // switched off, unless it is dropped.
    QTest::newRow("all enabled") << Entries{entry(a), entry(b)} << "rtmp://t.example/live/k"
                                 << QStringList{"on " + a, "on " + b};
    QTest::newRow("a disabled one keeps its place")
        << Entries{entry(a, "", false), entry(b)} << "rtmp://t.example/live/k"
        << QStringList{"off " + a, "on " + b};
    // The entry whose address and key together make the target URL is switched off rather than
    // removed, so the entries after it keep their positions.
    QTest::newRow("the target itself switched off")
        << Entries{entry(a, "k"), entry(b)} << "rtmp://a.example/live/k"
        << QStringList{"off " + a, "on " + b};
    // An entry with an address the checks would refuse is left out. The spaces around b's address
    // are trimmed, so it comes back as plain b.
    QTest::newRow("a stored bad address left out")
        << Entries{entry("http://x.example/"), entry(" " + b + " ")} << "rtmp://t.example/live/k"
        << QStringList{"on " + b};
}

void TestUplinkSettings::forStream()
{
    QFETCH(Entries, destinations);
    QFETCH(QString, target);
    QFETCH(QStringList, given);
    QStringList got;
    // Each returned entry is written as "on <address>" or "off <address>", so one comparison
    // checks order, state and address together.
    for (const LMRDestinationEntry &d : LMRUplinkSettings::forStream(destinations, target))
        got << (d.enabled ? "on " : "off ") + d.address;
    QCOMPARE(got, given);
}

QTEST_GUILESS_MAIN(TestUplinkSettings)
#include "tst_uplinksettings.moc"
