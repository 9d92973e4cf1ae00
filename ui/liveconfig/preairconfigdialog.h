#pragma once

#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>

namespace Ui {
class PreAirConfigDialog;
}

// Offers to start the account's scheduled broadcast now. Accepted once the platform started it; it
// is then already stored as the running broadcast of the application.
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
    // The start reply's "data" once the dialog has been accepted.
    QJsonObject startedLive() const { return m_startedLive; }

Q_SIGNALS:
    // A broadcast still running on the platform was finished at the user's request; `result` holds its
    // figures. The dialog stays open.
    void finishedRunningLive(const QJsonObject &result);

public Q_SLOTS:
    void didClickedOK();
    void didClickedCancel();
    void didClickedCoverButton();
    void finishedPrevueLiveVideoStart(int result, QJsonObject *resObject);
    void finishedLive(int result, QJsonObject *resObject);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString memberId() const;

    Ui::PreAirConfigDialog *ui;
    LMRWindowServices m_services;
    QJsonObject m_prevue;
    QJsonObject m_startedLive;
};
