/*
 * Declares the modal alert box, which combines QDialog with QENCHandler. The static alert and
 * confirm helpers both go through the private run, whose withCancel flag selects the OK-only form
 * or the OK-and-Cancel form. An instance can also be set up directly through the title, message,
 * tips-icon and Cancel-visibility accessors, and its button and icon widgets are exposed. It
 * overrides the three mouse handlers.
 */
#pragma once

#include "qenchandler.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace Ui {
class LMRAlertDialog;
}

// The modal message box every problem is reported with.
class LMRAlertDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    explicit LMRAlertDialog(QWidget *parent = nullptr);
    ~LMRAlertDialog() override;

    // OK only.
    static int alert(QWidget *parent, const QString &title, const QString &text);
    // OK and Cancel; QDialog::Accepted when confirmed.
    static int confirm(QWidget *parent, const QString &title, const QString &text);

    void setTitle(const QString &title);
    QString title() const;
    void setMessage(const QString &text);
    QString message() const;
    void setTipsIcon(bool shown);
    bool hasTipsIcon() const;
    void setCancelVisible(bool visible);
    bool isCancelVisible() const;

    QPushButton *buttonOK() const;
    QPushButton *buttonCancel() const;
    QLabel *labelIcon() const;

public slots:
    void didClickedOK();
    void didClickedCancel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // withCancel chooses between the two forms: false for the OK-only alert, true for confirm.
    static int run(QWidget *parent, const QString &title, const QString &text, bool withCancel);

    Ui::LMRAlertDialog *ui;
    QString m_message;
    // Cancel starts visible; setCancelVisible(false) hides it.
    bool m_cancelVisible = true;
};
