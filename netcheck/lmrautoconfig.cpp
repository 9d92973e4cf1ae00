/*
 * Turns a CDN speed test into an output setting. start or retry drives the checker. Its finished
 * or error signal reaches didFinishedTest or didErrorTest, and each of those ends in one
 * finishedTest report. On success, the best node average is mapped to HD or SD, translated, and
 * written to the settings before the report goes out.
 */
#include "lmrautoconfig.h"

#include "lmrservices.h"

#include <QCoreApplication>
#include <QSettings>

LMRAutoConfig::LMRAutoConfig(LMRAppContext *context, LMRApiService *api, LMRCDNChecker *checker,
                             QObject *parent)
    : QObject(parent), m_context(context), m_checker(checker ? checker : new LMRCDNChecker(api, this))
{
    // A checker passed in by the caller is reparented as well, so this object owns and deletes it
    // in both cases.
    m_checker->setParent(this);
    connect(m_checker, &LMRCDNChecker::speedTestProgress, this, &LMRAutoConfig::testProgressChanged);
    connect(m_checker, &LMRCDNChecker::finishedSpeedTest, this, &LMRAutoConfig::didFinishedTest);
    connect(m_checker, &LMRCDNChecker::errorSpeedTest, this, &LMRAutoConfig::didErrorTest);
}

qint32 LMRAutoConfig::bestSpeed(const QList<CDNNode> &nodes)
{
    qint32 best = 0;
    for (const CDNNode &node : nodes) {
        const qint32 average = node.averageSpeed();
        if (average > best)
            best = average;
    }
    return best;
}

const char *LMRAutoConfig::qualityForSpeed(qint32 bestSpeed)
{
    // Example: an average of exactly 0x100000 bytes per second gives SD; one byte per second more
    // gives HD.
    return bestSpeed <= HDThreshold ? QT_TRANSLATE_NOOP("AutoConfigDialog", "SD")
                                    : QT_TRANSLATE_NOOP("AutoConfigDialog", "HD");
}

QString LMRAutoConfig::qualityLabel(const char *word)
{
    return QCoreApplication::translate("AutoConfigDialog", word);
}

void LMRAutoConfig::start()
{
    m_cancelled = false;
    m_checker->startCheck();
}

void LMRAutoConfig::retry()
{
    m_cancelled = false;
    // Aborts any request in flight, then measures the kept node list again from the first node
    // without fetching it anew.
    m_checker->cancel();
    m_checker->setCurrentIndex(0);
    m_checker->resetResults();
    m_checker->runNextTest();
}

void LMRAutoConfig::cancel()
{
    m_cancelled = true;
    m_checker->cancel();
}

void LMRAutoConfig::didFinishedTest(bool succeed)
{
    // A run that was cancelled is reported as failed even when the checker finished it
    // successfully.
    if (!succeed || m_cancelled) {
        emit finishedTest(false, QString());
        return;
    }
    const QString label = qualityLabel(qualityForSpeed(bestSpeed(m_checker->nodes())));
    // Without a context or without settings, the label is still reported but not stored.
    if (QSettings *settings = m_context ? m_context->appSettings() : nullptr) {
        settings->setValue(QStringLiteral("Output/Quality"), label);
        settings->sync();
    }
    emit finishedTest(true, label);
}

void LMRAutoConfig::didErrorTest()
{
    // A failed list fetch or upload is reported the same way as a failed test, with an empty
    // label.
    emit finishedTest(false, QString());
}

void LMRAutoConfig::chooseOrientation(bool portrait)
{
    // Without a context, nothing is stored or applied.
    if (!m_context)
        return;
    if (QSettings *settings = m_context->appSettings()) {
        settings->setValue(QStringLiteral("Output/Orientation"), portrait);
        settings->setValue(QStringLiteral("Output/Aspect"), 0);
        settings->sync();
    }
    m_context->applyOutputSettings(false);
}
