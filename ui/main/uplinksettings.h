#pragma once

#include <QString>
#include <QVector>
#include <lmr/lmr.h>

class QSettings;

// One extra destination as the streamer gives it.
struct LMRDestinationEntry
{
    QString address; // "rtmp://..." or "rtmps://..."
    QString key;     // may be empty
    bool enabled = true;

    bool operator==(const LMRDestinationEntry &o) const
    {
        return address == o.address && key == o.key && enabled == o.enabled;
    }
};

// The uplink settings: adaptive bitrate (group "Uplink" of app.ini, on by default) and up to
// LMR_MAX_DESTINATIONS extra destinations. Their addresses and switches live in app.ini; their keys
// in "destination-keys.json" beside it, readable by the user only, and nowhere else.
class LMRUplinkSettings
{
public:
    static constexpr int MaxDestinations = LMR_MAX_DESTINATIONS;

    explicit LMRUplinkSettings(QSettings *appSettings);

    bool adaptiveBitrate() const;
    QVector<LMRDestinationEntry> destinations() const;
    // Checks the destinations against each other and the platform's address (server and key as one
    // address, empty when unknown), then stores everything. Returns the first problem as a message
    // for the streamer; then nothing was stored.
    QString store(bool adaptiveBitrate, const QVector<LMRDestinationEntry> &destinations,
                  const QString &platformAddress = QString()) const;
    // The first problem of a list, or an empty text.
    static QString problemOf(const QVector<LMRDestinationEntry> &destinations,
                             const QString &platformAddress);
    // The destinations as a stream to targetAddress takes them, in their places (the figures go by
    // them): a copy of the target itself (given while the platform's address was unknown) is
    // switched off.
    static QVector<LMRDestinationEntry> forStream(const QVector<LMRDestinationEntry> &destinations,
                                                  const QString &targetAddress);
    // Address and key as one address, its scheme and host in lower case, without a trailing "/".
    static QString fullAddress(const QString &address, const QString &key = QString());

    QString keyFilePath() const;

private:
    QStringList readKeys() const;
    bool writeKeys(const QStringList &keys) const;

    QSettings *m_settings;
};
