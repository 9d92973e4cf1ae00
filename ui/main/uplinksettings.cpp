/*
 * Reads and stores the uplink settings. The adaptive-bitrate switch and each destination's address
 * and on/off switch go through the application's QSettings. The keys go in a JSON array in a
 * separate file beside the settings file, matched to destinations by position. store runs
 * problemOf first and writes nothing when it finds a problem; it writes the key file before the
 * settings. fullAddress gives addresses one comparable form: problemOf uses it to find duplicates
 * and forStream to switch off a copy of the stream's own target.
 */
#include "uplinksettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

namespace {

const char kGroup[] = "Uplink";
const char kAdaptive[] = "AdaptiveBitrate";
const char kDestinations[] = "Destinations";
const char kAddress[] = "Address";
const char kEnabled[] = "Enabled";
const char kKeyFile[] = "destination-keys.json";

QString translated(const char *text)
{
    return QCoreApplication::translate("LMRUplinkSettings", text);
}

bool rtmpAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "rtmp" || scheme == "rtmps") && !url.host().isEmpty() &&
           address.startsWith(scheme + "://", Qt::CaseInsensitive);
}

} // namespace

LMRUplinkSettings::LMRUplinkSettings(QSettings *appSettings) : m_settings(appSettings)
{
}

QString LMRUplinkSettings::keyFilePath() const
{
    // The key file lives in the settings file's folder, so both go wherever QSettings keeps its
    // file.
    return QFileInfo(m_settings->fileName()).absolutePath() + "/" + kKeyFile;
}

bool LMRUplinkSettings::adaptiveBitrate() const
{
    return m_settings->value(QString(kGroup) + "/" + kAdaptive, true).toBool();
}

QVector<LMRDestinationEntry> LMRUplinkSettings::destinations() const
{
    const QStringList keys = readKeys();
    QVector<LMRDestinationEntry> out;
    m_settings->beginGroup(kGroup);
    // A hand-edited file with more entries than MaxDestinations loses the extra ones.
    // keys.value(i) gives an empty key when the key file is missing, unreadable or shorter than
    // the array.
    const int count = qMin(m_settings->beginReadArray(kDestinations), int(MaxDestinations));
    for (int i = 0; i < count; ++i) {
        m_settings->setArrayIndex(i);
        LMRDestinationEntry d;
        d.address = m_settings->value(kAddress).toString();
        // An entry without a stored switch counts as on.
        d.enabled = m_settings->value(kEnabled, true).toBool();
        d.key = keys.value(i);
        out << d;
    }
    m_settings->endArray();
    m_settings->endGroup();
    return out;
}

QString LMRUplinkSettings::fullAddress(const QString &address, const QString &key)
{
    QString a = address.trimmed();
    while (a.endsWith('/'))
        a.chop(1);
    // Scheme and host are case-blind; the path and the key are not.
    const int hostEnd = a.indexOf('/', a.indexOf("://") + 3);
    a = hostEnd < 0 ? a.toLower() : a.left(hostEnd).toLower() + a.mid(hostEnd);
    return key.trimmed().isEmpty() ? a : a + "/" + key.trimmed();
}

