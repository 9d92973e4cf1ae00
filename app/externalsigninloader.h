#pragma once

#include "externalsignin.h"

#include <QPluginLoader>
#include <QString>

// Loads the library with the external sign-in page the first time it is asked for, and keeps it: the web
// engine it links is mapped only from then on. A library that cannot be loaded is tried again on the next
// request (the reason goes to the log).
class LMRExternalSignInLoader
{
public:
    // `fileName`: the library's file; by default the one beside the program.
    explicit LMRExternalSignInLoader(const QString &fileName = defaultFileName());

    ExternalSignInPage *page();
    bool isLoaded() const { return m_page != nullptr; }
    QString errorString() const { return m_loader.errorString(); }

    static QString defaultFileName();

private:
    QString m_fileName; // as asked for: the loader forgets a name it could not find
    QPluginLoader m_loader;
    ExternalSignInPage *m_page = nullptr;
};
