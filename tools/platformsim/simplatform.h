/*
 * Declares the simulated platform's data model and its single request entry point. handle takes
 * each parsed HTTP request and passes it to route, which splits it between the API operations, the
 * test controls and the pages or files. API requests are first read by readSignedForm into a
 * SimSignCheck. routeApi then dispatches through an ApiRoute, which names the handler member,
 * whether an access token is needed, which signed parameters must be present and whether the body
 * is multipart. The api* handlers return a JSON object and read and change the shared accounts and
 * broadcasts maps, while the public setters let tests adjust the same state between requests.
 */
#pragma once

#include "lmrplatformsimulator.h"
#include "simhttpmessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRecursiveMutex>
#include <functional>

struct SimAccount
{
    QString memberId;
    QString nickname;
    QString token;
    bool mayBroadcast = true; // QR and external sign-in answer 505 otherwise
    bool verified = true;     // creating a broadcast answers 505 otherwise
    int singlePay = 1, coursePay = 1, secret = 1;
    int sentGold = 0, receivedGold = 0, following = 0, fans = 0;
};

struct SimBroadcast
{
    QString scid;
    QString memberId;
    QString title;
    QString cover;
    QString category;
    QString streamKey;
    QJsonObject params; // signed parameters of the request that created or started it
    int status = 10;    // 0 scheduled, 10 living, 11 finished, negative: gone
    bool scheduled = false;
    qint64 scheduledStart = 0;
    int subscribeNum = 0;
    qint64 started = 0; // seconds since 1970, 0 while not started
    qint64 finished = 0;
    bool shared = false;
    QJsonArray heartbeats;
    QJsonObject result;
};

struct SimForcedAnswer
{
    enum Kind { Result, HttpStatus, RawBody } kind = Result;
    int result = 1;
    QString msg;
    // Starts as Undefined rather than null, so a forced answer without a payload can be told apart
    // from one whose payload is JSON null.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    int httpStatus = 200;
    QByteArray body;
};

// State and request handling of the simulated platform. Thread-safe: every public method locks.
class SimPlatform
{
public:
    SimPlatform(const LMRPlatformSimulator::Options &options, const QString &dataDir);

    void setPort(quint16 port);
    bool prepareFiles(); // builds the theme packages into the data folder

    SimHttpResponse handle(const SimHttpRequest &request);
    std::function<void(const QString &path)> onHandled; // called after each answer, unlocked
    // The server's pause, for the "/__sim/pause" and "/__sim/resume" controls.
    std::function<void(bool paused)> onPause;
    std::function<bool()> isPaused;

    void reset();
    void force(const QString &path, const SimForcedAnswer &answer);
    void forceLiveStatus(int status, const QString &scid);
    void setBroadcastStatus(const QString &scid, int status);
    void setQrPollsBeforeConfirm(int polls);
    void setLoginAccount(const QString &memberId);
    void confirmQrCode(const QString &code, const QString &memberId);
    void setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode mode);
    QString issueThirdLoginCode(const QString &memberId);
    QString addLivingBroadcast(const QString &memberId);
    QString addScheduledBroadcast(const QString &memberId, qint64 startTime, const QString &title);
    void setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout layout);
    void setVersionInfo(const QString &version, int forceUpgrade, const QString &url,
                        const QString &description);
    void setUploadTestDelay(int ms);
    void setUploadTestRate(qint64 bytesPerSecond);
    void setResultFigures(const QJsonObject &figures);
    QJsonObject broadcast(const QString &scid) const;
    QByteArray uploadedFile(const QString &url) const;
    QString accessToken(const QString &memberId) const;
    QList<LMRSimRequest> requests(const QString &path = QString()) const;
    void clearRequests();

    // Limits on the recorded requests: 2000 entries, and a body-byte total that is tracked in
    // m_keptBodyBytes.
    static constexpr int maxKeptRequests = 2000;
    static constexpr qint64 maxKeptBodyBytes = 48 * 1024 * 1024;

