#pragma once

#include "advancedpushform.h"
#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>

namespace Ui {
class AirAdvanceConfigDialog;
}

// The custom push form of the advanced configuration: instead of creating a broadcast on the
// platform, the user gives an RTMP address, a stream key and the encoder parameters. Accepted once
// the parameters were stored ("OutputAdv") and handed to the engine; the push is then handed back.
class AirAdvanceConfigDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // Uses the context (settings, output) and the engine (its output profile).
    explicit AirAdvanceConfigDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~AirAdvanceConfigDialog() override;

    AdvancedPushForm form() const;
    void setForm(const AdvancedPushForm &form);
    QString tipsText() const;
    // The push to start once the dialog has been accepted; null before.
    const LMRBroadcast &broadcast() const { return m_broadcast; }

    // What the engine uses now, as the form shows it when nothing is stored.
    AdvancedPushForm engineDefaults() const;

public slots:
    void didClickedOK();
    void didClickedCancel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::AirAdvanceConfigDialog *ui;
    LMRWindowServices m_services;
    LMRBroadcast m_broadcast;
};
