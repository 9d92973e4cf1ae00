#pragma once

#include <QWidget>

class QPushButton;

// The close icon of a director slot that holds a video: removes the video from the slot.
class DirectorVideoDeleteWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DirectorVideoDeleteWidget(QWidget *parent = nullptr);

    QPushButton *closeButton() const { return m_close; }

signals:
    void clickedClose();

private:
    QPushButton *m_close;
};
