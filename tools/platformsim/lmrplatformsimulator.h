#pragma once

#include "simsignedform.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrlQuery>
#include <atomic>
#include <memory>

// One request as the simulated platform saw and answered it.
struct LMRSimRequest
{
    QByteArray method;
    QString path; // URL path without query
    QByteArray rawQuery;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray contentType;

    // Reading as a signed form (also filled for multipart uploads, from the text parts).
    bool signedForm = false; // the body carried "time" … "sign"
    bool signatureValid = false;
    QString time;
    QString sign;
    SimFieldList fields;                 // decoded, before "sign", in body order
    QMap<QString, QString> signedParams; // decoded; "sdkid" only when signed
    bool sdkidSigned = false;
    QString sdkid;
    SimFieldList rawFields; // after "sign", as written
    QList<SimMultipartPart> parts;

    // The answer.
    int httpStatus = 0;
    int result = 0; // envelope "result" (0 when the answer was no envelope)
    QByteArray replyBody;

    QString rawField(const QString &key) const;
    QJsonObject replyObject() const;
};

class SimPlatform;
class SimHttpServer;
class QThread;

// The platform's side of every operation the client uses, as a local HTTP server on 127.0.0.1.
// The server runs on its own thread; all methods are thread-safe.
class LMRPlatformSimulator : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        quint16 port = 0; // 0: any free port
        QString rtmpBase = QStringLiteral("rtmp://127.0.0.1:1935/live");
        int qrPollsBeforeConfirm = 2; // < 0: codes are confirmed only through confirmQrCode
        QString dataDir;              // empty: a private temporary folder
    };

    enum class ThirdLoginMode { Page, AutoCode, AutoError };
    enum class LiveConfigLayout { PerLevel, Profile, Empty };

    static const QString appId;  // "58261"
    static const QString secret; // shared signing secret

    explicit LMRPlatformSimulator(QObject *parent = nullptr);
    explicit LMRPlatformSimulator(const Options &options, QObject *parent = nullptr);
    ~LMRPlatformSimulator() override;

    bool start();
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString dataDir() const;

    // Forced answers: each applies to the next request of that path (URL path without query),
    // several calls queue up in order.
    void forceResult(const QString &path, int result, const QString &msg = QString(),
                     const QJsonValue &data = QJsonValue(QJsonValue::Undefined));
    void forceHttpStatus(const QString &path, int httpStatus);
    void forceRawBody(const QString &path, const QByteArray &body);
    void forceLiveStatus(int status, const QString &scid = QString()); // next get_live_status answer
    void setBroadcastStatus(const QString &scid, int status);          // lasting

    // Sign-in.
    void setQrPollsBeforeConfirm(int polls);
    void setLoginAccount(const QString &memberId); // the account that confirms QR codes
    void confirmQrCode(const QString &code, const QString &memberId = QString());
    void setThirdLoginMode(ThirdLoginMode mode);
    QString issueThirdLoginCode(const QString &memberId);

    // Data.
    QString addLivingBroadcast(const QString &memberId);
    QString addScheduledBroadcast(const QString &memberId, qint64 startTime,
                                  const QString &title = QStringLiteral("Scheduled demo"));
    void setLiveConfigLayout(LiveConfigLayout layout);
    void setVersionInfo(const QString &version, int forceUpgrade = 0, const QString &url = QString(),
                        const QString &description = QString());
    void setUploadTestDelay(int ms);
    // The CDN upload test behaves like a link of this many bytes per second (0: unthrottled).
    void setUploadTestRate(qint64 bytesPerSecond);
    void setResultFigures(const QJsonObject &figures);
    QJsonObject broadcast(const QString &scid) const;
    QByteArray uploadedFile(const QString &url) const;
    QString accessToken(const QString &memberId) const;

    // Requests received (control requests under "/__sim/" are not kept).
    QList<LMRSimRequest> requests() const;
    QList<LMRSimRequest> requests(const QString &path) const;
    LMRSimRequest lastRequest(const QString &path) const;
    void clearRequests();

    void reset(); // start state again; the server keeps running on its port

    // A stalled platform: connections are accepted and requests read, but nothing is answered until
    // resumed; then the held requests are handled (their clients may have given up). Control requests
    // under "/__sim/" are still served, so that a demo can resume.
    void setPaused(bool paused);
    bool isPaused() const;
    int heldRequests() const;                      // requests waiting for the resume
    int answersPending(const QString &path) const; // requests read, answer not out yet (held or delayed)
    // Pauses as soon as the next request of `path` has been handled: its answer still goes out, the
    // requests after it are held (a platform that stalls right after answering a status poll).
    void pauseAfterNext(const QString &path);

signals:
    // Emitted on the simulator object's thread after each answered request.
    void requestHandled(const QString &path);

private:
    Options m_options;
    std::unique_ptr<SimPlatform> m_platform;
    QThread *m_thread = nullptr;
    SimHttpServer *m_server = nullptr;
    std::atomic<bool> m_paused{false};
    mutable QMutex m_pauseMutex;
    QString m_pauseAfterPath;
};
