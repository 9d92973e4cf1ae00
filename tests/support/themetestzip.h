/*
 * Writes zip files through QuaZip from a list of named entries, each with a Unix mode and
 * optionally a forged unpacked size. It also supplies the entries of a small theme package whose
 * description is a minimal JSON text.
 */
#pragma once

// Zip packages made for the tests, hostile ones included.
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

struct ZipEntry
{
    QString name;
    QByteArray data;
    // Octal rw-r--r-- regular file; writeZip shifts it into the top 16 bits of the external
    // attributes, where Unix zip tools read the mode.
    quint32 unixMode = 0100644;
    // When not negative, the entry is stored raw and its header claims this unpacked size.
    qint64 declaredSize = -1;
};

Q_DECLARE_METATYPE(ZipEntry)

inline bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        info.externalAttr = entry.unixMode << 16;
        QuaZipFile file(&zip);
        bool opened;
        // This is a raw, stored write: the bytes go in unchanged, their CRC is computed here, and
        // the header claims declaredSize, which may differ from data.size().
        if (entry.declaredSize >= 0) {
            info.uncompressedSize = ulong(entry.declaredSize);
            const quint32 crc = quint32(
                crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
            opened = file.open(QIODevice::WriteOnly, info, nullptr, crc, 0, 0, true);
        } else {
            opened = file.open(QIODevice::WriteOnly, info);
        }
        // A failed open, a short write or a close error returns false at once, without finishing
        // the archive.
        if (!opened || file.write(entry.data) != entry.data.size())
            return false;
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

inline QByteArray minimalDescription(const QString &name = QStringLiteral("Demo"))
{
    // The name is inserted as raw UTF-8 between the quotes; the description has no sources.
    return QByteArray("{\"name\": \"") + name.toUtf8() + "\", \"resolution\": \"1280*720\", \"sources\": []}";
}

// A package that unpacks fine: description, thumbnail and one picture.
inline QList<ZipEntry> goodPackage(const QString &name = QStringLiteral("Demo"))
{
    return {{QStringLiteral("theme.lthm"), minimalDescription(name)},
            {QStringLiteral("thumb.jpg"), QByteArray("jpeg")},
            {QStringLiteral("logo.png"), QByteArray("png")}};
}
