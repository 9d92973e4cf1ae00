#pragma once

// Stands in for the user's browser: QDesktopServices::setUrlHandler(scheme, &handOff, "open").
#include <QList>
#include <QObject>
#include <QUrl>

class BrowserHandOff : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};
