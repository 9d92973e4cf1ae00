#pragma once

#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>

class LMRUserContext;

namespace Ui {
class LiveResultDialog;
}

// The figures of a broadcast that has just been finished.
class LiveResultDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // `user`: whose broadcast it was (shown beside the figures).
    explicit LiveResultDialog(LMRUserContext *user, QWidget *parent = nullptr);
    ~LiveResultDialog() override;

    // `data` is the "data" object of the finish reply.
    void fill(const QJsonObject &data);

    static QString formatDuration(qint64 seconds);

public slots:
    void didClickedCloseButton();
    void didClickedCancelButton();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::LiveResultDialog *ui;
    LMRUserContext *m_user;
};
