#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

using SimFieldList = QList<QPair<QString, QString>>;

// The platform's reading of a signed form: which fields were signed, whether the signature holds.
struct SimSignCheck
{
    bool valid = false;
    int errorCode = 0; // envelope result for a refused request
    QString error;

    QString time;
    QString sign;
    SimFieldList fields;                 // decoded fields before "sign", in body order ("time" first)
    QMap<QString, QString> signedParams; // decoded; "sdkid" only when it was signed
    bool sdkidSigned = false;
    QString sdkid;
    SimFieldList rawFields; // fields after "sign", exactly as written
};

struct SimMultipartPart
{
    QString name;
    QString fileName;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

namespace SimSigning {
constexpr int resultBadRequest = 400;
constexpr int resultBadSdkid = 401;
constexpr int resultBadSign = 403;
constexpr int resultBadToken = 406;

// Form value decoding as a form server does it: "%XX" and "+" for a blank, then UTF-8.
QString decodeValue(const QByteArray &encoded);

// Splits "k=v&k=v" (empty pieces skipped); values stay encoded.
QList<QPair<QByteArray, QByteArray>> splitForm(const QByteArray &body);

// md5 hex of "k=v&…&secret&time" over the parameters in ascending key order (values raw);
// "secret&time" when there are none.
QString signature(const QMap<QString, QString> &params, const QString &time, const QString &secret);

// Checks a signed form body: "time" first, the parameters, "sign", then unsigned trailing fields.
SimSignCheck checkForm(const QByteArray &body, const QString &appId, const QString &secret);
// The same for fields already split (multipart text parts), values still form-encoded.
SimSignCheck checkFields(const QList<QPair<QByteArray, QByteArray>> &fields, const QString &appId,
                         const QString &secret);

// Signature of a page address: md5 hex of "memberid=…&scid=…&token=…&secret&time".
QString pageSignature(const QString &memberId, const QString &scid, const QString &token, const QString &time,
                      const QString &secret);

// Splits a multipart/form-data body. Returns false when the boundary is missing or the body is malformed.
bool parseMultipart(const QByteArray &contentType, const QByteArray &body, QList<SimMultipartPart> &parts);
} // namespace SimSigning
