#pragma once

#include "qenchandler.h"

#include <QDialog>

class LMRAutoConfig;
class LMRCDNChecker;

namespace Ui {
class AutoConfigDialog;
}

// Measures the upload speed, stores HD or SD as the output quality, then lets the user pick the
// orientation, which is stored and applied. The measurement lives in LMRAutoConfig.
class AutoConfigDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // autoConfig: the measurement to run and show; taken over.
    explicit AutoConfigDialog(LMRAutoConfig *autoConfig, QWidget *parent = nullptr);
    ~AutoConfigDialog() override;

    LMRAutoConfig *autoConfig() const { return m_autoConfig; }
    LMRCDNChecker *checker() const;

public slots:
    void didClickedRetryButton();
    void didClickedCloseButton();
    void didClickedLandscape();
    void didClickedPortrait();
    void didChangedTestProgress(int progress);
    void didFinishedTest(bool succeed, const QString &qualityLabel);
    void didErrorTest();

    // Escape stops the measurement too: nothing is stored after the dialog is gone.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showFailure();
    void chooseOrientation(bool portrait);

    Ui::AutoConfigDialog *ui;
    LMRAutoConfig *m_autoConfig;
};
