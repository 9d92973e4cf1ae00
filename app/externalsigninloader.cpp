/*
 * Loads the plugin that holds the external sign-in page the first time page() is called and caches
 * the cast root object. After a failure m_page stays null, so the next call tries the load again.
 */
#include "externalsigninloader.h"

#include <QCoreApplication>
#include <QDebug>

LMRExternalSignInLoader::LMRExternalSignInLoader(const QString &fileName)
    : m_fileName(fileName), m_loader(fileName)
{
}

QString LMRExternalSignInLoader::defaultFileName()
{
    // The module name is joined to the program's folder at compile time.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" LMR_WEB_SIGNIN_MODULE);
}

ExternalSignInPage *LMRExternalSignInLoader::page()
{
    if (m_page)
        return m_page;
    // Never unloaded: the web engine keeps threads and state for the rest of the process.
    QObject *root = m_loader.instance();
    // A plugin whose root object is not an ExternalSignInPage also counts as a failure.
    m_page = qobject_cast<ExternalSignInPage *>(root);
    if (!m_page)
        qWarning() << "the external sign-in page could not be loaded from" << m_fileName << ":"
                   << (root ? QStringLiteral("not a sign-in page") : m_loader.errorString());
    return m_page;
}
