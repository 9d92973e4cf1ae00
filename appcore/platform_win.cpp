/*
 * Windows versions of the shell specifics: the roaming application-data folder with forward
 * slashes, a probe for a Direct3D shader compiler library, its download page, and no memory
 * tuning.
 */
#include "platform.h"

#include <QDir>
#include <shlobj.h>
#include <windows.h>

QString lmrUserDataLocation()
{
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        result = QString::fromWCharArray(path);
    // The buffer is freed whether or not the lookup succeeded; on failure the result is empty.
    CoTaskMemFree(path);
    return result.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool lmrGraphicsRuntimeAvailable()
{
    // The engine's shaders need one of the Direct3D compiler libraries; the newest is tried first.
    for (int n = 49; n >= 31; --n) {
        // Names run from D3DCompiler_49 down to D3DCompiler_31. The module is unloaded at once,
        // because only whether it loads matters.
        const QString name = QStringLiteral("D3DCompiler_%1.dll").arg(n, 2, 10, QLatin1Char('0'));
        HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t *>(name.utf16()));
        if (module) {
            FreeLibrary(module);
            return true;
        }
    }
    return false;
}

QString lmrGraphicsRuntimeUrl()
{
    return QStringLiteral("https://www.microsoft.com/en-us/download/details.aspx?id=8109");
}

void lmrTuneMemory()
{
}
