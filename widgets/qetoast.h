#pragma once

#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

namespace Ui {
class QEToast;
}

// A short notice centred over a window that hides and deletes itself.
class QEToast : public QWidget
{
    Q_OBJECT

public:
    static const int ShownMs = 3000;

    explicit QEToast(QWidget *parent = nullptr);
    ~QEToast() override;

    // Creates a toast, shows it; it deletes itself after it has hidden.
    static QEToast *showToast(const QString &text, QWidget *parent = nullptr, int duration = 500);

    void setText(const QString &text);
    QString text() const;
    void setDuration(int duration);
    // Runs for ShownMs once the toast has appeared; the toast then hides.
    QTimer *shownTimer() { return &m_shownTimer; }

signals:
    void hidden();

public slots:
    void delayHide();
    void setVisible(bool visible) override;
    void showAniomationFinished();
    void hideAniomationFinished();

private:
    Ui::QEToast *ui;
    QPropertyAnimation *m_animation;
    QTimer m_shownTimer;
    bool m_shown = false;
    bool m_hiding = false;
    bool m_done = false;
};
