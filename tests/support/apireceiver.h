/*
 * Records how the API client reported a call back into a test. callbacks() pairs the client's
 * callback names with this receiver's slot names. Each slot counts its call and keeps what it got
 * in an ApiLog that the test owns, so a test can delete the receiver in the middle of a request
 * and still check afterwards whether anything was delivered. setModal(true) makes the error slot
 * keep events flowing for 200 ms, as a modal alert would.
 */
#pragma once

#include "lmrapiservice.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTest>

// What reached a receiver; kept outside it so that it can be read after the receiver is gone.
struct ApiLog
{
    int finishCalls = 0;
    int errorCalls = 0;
    int rawCalls = 0;
    int result = 0;
    QJsonObject object;
    QByteArray raw;
    QList<QPair<qint64, qint64>> uploads;

    // Any finish, error or raw call counts as delivered; upload progress alone does not.
    bool delivered() const { return finishCalls + errorCalls + rawCalls > 0; }
};

class ApiReceiver : public QObject
{
    Q_OBJECT

public:
    explicit ApiReceiver(ApiLog *log, QObject *parent = nullptr) : QObject(parent), m_log(log) {}

    void setModal(bool modal) { m_modal = modal; }

    static LMRApiCallbacks callbacks()
    {
        return {{QStringLiteral("onApiFinishApi"), QStringLiteral("didFinish")},
                {QStringLiteral("onApiFinish"), QStringLiteral("didReceiveRaw")},
                {QStringLiteral("onApiError"), QStringLiteral("errorRequest")},
                {QStringLiteral("onApiUploadProgress"), QStringLiteral("didUpload")}};
    }

public Q_SLOTS:
    void didFinish(int result, QJsonObject *object)
    {
        ++m_log->finishCalls;
        m_log->result = result;
        m_log->object = object ? *object : QJsonObject();
    }
    void errorRequest()
    {
        ++m_log->errorCalls;
        if (m_modal)
            QTest::qWait(200); // like an alert's exec(): events keep flowing inside the slot
    }
    void didReceiveRaw(const QByteArray &data)
    {
        ++m_log->rawCalls;
        m_log->raw = data;
    }
    void didUpload(qint64 sent, qint64 total) { m_log->uploads.append({sent, total}); }

private:
    ApiLog *m_log;
    bool m_modal = false;
};
