#pragma once

#include <QFrame>

class QSlider;

// Pop-up volume slider shown above the button that opened it.
class LMRVerticalSlider : public QFrame
{
    Q_OBJECT

public:
    static const int PopupHeight = 145;
    static const int GapAboveButton = 6;

    explicit LMRVerticalSlider(QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    int value() const;

    // Turns the slider into a pop-up, places it above the button and shows it.
    void popupAbove(QWidget *button);
    // Horizontally centred on the button, bottom edge 6 px above the button's top.
    static QRect popupGeometry(const QRect &buttonGlobalRect, const QSize &sliderSize);

public slots:
    void setValue(int value);

signals:
    void valueChanged(int value);

private:
    QSlider *m_slider;
};
