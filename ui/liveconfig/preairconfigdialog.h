#pragma once

#include "lmrapireply.h"
#include "lmrbroadcast.h"
#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>

namespace Ui {
class PreAirConfigDialog;
}

// Offers to start the account's scheduled broadcast now. Accepted once the platform started it,
// which the dialog then hands back.
class PreAirConfigDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // Uses the context (settings), the API (start, finish) and the user.
    explicit PreAirConfigDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~PreAirConfigDialog() override;

    // liveInfo: the "live_info" of the latest prevue.
    void setPrevue(const QJsonObject &liveInfo);
    QJsonObject prevue() const { return m_prevue; }
    // The started broadcast once the dialog has been accepted; null before.
    const LMRBroadcast &broadcast() const { return m_broadcast; }
    // The platform was asked to finish a broadcast still running there (whatever it answered).
    bool finishedRunningBroadcast() const { return m_finishedRunning; }

Q_SIGNALS:
    // A broadcast still running on the platform was finished at the user's request; `result` holds its
    // figures. The dialog stays open.
    void finishedRunningLive(const QJsonObject &result);

public Q_SLOTS:
    void didClickedOK();
    void didClickedCancel();
    void didClickedCoverButton();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void didStartPrevue(const LMRApiReply &reply);
    void didFinishRunningLive(const LMRApiReply &reply);
    QString memberId() const;

    Ui::PreAirConfigDialog *ui;
    LMRWindowServices m_services;
    QJsonObject m_prevue;
    LMRBroadcast m_broadcast;
    bool m_finishedRunning = false;
};
