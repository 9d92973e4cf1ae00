#pragma once

#include <QMap>
#include <QString>
#include <functional>

class QObject;
struct QMetaObject;

// Callback map: event name -> name of an invokable method of the receiver.
//   "onApiFinishApi"        (int result, QJsonObject *resObject)   signed operation answered
//   "onApiFinish"           (const QByteArray &data)               raw request answered
//   "onApiError"            ()                                     transport / HTTP failure
//   "onApiUploadProgress"   (qint64 bytesSent, qint64 bytesTotal)
//   "onApiDownloadProgress" (qint64 bytesReceived, qint64 bytesTotal)
using LMRApiCallbacks = QMap<QString, QString>;

// Replies reach their receiver by slot name. A name the receiver does not have is a programming
// error that would otherwise lose the reply without a trace, so it is reported loudly: a warning in
// the program, a failure in tests (which install a handler).
namespace LMRApiRoute {

// The usual pair: the answer to "onApiFinishApi", transport failures to "onApiError" (when given).
// Both names are checked on `receiver` at once.
LMRApiCallbacks replies(const QObject *receiver, const char *finished, const char *error = nullptr);

// The same for unsigned requests: the raw body to "onApiFinish", failures to "onApiError", upload
// progress to "onApiUploadProgress" (each when given).
LMRApiCallbacks rawReplies(const QObject *receiver, const char *finished, const char *error = nullptr,
                           const char *uploadProgress = nullptr);

// True when `meta` has a method of that name that the client can invoke.
bool resolves(const QMetaObject *meta, const QString &slotName);

// Checks every name in `callbacks` against `receiver`; reports each that does not resolve.
bool check(const QObject *receiver, const LMRApiCallbacks &callbacks);

// Called with a description of every unresolved name after the warning; tests make it a failure.
using UnresolvedHandler = std::function<void(const QString &description)>;
void setUnresolvedHandler(UnresolvedHandler handler);

} // namespace LMRApiRoute
