#pragma once

#include "selectorframe.h"

#include <QJsonObject>

class QPushButton;
namespace Ui {
class TextSelectorDialog;
}

// Puts a text into the scene (or changes one): font, colours, border, fixed box, wrap, alignment
// and scroll speed. Every change reaches the engine at once; Cancel puts back what was there.
class TextSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    // Empty sourceName: a new text. Returns the dialog result.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName);

    TextSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~TextSelectorDialog() override;

    void open(const QString &sourceName);
    QJsonObject state() const { return m_state; }

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didChangedText();
    void didClickedForgeColor();
    void didClickedBackColor();
    void didClickedBorderColor();
    void didChangedFontOpacity(int value);
    void didChangedBackgroundOpactiy(int value);
    void didChangedScrollSpeed(int value);
    void didChangedFontFace(const QString &face);
    void didChangedFontSize(const QString &size);
    void didChangedFontStyle();
    void didChangedFontAlign(int index);
    void didChangedBorderStatus(bool checked);
    void didChangedBorderSize(int value);
    void onChangeBorderOpacity(int value);
    void didChangedExtraSizeStatus(bool checked);
    void didChangedExtraSize();
    void didChangedMarqueeStatus(bool checked);
    void didChangedAutoWrapStatus(bool checked);
    void reject() override;

private:
    void loadForm();
    void updateEnabled();
    void set(const QString &key, const QJsonValue &value);
    // Builds the record from the state and hands it to the engine (creating the source first).
    void applyText();
    void applyScroll(int speed);
    void pickColor(const QString &key, const QString &title, QPushButton *button, const QColor &fallback);
    static void showColor(QPushButton *button, int rgb);
    // The name the engine knows the source by until Save renames it.
    QString engineName() const;

    Ui::TextSelectorDialog *ui;
    QJsonObject m_state;
};
