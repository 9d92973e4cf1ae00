#pragma once

#include "selectorframe.h"

#include <QJsonObject>

namespace Ui {
class MobileSelectorDialog;
}

// Adds the screen-mirroring source of a phone (at most one, always "[手机投屏]"), or keeps the
// existing one. It shows the address a phone on the same network pushes its screen to.
class MobileSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString fixedSourceName(); // "[手机投屏]", never translated

    // Empty sourceName: add the mobile source; else edit it. Returns the dialog result.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName);

    MobileSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~MobileSelectorDialog() override;

    void open(const QString &sourceName);
    QJsonObject state() const { return m_state; }
    // What the dialog shows as the phone's push address.
    QString pushAddress() const;

public slots:
    void accept() override;
    void reject() override;
    void didClickedOK();
    void didClickedCancel();

private:
    Ui::MobileSelectorDialog *ui;
    QJsonObject m_state;
};
