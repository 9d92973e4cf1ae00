#pragma once

#include <QString>
#include <QtGlobal>

// Theme packages (zip) taken apart and put together. A package comes from the network, so it is
// checked before anything is written: size and entry count (zip bombs), entry names (nothing may
// land outside the theme's own folder) and the description file.
namespace LMRThemePackage {

struct Limits
{
    qint64 maxPackageBytes = 64 * 1024 * 1024;
    int maxEntries = 256;
    qint64 maxEntryBytes = 32 * 1024 * 1024;  // unpacked size of one entry
    qint64 maxTotalBytes = 128 * 1024 * 1024; // unpacked size of all entries
};

// Whether a zip entry name stays inside the folder it is unpacked into: relative, no "..", no
// drive letter, no backslash tricks, no control characters.
bool isSafeEntryName(const QString &name);

// Unpacks zipPath into targetDir, replacing a folder that is there. The package is unpacked into a
// hidden staging folder beside targetDir first and moved into place only when every entry was
// written and the description file reads; on any failure nothing new is left behind (the old
// folder stays). error gets a short English reason.
bool unpack(const QString &zipPath, const QString &targetDir, QString *error = nullptr,
            const Limits &limits = Limits());

// Packs every regular file under directory (recursively, symbolic links skipped) into zipPath. The
// package is written to a temporary file and renamed into place, so neither it nor an older package
// of the same name is packed into itself.
bool pack(const QString &directory, const QString &zipPath, QString *error = nullptr);

} // namespace LMRThemePackage