private:
    // Bundles one API request with its record and the account resolved for it. The two references
    // bind to objects owned by the caller, so an ApiCall must not be kept past the request it was
    // made for. param and has look only at the signed parameters stored in the record, and param
    // gives an empty string for an absent key.
    struct ApiCall
    {
        const SimHttpRequest &request;
        LMRSimRequest &record;
        const SimAccount *account = nullptr;
        QString param(const QString &key) const { return record.signedParams.value(key); }
        bool has(const QString &key) const { return record.signedParams.contains(key); }
    };
    using ApiHandler = QJsonObject (SimPlatform::*)(ApiCall &);
    struct ApiRoute
    {
        // Pointer to one of the api* member functions, invoked on this instance with the call.
        ApiHandler handler;
        bool needsToken;
        QStringList required;
        bool multipart;
    };

    SimHttpResponse route(const SimHttpRequest &request, LMRSimRequest &record);
    SimHttpResponse routeApi(const SimHttpRequest &request, LMRSimRequest &record, const SimSignCheck &check);
    SimHttpResponse routeControl(const SimHttpRequest &request);
    SimHttpResponse routePage(const SimHttpRequest &request);
    SimSignCheck readSignedForm(const SimHttpRequest &request, LMRSimRequest &record);
    void resetLocked();
    QString base() const;
    QString newScid();
    QString addBroadcastLocked(const QString &memberId, int status);
    const SimAccount *accountByToken(const QString &token) const;
    const SimBroadcast *livingBroadcastOf(const QString &memberId) const;
    QJsonObject userData(const SimAccount &account) const;
    QJsonObject liveData(const SimBroadcast &broadcast) const;
    QJsonObject resultFigures(SimBroadcast &broadcast);
    QJsonObject liveConfig() const;
    QString rtmpUrl(const SimBroadcast &broadcast) const;

    // API operations.
    QJsonObject apiCheckQrLogin(ApiCall &call);
    QJsonObject apiThirdLogin(ApiCall &call);
    QJsonObject apiLiveConfig(ApiCall &call);
    QJsonObject apiMemberInfo(ApiCall &call);
    QJsonObject apiUploadImage(ApiCall &call);
    QJsonObject apiCreateLive(ApiCall &call);
    QJsonObject apiFinishLive(ApiCall &call);
    QJsonObject apiPrevueStart(ApiCall &call);
    QJsonObject apiShare(ApiCall &call);
    QJsonObject apiPermission(ApiCall &call);
    QJsonObject apiLiveStatus(ApiCall &call);
    QJsonObject apiHeartbeat(ApiCall &call);
    QJsonObject apiLatestPrevue(ApiCall &call);
    QJsonObject apiRankTopics(ApiCall &call);
    QJsonObject apiSearchTopics(ApiCall &call);
    QJsonObject apiCourseAdminUrl(ApiCall &call);
    QJsonObject apiPeriodList(ApiCall &call);
    QJsonObject apiPeriodStatus(ApiCall &call);
    QJsonObject apiGames(ApiCall &call);
    QJsonObject apiTemplateList(ApiCall &call);
    QJsonObject apiCheckVersion(ApiCall &call);

    // Pages and files.
    SimHttpResponse pageMessage(const SimHttpRequest &request);
    SimHttpResponse pageThirdLogin(const SimHttpRequest &request);
    SimHttpResponse pageLive(const QString &scid);
    SimHttpResponse cdnNodes(const SimHttpRequest &request);
    SimHttpResponse staticPicture(const QString &path);

    QJsonArray topics() const;
    QJsonArray courses() const;
    QJsonArray games() const;

    // Recursive: control requests arrive while a request holds the lock and reuse the public setters.
    mutable QRecursiveMutex m_mutex;
    const LMRPlatformSimulator::Options m_options;
    const QString m_dataDir;
    // 0 until setPort is called.
    quint16 m_port = 0;

    // Settings that tests change.
    int m_qrPolls = 2;
    QString m_loginAccount;
    LMRPlatformSimulator::ThirdLoginMode m_thirdLoginMode = LMRPlatformSimulator::ThirdLoginMode::Page;
    LMRPlatformSimulator::LiveConfigLayout m_layout = LMRPlatformSimulator::LiveConfigLayout::PerLevel;
    QJsonObject m_version;
    int m_uploadDelay = 0;
    qint64 m_uploadRate = 0; // bytes per second; 0: as fast as the connection goes
    QJsonObject m_resultFigures;

    // State.
    QMap<QString, SimAccount> m_accounts;
    QMap<QString, SimBroadcast> m_broadcasts;
    // Starting value of the counter that newScid draws from.
    int m_nextScid = 20001;
    // Per QR code, how many polls have been seen so far, to be weighed against m_qrPolls.
    QMap<QString, int> m_qrPollCounts;
    QMap<QString, QString> m_qrConfirmed; // code -> member id
    QMap<QString, QString> m_thirdCodes;  // one-time external sign-in codes -> member id
    int m_nextThirdCode = 1;
    // Forced answers keyed by request path; the value is a list, so several can wait for the same
    // path.
    QMap<QString, QList<SimForcedAnswer>> m_forced;
    // Filled by forceLiveStatus; each entry pairs a broadcast id with the status to report for it.
    QList<QPair<QString, int>> m_forcedLiveStatus;
    int m_nextUpload = 1;
    QList<LMRSimRequest> m_requests;
    // Running total of the body bytes held in m_requests, checked against maxKeptBodyBytes of 48 ×
    // 1024 × 1024 = 50,331,648 bytes.
    qint64 m_keptBodyBytes = 0;
};
