/*
 * Tests the user-context singleton that holds the signed-in user and access token and keeps them
 * as one line of JSON under LMRGeneral/UserSession in an INI file. Each test gets a fresh
 * temporary directory and QSettings in init. cleanup deletes the singleton first, so the next
 * instance() call starts with no user. The round trip stores a sign-in reply, deletes the
 * singleton to act as a new run, then reloads it with setSettings followed by loadSession.
 * Unusable stored values must be dropped and removed from the file, while other keys in it stay.
 */
#include "lmrusercontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The UTF-8 codec is set so non-ASCII nicknames are written and read back unchanged. cleanup still
// deletes the object itself, before the directory that holds its file.
QSettings *openIni(const QString &path, QObject *parent)
{
    auto *settings = new QSettings(path, QSettings::IniFormat, parent);
    settings->setIniCodec("UTF-8");
    return settings;
}

// Opens its own reader on the path, so it sees what is in the file. An absent key gives an empty
// string.
QString storedSession(const QString &path)
{
    QSettings reader(path, QSettings::IniFormat);
    reader.setIniCodec("UTF-8");
    return reader.value("LMRGeneral/UserSession").toString();
}

// An invalid QVariant writes no session at all, which gives the "absent" row. EditMode is always
// written, so a test can check that dropping the session leaves other keys alone.
void writeStoredSession(const QString &path, const QVariant &value)
{
    QSettings writer(path, QSettings::IniFormat);
    writer.setIniCodec("UTF-8");
    if (value.isValid())
        writer.setValue("LMRGeneral/UserSession", value);
    writer.setValue("LMRGeneral/EditMode", "Live");
}

} // namespace

