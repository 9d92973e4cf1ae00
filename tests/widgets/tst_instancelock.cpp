// The running-copy mark of the two programs: one holder at a time, released however the holder ends,
// not passed on to what the holder started, and a clear failure where it cannot be made.
#include "lmrinstancelock.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Exercises `LMRInstanceLock` both in this process and in the `LMR_LOCK_HOLDER` helper, all inside
// one private runtime folder.
class TestInstanceLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    // The helper holding `key`, once it has said so; its second line names its child, if any.
    bool startHolder(QProcess &holder, const QString &key, bool child, qint64 *childPid = nullptr)
    {
        QStringList args{key};
        if (child)
            args.append(QStringLiteral("--child"));
        holder.start(QStringLiteral(LMR_LOCK_HOLDER), args);
        if (!holder.waitForStarted(10000))
            return false;
        // Waits up to 10 s for each chunk until a whole line is there. An empty result means the
        // helper went quiet or ended.
        const auto line = [&holder] {
            while (!holder.canReadLine()) {
                if (!holder.waitForReadyRead(10000))
                    return QByteArray();
            }
            return holder.readLine().trimmed();
        };
        // The helper prints its result first. With --child, a second line "child <pid>" follows,
        // and `mid(6)` skips the six characters of "child ".
        if (line() != "Acquired")
            return false;
        if (child) {
            const QByteArray named = line();
            if (!named.startsWith("child "))
                return false;
            *childPid = named.mid(6).toLongLong();
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // A private runtime folder, shared with the helpers started here.
        QVERIFY(m_runtime.isValid());
        // Set before any lock is made, so `location()` and the helpers, which inherit the
        // environment, use this folder. The check confirms that `location()` follows it.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QVERIFY(
            LMRInstanceLock::location(QStringLiteral("k")).startsWith(m_runtime.path() + QLatin1Char('/')));
    }

    void oneHolderAtATime()
    {
        LMRInstanceLock first(QStringLiteral("one")), second(QStringLiteral("one")),
            other(QStringLiteral("two"));
        QCOMPARE(first.acquire(), LMRInstanceLock::Acquired);
        QCOMPARE(first.acquire(), LMRInstanceLock::Acquired); // asking again keeps it
        // Another object with the same key is refused while the first holds it. A different key is
        // independent.
        QCOMPARE(second.acquire(), LMRInstanceLock::AlreadyHeld);
        QVERIFY(!second.isHeld());
        QCOMPARE(other.acquire(), LMRInstanceLock::Acquired);
        first.release();
        QCOMPARE(second.acquire(), LMRInstanceLock::Acquired);
        {
            // `third` is refused because `other` still holds "two".
            LMRInstanceLock third(QStringLiteral("two"));
            QCOMPARE(third.acquire(), LMRInstanceLock::AlreadyHeld);
        }
    }

    void heldByAnotherProcess()
    {
        LMRInstanceLock mine(QStringLiteral("held"));
        QCOMPARE(mine.acquire(), LMRInstanceLock::Acquired);
        QProcess holder;
        holder.start(QStringLiteral(LMR_LOCK_HOLDER), {QStringLiteral("held")});
        // A refused helper exits at once, so waiting for it to finish and reading its single line
        // is enough.
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("AlreadyHeld"));
    }

    void releasedWhenTheHolderEnds_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("child");
        QTest::newRow("killed") << int(SIGKILL) << false;
        QTest::newRow("terminated") << int(SIGTERM) << false;
        // A helper the holder started (a muxer, a viewer) outlives it and must not keep the mark.
        QTest::newRow("killed, its child left running") << int(SIGKILL) << true;
    }

    void releasedWhenTheHolderEnds()
    {
        QFETCH(int, signal);
        QFETCH(bool, child);
        // The key includes the signal and the child flag, so each row uses its own mark.
        const QString key = QStringLiteral("ends%1%2").arg(signal).arg(child);
        QProcess holder;
        qint64 childPid = 0;
        QVERIFY(startHolder(holder, key, child, &childPid));
        LMRInstanceLock probe(key);
        QCOMPARE(probe.acquire(), LMRInstanceLock::AlreadyHeld);

        QCOMPARE(::kill(pid_t(holder.processId()), signal), 0);
        QVERIFY(holder.waitForFinished(10000));
        // Both signals end the helper abnormally, which `QProcess` reports as `CrashExit`.
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        // `childRuns` is read before the child is killed. In the row with a child, the probe must
        // acquire while that child still runs.
        const bool childRuns = child && ::kill(pid_t(childPid), 0) == 0;
        const LMRInstanceLock::Result after = probe.acquire();
        if (childPid > 0)
            ::kill(pid_t(childPid), SIGKILL);
        QCOMPARE(childRuns, child);
        QCOMPARE(after, LMRInstanceLock::Acquired);
    }

    void failsWhereTheMarkCannotBeMade_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a folder in its place") << "folder";
        // In the shared temporary folder another user may have put these first.
        QTest::newRow("a link in its place") << "link";
        QTest::newRow("another user's file") << "foreign";
    }

    void failsWhereTheMarkCannotBeMade()
    {
        QFETCH(QString, blocker);
        const QString key = QStringLiteral("blocked-") + blocker;
        const QString location = LMRInstanceLock::location(key);
        if (blocker == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(location));
        } else if (blocker == QLatin1String("link")) {
            const QString target = m_runtime.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
            // A symbolic link at the path, pointing to a real file. The test expects Failed rather
            // than a mark made through the link.
            QVERIFY(QFile::link(target, location));
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a file to another user needs root");
            QFile file(location);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QCOMPARE(::chown(QFile::encodeName(location).constData(), 65534, 65534), 0);
        }
        LMRInstanceLock lock(key);
        // Each blocker must give Failed, not AlreadyHeld, with an error naming the path.
        QCOMPARE(lock.acquire(), LMRInstanceLock::Failed);
        QVERIFY(!lock.isHeld());
        QVERIFY2(lock.errorString().contains(location), qPrintable(lock.errorString()));

        // Removing the blocker (a folder by `rmdir`, a file or link by `remove`) lets the same
        // object acquire, and clears its error string.
        QVERIFY(QDir().rmdir(location) || QFile::remove(location));
        QCOMPARE(lock.acquire(), LMRInstanceLock::Acquired);
        QVERIFY(lock.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
