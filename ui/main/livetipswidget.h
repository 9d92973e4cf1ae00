#pragma once

#include <QWidget>

class QLabel;

// Lies over the empty live scene and explains the live area.
class LiveTipsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LiveTipsWidget(QWidget *parent = nullptr);

    QString text() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateIcon();

    QLabel *m_labelIcon;
    QLabel *m_labelTips;
};
