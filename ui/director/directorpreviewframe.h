#pragma once

#include "directorsceneframe.h"

class QAbstractButton;
class QButtonGroup;

namespace Ui {
class DirectorPreviewFrame;
}

// The director's preview scene: its display, the four template buttons and the tools that add a
// picture or a text. Slot videos dropped on it go into the preview template.
class DirectorPreviewFrame : public DirectorSceneFrame
{
    Q_OBJECT

public:
    DirectorPreviewFrame(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~DirectorPreviewFrame() override;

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

private:
    Ui::DirectorPreviewFrame *ui;
    QButtonGroup *m_templates = nullptr;
};