QString LMRUplinkSettings::problemOf(const QVector<LMRDestinationEntry> &destinations,
                                     const QString &platformAddress)
{
    if (destinations.size() > MaxDestinations)
        return translated(
                   QT_TRANSLATE_NOOP("LMRUplinkSettings", "At most %1 extra destinations can be added."))
            .arg(int(MaxDestinations));
    // An unknown platform address stays empty, and no destination that passed the rtmp check can
    // equal an empty text.
    const QString platform = platformAddress.isEmpty() ? QString() : fullAddress(platformAddress);
    for (int i = 0; i < destinations.size(); ++i) {
        const LMRDestinationEntry &d = destinations[i];
        if (!rtmpAddress(d.address.trimmed()))
            return translated(
                       QT_TRANSLATE_NOOP("LMRUplinkSettings",
                                         "Destination %1: the address must start with rtmp:// or rtmps://."))
                .arg(i + 1);
        // A round trip through Latin-1 that changes the text means some character is above 0xff.
        // The byte limits are the engine's.
        if (d.address.toLatin1().size() > LMR_MAX_STREAM_SERVER_BYTES ||
            d.key.toLatin1().size() > LMR_MAX_STREAM_KEY_BYTES ||
            QString::fromLatin1(d.address.toLatin1()) != d.address ||
            QString::fromLatin1(d.key.toLatin1()) != d.key)
            return translated(
                       QT_TRANSLATE_NOOP(
                           "LMRUplinkSettings",
                           "Destination %1: the address or the key is too long or has characters a server "
                           "cannot take."))
                .arg(i + 1);
        const QString full = fullAddress(d.address, d.key);
        if (full == platform)
            return translated(
                       QT_TRANSLATE_NOOP(
                           "LMRUplinkSettings",
                           "Destination %1 is the platform's own address: the broadcast goes there already."))
                .arg(i + 1);
        // Each entry is compared only with earlier ones, so the first duplicate pair is reported
        // with both places, e.g. "Destination 3 is the same as destination 1".
        for (int j = 0; j < i; ++j)
            if (fullAddress(destinations[j].address, destinations[j].key) == full)
                return translated(QT_TRANSLATE_NOOP("LMRUplinkSettings",
                                                    "Destination %1 is the same as destination %2."))
                    .arg(i + 1)
                    .arg(j + 1);
    }
    return QString();
}

QString LMRUplinkSettings::store(bool adaptiveBitrate, const QVector<LMRDestinationEntry> &destinations,
                                 const QString &platformAddress) const
{
    const QString problem = problemOf(destinations, platformAddress);
    if (!problem.isEmpty())
        return problem;
    QStringList keys;
    for (const LMRDestinationEntry &d : destinations)
        keys << d.key.trimmed();
    // The keys are written first, so a failed key file leaves the settings file exactly as it was.
    if (!writeKeys(keys))
        return translated(
                   QT_TRANSLATE_NOOP("LMRUplinkSettings", "The destinations' keys could not be saved in %1."))
            .arg(keyFilePath());
    m_settings->beginGroup(kGroup);
    m_settings->setValue(kAdaptive, adaptiveBitrate);
    // Removing the old array first keeps a shorter list from leaving stale entries behind it.
    m_settings->remove(kDestinations);
    m_settings->beginWriteArray(kDestinations, destinations.size());
    for (int i = 0; i < destinations.size(); ++i) {
        m_settings->setArrayIndex(i);
        m_settings->setValue(kAddress, destinations[i].address.trimmed());
        m_settings->setValue(kEnabled, destinations[i].enabled);
    }
    m_settings->endArray();
    m_settings->endGroup();
    // sync writes the settings to disk now, not at some later point.
    m_settings->sync();
    return QString();
}

QVector<LMRDestinationEntry> LMRUplinkSettings::forStream(const QVector<LMRDestinationEntry> &destinations,
                                                          const QString &targetAddress)
{
    const QString target = fullAddress(targetAddress);
    QVector<LMRDestinationEntry> out;
    // Each entry is copied, so trimming and switching off never touch the caller's list.
    for (LMRDestinationEntry d : destinations) {
        // Only a hand-edited file gets here with a bad address; the engine would refuse the list.
        if (!rtmpAddress(d.address.trimmed()) || out.size() >= MaxDestinations)
            continue;
        d.address = d.address.trimmed();
        d.key = d.key.trimmed();
        // A destination whose full address equals the target stays in the list but is switched
        // off.
        d.enabled = d.enabled && fullAddress(d.address, d.key) != target;
        out << d;
    }
    return out;
}

QStringList LMRUplinkSettings::readKeys() const
{
    QFile file(keyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList keys;
    // Reads at most 64 KiB. Malformed JSON or a non-array gives no keys, and a non-string element
    // gives an empty key.
    for (const QJsonValue &v : QJsonDocument::fromJson(file.read(64 * 1024)).array())
        keys << v.toString();
    return keys;
}

bool LMRUplinkSettings::writeKeys(const QStringList &keys) const
{
    // QSaveFile writes to a temporary file and replaces the key file only on commit, so a failure
    // keeps the old keys.
    QSaveFile file(keyFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner only before a byte is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
    // The permissions are set again on the final path once commit has put the new file there.
    return file.commit() &&
           QFile::setPermissions(keyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
