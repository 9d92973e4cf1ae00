#pragma once

#include "lmrcdnchecker.h"

#include <QObject>
#include <QString>

class LMRAppContext;
class LMRApiService;

// The work behind the auto configuration dialog: runs the CDN speed test, turns the best node's
// average speed into an output quality, stores it, and stores and applies the orientation the user
// picks afterwards. Nothing is written when the test fails or was cancelled.
class LMRAutoConfig : public QObject
{
    Q_OBJECT

public:
    // Averages at most this many bytes per second give SD.
    static constexpr qint32 HDThreshold = 0x100000;

    // context: settings and output. api: the platform client a new checker uses. checker: taken over
    // (null: a new one).
    LMRAutoConfig(LMRAppContext *context, LMRApiService *api, LMRCDNChecker *checker = nullptr,
                  QObject *parent = nullptr);

    LMRCDNChecker *checker() const { return m_checker; }
    bool isCancelled() const { return m_cancelled; }

    // Largest node average, in list order; 0 without nodes.
    static qint32 bestSpeed(const QList<CDNNode> &nodes);
    // "HD" or "SD" (untranslated source words).
    static const char *qualityForSpeed(qint32 bestSpeed);
    // The stored label: the word as the auto configuration dialog translates it.
    static QString qualityLabel(const char *word);

    void start();
    // Runs the test again over the list fetched at the start.
    void retry();
    // Stops the test; a run that ends now is reported as failed.
    void cancel();
    // Stores the orientation (shape 16:9 or portrait) and applies the output settings.
    void chooseOrientation(bool portrait);

signals:
    void testProgressChanged(int percent);
    // succeeded: the quality label that was stored; failed: nothing was stored.
    void finishedTest(bool succeeded, const QString &qualityLabel);

private slots:
    void didFinishedTest(bool succeed);
    void didErrorTest();

private:
    LMRAppContext *m_context;
    LMRCDNChecker *m_checker;
    bool m_cancelled = false;
};
