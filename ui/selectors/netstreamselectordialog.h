#pragma once

#include "selectorframe.h"

#include <QJsonObject>

namespace Ui {
class NetStreamSelectorDialog;
}

// Plays a network stream (rtmp, http or https address) in the scene, or changes the address of
// one. The address is checked and put into the scene on Save; Cancel leaves the scene as it was.
//
// Fixed mode (director slots): call setFixedSourceName(slot, name) before open(); the source is
// then always named `name` and created at the slot's position, and one the dialog added is removed
// through the slot (LMRRemoveSourceX).
class NetStreamSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    // Empty sourceName: a new stream. slot >= 0 with fixedName: fixed mode as above.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName,
                   int slot = -1, const QString &fixedName = QString());

    NetStreamSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~NetStreamSelectorDialog() override;

    void setFixedSourceName(int slot, const QString &name);
    void open(const QString &sourceName);
    QString sourceName() const { return m_state.value(QStringLiteral("sourceName")).toString(); }
    QJsonObject state() const { return m_state; }
    // The text shown under the address, empty while hidden.
    QString errorText() const;

signals:
    void failToCreateSource();

public slots:
    // Save: checks and applies the address, then closes.
    void accept() override;
    void reject() override;
    void didClickedOK();
    void didClickedCancel();
    void didFailedCreateSource();

private:
    void showError(const QString &text);

    Ui::NetStreamSelectorDialog *ui;
    QJsonObject m_state;
    bool m_fixed = false;
    int m_slot = -1;
};
