#pragma once

#include "selectorframe.h"

#include <QJsonObject>

class QELabel;
namespace Ui {
class ImageSelectorDialog;
}

// Puts a picture into the scene (or changes one) and sets its opacity. Every change is applied
// to the engine at once; Cancel puts back what was there before.
class ImageSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    // Empty sourceName: a new picture. Returns the dialog result, or NotShown when the first file
    // choice of a new picture was cancelled.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName);

    ImageSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~ImageSelectorDialog() override;

    // Prepares the dialog for sourceName; false when it should not be shown.
    bool open(const QString &sourceName);
    QJsonObject state() const { return m_state; }
    // Puts the picture file into the scene (nothing for a missing file or the file in use).
    void applyFile(const QString &path);

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didChangedOpaque(int value);
    void didClickedExplore();
    void reject() override;

private:
    bool chooseFile(QString &path);
    void showPreview(const QString &path);

    Ui::ImageSelectorDialog *ui;
    QELabel *m_preview = nullptr;
    QJsonObject m_state;
};