class TestUserContext : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    QString m_ini;
    QSettings *m_settings = nullptr;

    // Always goes through instance(), because tests delete the singleton and then expect a new,
    // empty one from the same call.
    LMRUserContext *context() { return LMRUserContext::instance(); }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->filePath("app.ini");
        m_settings = openIni(m_ini, this);
        context()->setSettings(m_settings);
    }

    void cleanup()
    {
        // The singleton is deleted before the settings it points at, so it never holds a pointer
        // to a deleted QSettings.
        delete LMRUserContext::instance();
        delete m_settings;
        delete m_dir;
    }

    void sessionRoundTrip_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("token");
        // The member id is expected as decimal text. A row without login_nickname expects an empty
        // nickname.
        QTest::newRow("full") << QJsonObject{{"login_member_id", 10086},
                                             {"login_avatar", "http://127.0.0.1/a.png"},
                                             {"login_nickname", "Ann"},
                                             {"accesstoken", "abc=,;\"x"}}
                              << "10086"
                              << "Ann"
                              << "abc=,;\"x";
        QTest::newRow("no member id") << QJsonObject{{"login_nickname", "Bo"}, {"accesstoken", "t"}} << "0"
                                      << "Bo"
                                      << "t";
        QTest::newRow("extra keys and non-ASCII")
            << QJsonObject{{"login_member_id", 7},
                           {"login_nickname", QString::fromUtf8("主播 小王")},
                           {"accesstoken", "t"},
                           {"vip", QJsonObject{{"level", 3}}},
                           {"tags", QJsonArray{"a", "b"}}}
            << "7" << QString::fromUtf8("主播 小王") << "t";
        QTest::newRow("id as decimal text")
            << QJsonObject{{"login_member_id", "10001"}, {"accesstoken", "t"}} << "10001"
            << ""
            << "t";
        // 4294967396 is 2^32 + 100, so a 32-bit conversion would give a different id; the expected
        // text keeps every digit.
        QTest::newRow("id beyond 32 bits")
            << QJsonObject{{"login_member_id", 4294967396.0}, {"accesstoken", "t"}} << "4294967396"
            << ""
            << "t";
        // Found by fuzzing: a number no 64-bit id can hold was converted with undefined behaviour.
        QTest::newRow("id beyond 64 bits")
            << QJsonObject{{"login_member_id", -1e300}, {"accesstoken", "t"}} << "0"
            << ""
            << "t";
    }

    void sessionRoundTrip()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, memberId);
        QFETCH(QString, nickname);
        QFETCH(QString, token);

        context()->setUserInfo(data);
        QVERIFY(context()->user());
        QCOMPARE(context()->user()->memberId(), memberId);
        QCOMPARE(context()->accessToken(), token);

        const QString stored = storedSession(m_ini);
        // The stored value must be one line and must parse back to exactly the object passed in,
        // including keys such as vip and tags that the user record does not use.
        QVERIFY(!stored.contains('\n'));
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object(), data);

        // A new run restores the same user from the file.
        delete LMRUserContext::instance();
        // Attaching the settings to the new singleton must not restore anyone by itself; only
        // loadSession does.
        context()->setSettings(m_settings);
        QVERIFY(!context()->user());
        context()->loadSession();
        QVERIFY(context()->user());
        QCOMPARE(context()->user()->memberId(), memberId);
        QCOMPARE(context()->user()->nickname(), nickname);
        QCOMPARE(context()->user()->avatar(), data.value("login_avatar").toString());
        QCOMPARE(context()->accessToken(), token);
        // Loading must not rewrite the stored session into anything other than the original
        // object.
        QCOMPARE(QJsonDocument::fromJson(storedSession(m_ini).toUtf8()).object(), data);
    }

    void unusableStoredSession_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not json") << QVariant("{login_member_id: 1");
        QTest::newRow("array") << QVariant("[1,2]");
        QTest::newRow("empty object") << QVariant("{}");
        QTest::newRow("empty text") << QVariant("");
        QTest::newRow("absent") << QVariant();
    }

    void unusableStoredSession()
    {
        QFETCH(QVariant, stored);
        // A user and the token "old" are set while no settings are attached. loadSession then has
        // to discard an earlier user, not merely find none.
        LMRUser previous;
        previous.setMemberId("1");
        context()->setSettings(nullptr);
        context()->setUser(&previous, "old");

        // The settings object is deleted before the file is rewritten and opened again afterwards,
        // so the context reads the new content.
        delete m_settings;
        writeStoredSession(m_ini, stored);
        m_settings = openIni(m_ini, this);
        context()->setSettings(m_settings);
        context()->loadSession();

        QVERIFY(!context()->user());
        QVERIFY(context()->accessToken().isEmpty());
        QSettings reader(m_ini, QSettings::IniFormat);
        // A fresh reader checks the file itself: the bad session is gone and EditMode is still
        // "Live".
        QVERIFY(!reader.contains("LMRGeneral/UserSession"));
        QCOMPARE(reader.value("LMRGeneral/EditMode").toString(), QStringLiteral("Live"));
    }

    void clearForgetsAndRemoves()
    {
        context()->setUserInfo({{"login_member_id", 3}, {"accesstoken", "t"}});
        context()->clear();
        QVERIFY(!context()->user());
        QVERIFY(context()->accessToken().isEmpty());
        QVERIFY(storedSession(m_ini).isEmpty());
        QVERIFY(!QSettings(m_ini, QSettings::IniFormat).contains("LMRGeneral/UserSession"));
    }

    void setUserKeepsItsOwnCopy()
    {
        {
            LMRUser user;
            user.setMemberId("55");
            user.setNickname("N");
            // The user lives only in this block, so the check after it passes only if setUser kept
            // a copy.
            context()->setUser(&user, "tok");
        }
        QCOMPARE(context()->user()->memberId(), QStringLiteral("55"));
        // Handing the context its own record back must not lose it.
        context()->setUser(context()->user(), "tok2");
        QVERIFY(context()->user());
        QCOMPARE(context()->user()->memberId(), QStringLiteral("55"));
        QCOMPARE(context()->user()->nickname(), QStringLiteral("N"));
        QCOMPARE(context()->accessToken(), QStringLiteral("tok2"));
    }

    void signInWithoutSettingsFile()
    {
        // With no settings attached, sign-in still takes effect in memory and nothing reaches the
        // file.
        context()->setSettings(nullptr);
        context()->setUserInfo({{"login_member_id", 9}, {"accesstoken", "t"}});
        QCOMPARE(context()->user()->memberId(), QStringLiteral("9"));
        QVERIFY(storedSession(m_ini).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUserContext)
#include "tst_usercontext.moc"
