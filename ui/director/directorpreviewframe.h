#pragma once

#include "directordroptarget.h"
#include "lmrdisplay.h"

#include <QFrame>
#include <QPointer>
class QAbstractButton;
class QButtonGroup;

namespace Ui {
class DirectorPreviewFrame;
}

// The director's preview scene: its display, the four template buttons and the tools that add a
// picture or a text. Slot videos dropped on it go into the preview template.
class DirectorPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    explicit DirectorPreviewFrame(QWidget *parent = nullptr);
    ~DirectorPreviewFrame() override;

    void setDisplay(LMRDisplay *display);
    LMRDisplay *display() const { return m_display; }
    // Drags that start inside origin are accepted.
    void setDragOrigin(QWidget *origin) { m_drop.setOrigin(origin); }
    DirectorDropTarget *dropTarget() { return &m_drop; }

    // Checks the stored template ("TpltMode") and applies it.
    void loadState();
    int checkedTemplate() const;
    QButtonGroup *templateGroup() const { return m_templates; }

signals:
    void changeTemplate(int index);

public slots:
    void didCheckedTemplate(QAbstractButton *checkedButton, bool isChecked);
    void didClickedImage();
    void didClickedText();
    void didClickedAssets();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::DirectorPreviewFrame *ui;
    QButtonGroup *m_templates = nullptr;
    QPointer<LMRDisplay> m_display;
    DirectorDropTarget m_drop;
};
