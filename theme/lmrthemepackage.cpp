/*
 * Unpacks downloaded theme packages into a theme folder and packs a theme folder into a zip, using
 * QuaZip. unpack checks every entry name, type and declared size from the central directory first,
 * then extracts into a hidden staging folder beside the target while counting the real sizes,
 * requires a readable theme.lthm, and only then swaps the staging folder in with replaceFolder.
 * pack gathers the folder's regular files and writes them to a temporary .part file that replaces
 * the package only when complete.
 */
#include "lmrthemepackage.h"

#include "lmrthemedocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

namespace LMRThemePackage {

namespace {

// Stores reason when error is given and returns false, so each failure is a single return
// statement.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Moves a finished staging folder into place; the folder it replaces is removed only after the new
// one is there, and restored when that fails.
bool replaceFolder(const QString &staging, const QString &target, QString *error)
{
    QDir parent = QFileInfo(target).dir();
    QString old;
    if (QFileInfo::exists(target)) {
        // The temporary directory only reserves a unique name next to target; it is removed so the
        // old folder can be renamed to that name.
        QTemporaryDir slot(parent.filePath(QStringLiteral(".replaced-XXXXXX")));
        if (!slot.isValid())
            return fail(error, QStringLiteral("cannot prepare the theme folder"));
        old = slot.path();
        slot.remove(); // keep only its unique name
        if (!QDir().rename(target, old))
            return fail(error, QStringLiteral("cannot replace the old theme folder"));
    }
    // In unpack the staging folder is made in the target's parent, so both renames stay within one
    // folder; if this move fails the old folder is renamed back.
    if (!QDir().rename(staging, target)) {
        if (!old.isEmpty())
            QDir().rename(old, target);
        return fail(error, QStringLiteral("cannot move the theme into place"));
    }
    if (!old.isEmpty())
        QDir(old).removeRecursively();
    return true;
}

} // namespace

// Accepts relative zip names of "/"-separated parts: "images/a.png" and "images/" pass, while
// "/x", "../x", "a//b", "C:x", "a\b", control characters, "." and parts over 255 characters fail.
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.size() > 1024 || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // An empty last part is a folder entry ("images/"); an empty part elsewhere is "a//b".
        if (part.isEmpty() && i != parts.size() - 1)
            return false;
        if (part == QLatin1String("..") || part.size() > 255)
            return false;
    }
    return name != QLatin1String(".") && name != QLatin1String("./");
}

