#pragma once

#include "selectorframe.h"

#include <QJsonObject>

namespace Ui {
class FileSelectorDialog;
}

// Plays a local video file in the scene (or changes the file of one). The chosen file is put into
// the scene at once; Save keeps it under its final name, Cancel puts back the file the source had
// or removes the source the dialog added.
//
// Fixed mode (director slots): call setFixedSourceName(slot, name) before open(). The source is
// then always named `name`, created at the slot's position, and a source the dialog added is
// removed through the slot (LMRRemoveSourceX) on Cancel. Open with `name` to edit the slot's
// existing source, or with an empty name to fill an empty slot.
class FileSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    // Empty sourceName: a new file source. slot >= 0 with fixedName: fixed mode as above.
    // Returns the dialog result, or NotShown when the first file choice was cancelled.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName,
                   int slot = -1, const QString &fixedName = QString());

    FileSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~FileSelectorDialog() override;

    void setFixedSourceName(int slot, const QString &name);
    // Prepares the dialog for sourceName; false when it should not be shown.
    bool open(const QString &sourceName);
    // The name the source has after Save.
    QString sourceName() const { return m_state.value(QStringLiteral("sourceName")).toString(); }
    QJsonObject state() const { return m_state; }
    // Puts the file into the scene. False (and failToCreateSource) for a missing file or a
    // source the engine refused; choosing the file in use again changes nothing.
    bool applyFile(const QString &path);

signals:
    void failToCreateSource();

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedExplore();
    void didFailedCreateSource();
    void reject() override;

private:
    bool chooseFile(QString &path);

    Ui::FileSelectorDialog *ui;
    QJsonObject m_state;
    bool m_fixed = false;
    int m_slot = -1;
};
