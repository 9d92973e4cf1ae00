// The package reader on arbitrary bytes: whatever the archive claims, nothing is written outside
// the folder it is unpacked into.
#include "fuzzinput.h"
#include "lmrthemepackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir sandbox;
    const QString zipPath = sandbox.filePath(QStringLiteral("input.zip"));
    {
        QFile file(zipPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzzBytes(data, size));
    }
    const QString cache = sandbox.filePath(QStringLiteral("cache"));
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    LMRThemePackage::Limits limits;
    limits.maxTotalBytes = 4 * 1024 * 1024;
    limits.maxEntryBytes = 1024 * 1024;
    LMRThemePackage::unpack(zipPath, cache + QStringLiteral("/1"), nullptr, limits);

    // The sandbox holds the input and the cache, nothing else.
    QDirIterator it(sandbox.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name != QLatin1String("input.zip") && name != QLatin1String("cache"))
            abort();
    }
    return 0;
}