bool unpack(const QString &zipPath, const QString &targetDir, QString *error, const Limits &limits)
{
    const QFileInfo package(zipPath);
    if (!package.isFile())
        return fail(error, QStringLiteral("the package is missing"));
    if (package.size() > limits.maxPackageBytes)
        return fail(error, QStringLiteral("the package is too large"));

    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("the package is not a zip file"));
    const int count = zip.getEntriesCount();
    if (count <= 0)
        return fail(error, QStringLiteral("the package is empty"));
    if (count > limits.maxEntries)
        return fail(error, QStringLiteral("the package has too many entries"));

    // Everything the central directory declares is checked before the first byte is written.
    qint64 declared = 0;
    QuaZipFileInfo64 info;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (!zip.getCurrentFileInfo(&info))
            return fail(error, QStringLiteral("the package is damaged"));
        if (!isSafeEntryName(info.name))
            return fail(error,
                        QStringLiteral("the package has an entry outside its folder: %1").arg(info.name));
        // Unix mode bits in the high half of the external attributes; some writers do not mark
        // the host system, so the link type counts whatever system the entry claims.
        const quint32 unixType = (info.externalAttr >> 16) & 0170000u;
        if (info.isSymbolicLink() || unixType == 0120000u)
            return fail(error, QStringLiteral("the package has a symbolic link: %1").arg(info.name));
        if (qint64(info.uncompressedSize) > limits.maxEntryBytes)
            return fail(error, QStringLiteral("the package has an oversized entry: %1").arg(info.name));
        // declared sums sizes over all entries, so many entries each under maxEntryBytes still
        // fail once together they pass maxTotalBytes.
        declared += qint64(info.uncompressedSize);
        if (declared > limits.maxTotalBytes)
            return fail(error, QStringLiteral("the package unpacks to too much data"));
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(error, QStringLiteral("the package is damaged"));

    const QString parentPath = QFileInfo(targetDir).absolutePath();
    if (!QDir().mkpath(parentPath))
        return fail(error, QStringLiteral("cannot create the theme cache"));
    // The staging folder sits next to the target so the final move is a rename within one folder;
    // as a QTemporaryDir it is deleted on every early return, so a failed unpack leaves no partial
    // folder.
    QTemporaryDir staging(QDir(parentPath).filePath(QStringLiteral(".incoming-XXXXXX")));
    if (!staging.isValid())
        return fail(error, QStringLiteral("cannot create the theme folder"));
    const QDir root(staging.path());

    // Sizes are counted as the data comes: a declared size may lie.
    qint64 total = 0;
    int files = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        // Names ending in "/" are folder entries; they are created but do not count as files.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!root.mkpath(name))
                return fail(error, QStringLiteral("cannot write %1").arg(name));
            continue;
        }
        const QString path = root.filePath(name);
        if (!root.mkpath(QFileInfo(path).absolutePath()))
            return fail(error, QStringLiteral("cannot write %1").arg(name));
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("the package is damaged"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, QStringLiteral("cannot write %1").arg(name));
        qint64 written = 0;
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                return fail(error, QStringLiteral("the package is damaged"));
            if (n == 0)
                break;
            written += n;
            total += n;
            // written limits this entry and total the whole package against the bytes actually
            // read, so an entry that declares 1 KB but inflates past maxEntryBytes stops here.
            if (written > limits.maxEntryBytes || total > limits.maxTotalBytes)
                return fail(error, QStringLiteral("the package unpacks to too much data"));
            if (out.write(buffer.constData(), n) != n)
                return fail(error, QStringLiteral("cannot write %1").arg(name));
        }
        in.close();
        if (in.getZipError() != UNZ_OK)
            return fail(error, QStringLiteral("the package is damaged"));
        ++files;
    }
    zip.close();
    // A package holding only folders is refused like an empty one.
    if (files == 0)
        return fail(error, QStringLiteral("the package is empty"));

    LMRThemeDocument document;
    QString reason;
    // The description must read and parse before anything replaces the installed folder, so a
    // package without a valid theme.lthm leaves the old theme in place.
    if (!LMRThemeDocument::readFile(root.filePath(QStringLiteral("theme.lthm")), &document, &reason))
        return fail(error, reason);

    if (!replaceFolder(staging.path(), targetDir, error))
        return false;
    // After the rename the staging path no longer exists; auto removal is turned off so the
    // destructor does not act on it.
    staging.setAutoRemove(false);
    return true;
}

bool pack(const QString &directory, const QString &zipPath, QString *error)
{
    const QDir root(directory);
    const QString package = QFileInfo(zipPath).absoluteFilePath();
    const QString partial = package + QStringLiteral(".part");
    QStringList files;
    // Hidden files are included and links are excluded by both the iterator flags and the check
    // below; the package and its .part are skipped so a zip inside the folder does not pack
    // itself.
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        if (path != package && path != partial && !it.fileInfo().isSymLink())
            files.append(path);
    }
    // Sorting gives the same entry order on every run.
    files.sort();

    QuaZip zip(partial);
    if (!zip.open(QuaZip::mdCreate))
        return fail(error, QStringLiteral("cannot create %1").arg(zipPath));
    bool ok = true;
    for (const QString &path : qAsConst(files)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            continue; // a file that vanished or cannot be read is left out
        QuaZipFile out(&zip);
        // Entry names are relative to the folder, e.g. <folder>/images/a.png is stored as
        // images/a.png.
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(root.relativeFilePath(path), path))) {
            ok = false;
            break;
        }
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(64 * 1024);
            if (out.write(chunk) != chunk.size()) {
                ok = false;
                break;
            }
        }
        out.close();
        if (!ok || out.getZipError() != ZIP_OK) {
            ok = false;
            break;
        }
    }
    zip.close();
    if (!ok || zip.getZipError() != ZIP_OK) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("cannot write %1").arg(zipPath));
    }
    // The old package is removed first because QFile::rename does not overwrite an existing file;
    // when the rename still fails the .part is removed as well.
    QFile::remove(package);
    if (!QFile::rename(partial, package)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("cannot write %1").arg(zipPath));
    }
    return true;
}

} // namespace LMRThemePackage
