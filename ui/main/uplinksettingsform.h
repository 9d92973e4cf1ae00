#pragma once

#include "uplinksettings.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace Ui {
class UplinkSettingsForm;
}

// The uplink part of the settings dialog: the adaptive-bitrate switch and four rows of extra
// destinations (on/off, address, key). The dialog stores what it returns and shows the problem
// the store reports here.
class UplinkSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit UplinkSettingsForm(QWidget *parent = nullptr);
    ~UplinkSettingsForm() override;

    void setValues(bool adaptiveBitrate, const QVector<LMRDestinationEntry> &destinations);
    bool adaptiveBitrate() const;
    // The rows with an address, in order.
    QVector<LMRDestinationEntry> destinations() const;
    // An empty message hides the line.
    void showProblem(const QString &message);
    // While a broadcast runs its destinations are fixed.
    void setLocked(bool locked);

private:
    struct Row
    {
        QCheckBox *enabled;
        QLineEdit *address;
        QLineEdit *key;
    };
    QVector<Row> rows() const;

    Ui::UplinkSettingsForm *ui;
};
