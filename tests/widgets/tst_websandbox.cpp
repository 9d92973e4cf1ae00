// When the web pages' sandbox cannot run, the program names the cause and the way to run it; when it
// can (or the user turned it off) it says nothing.
#include "lmrwebsandbox.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TestWebSandbox : public QObject
{
    Q_OBJECT

private:
    // Values the two variables had before each test function, kept so cleanup can put them back.
    QByteArray m_disable;
    QByteArray m_flags;

private slots:
    // Runs before every test function: each starts with neither variable set, so a row sees only
    // what it sets itself.
    void init()
    {
        m_disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        m_flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    }

    // qgetenv gives a null array for an unset variable, so such a value is unset again rather than
    // set to an empty string.
    void cleanup()
    {
        for (const auto &[name, value] : {std::make_pair("QTWEBENGINE_DISABLE_SANDBOX", m_disable),
                                          std::make_pair("QTWEBENGINE_CHROMIUM_FLAGS", m_flags)}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // The rows fix the precedence: a user switch-off hides every problem, and root is named even
    // when user namespaces are missing as well.
    void problem_data()
    {
        QTest::addColumn<bool>("disabledByUser");
        QTest::addColumn<bool>("runsAsRoot");
        QTest::addColumn<bool>("userNamespaces");
        // The cause the text must name; empty: no problem to report.
        QTest::addColumn<QString>("cause");

        QTest::newRow("normal user with namespaces") << false << false << true << QString();
        QTest::newRow("root") << false << true << true << QStringLiteral("root");
        QTest::newRow("root without namespaces") << false << true << false << QStringLiteral("root");
        QTest::newRow("no user namespaces") << false << false << false << QStringLiteral("user namespaces");
        QTest::newRow("turned off, as root") << true << true << true << QString();
        QTest::newRow("turned off, no namespaces") << true << false << false << QString();
    }

    void problem()
    {
        QFETCH(bool, disabledByUser);
        QFETCH(bool, runsAsRoot);
        QFETCH(bool, userNamespaces);
        QFETCH(QString, cause);

        // Braced initialisation fills the conditions in declaration order, so the three values
        // must follow the order of its fields.
        const QString text = LMRWebSandbox::problem({disabledByUser, runsAsRoot, userNamespaces});
        if (cause.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
            return;
        }
        QVERIFY2(text.contains(cause), qPrintable(text));
        // Every report names the way to run anyway.
        QVERIFY2(text.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")), qPrintable(text));
    }

    // A null column leaves that variable unset, as init left it.
    void turnedOffByTheUser_data()
    {
        QTest::addColumn<QByteArray>("disable");
        QTest::addColumn<QByteArray>("chromiumFlags");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("disabled");

        const QStringList program{QStringLiteral("LumoraAssistant")};
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << program << false;
        QTest::newRow("environment") << QByteArray("1") << QByteArray() << program << true;
        // The no-sandbox switch counts as one word among other flags; a flag list without it does
        // not.
        QTest::newRow("Chromium flag among others")
            << QByteArray() << QByteArray("--disable-gpu --no-sandbox") << program << true;
        QTest::newRow("other Chromium flags")
            << QByteArray() << QByteArray("--disable-gpu") << program << false;
        QTest::newRow("program argument")
            << QByteArray() << QByteArray() << QStringList{program.first(), QStringLiteral("--no-sandbox")}
            << true;
    }

    void turnedOffByTheUser()
    {
        QFETCH(QByteArray, disable);
        QFETCH(QByteArray, chromiumFlags);
        QFETCH(QStringList, arguments);
        QFETCH(bool, disabled);

        if (!disable.isNull())
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", disable);
        if (!chromiumFlags.isNull())
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags);
        const LMRWebSandbox::Conditions c = LMRWebSandbox::current(arguments);
        QCOMPARE(c.disabledByUser, disabled);
        // Whatever else holds, a sandbox the user turned off must produce no report.
        if (disabled)
            QVERIFY(LMRWebSandbox::problem(c).isEmpty());
    }

    // The probe agrees with util-linux's unshare, run as this same user.
    void namespaceProbeMatchesTheSystem()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("util-linux's unshare is not installed");
        // QProcess::execute returns -2 when the program cannot start and -1 when it crashes,
        // otherwise its exit code; exit code 0 means a new user namespace could be created.
        const int rc = QProcess::execute(unshare, {QStringLiteral("--user"), QStringLiteral("true")});
        QVERIFY(rc >= 0);
        QCOMPARE(LMRWebSandbox::userNamespacesAvailable(), rc == 0);
    }
};

// No GUI is needed, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestWebSandbox)
#include "tst_websandbox.moc"
