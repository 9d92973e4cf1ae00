#pragma once

#include "audiodevicechoices.h"
#include "lmrservices.h"
#include "outputsettingsform.h"
#include "qenchandler.h"

#include <QDialog>

class QComboBox;
class UplinkSettingsForm;

namespace Ui {
class SettingDialog;
}

// Edits the output settings: quality, shape, recording and its folder, sharing, and the audio
// devices, which the engine tries out at once and takes back on Cancel, and the uplink (adaptive
// bitrate, extra destinations). While a broadcast runs the
// video controls are locked and saving applies only the audio changes.
class SettingDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // Uses the context (settings, applying them) and the engine (audio devices).
    SettingDialog(const LMRWindowServices &services, bool living, QWidget *parent = nullptr);
    ~SettingDialog() override;

    LMROutputSettingsForm::QualityLabels qualityLabels() const;

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedAutoCheckButton();
    void didClickedExporeButton();
    void didAuxSelectionChanged(int index);
    void didDesktopSelectionChanged(int index);

    // Escape and the close button take back tried devices too.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loadSettings();
    void fillDevices();
    void fillDeviceBox(QComboBox *box, const QVector<LMRDeviceChoice> &choices, const QString &storedId);
    QString deviceName(const QString &id, const QString &name) const;
    QString storedDevice(const char *key) const;
    static QString selectedId(const QComboBox *box);

    Ui::SettingDialog *ui;
    UplinkSettingsForm *m_uplink;
    LMRWindowServices m_services;
    bool m_living;
};
