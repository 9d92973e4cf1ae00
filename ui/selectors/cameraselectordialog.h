#pragma once

#include "selectorframe.h"

#include <QJsonObject>
#include <lmr/lmr.h>

class QAbstractButton;
namespace Ui {
class CameraSelectorDialog;
}

// Adds a camera to the scene or edits one: the device, its resolution and pixel format, the
// microphone, whitening, face slimming, a colour filter and flips. A resolution is put into the
// scene as soon as it is chosen, and every effect acts on the source at once; Save keeps the
// result (effects in the source's group of sourceRecorder.ini), Cancel puts back the camera and
// effects the source had or removes the source the dialog added. Without a camera the dialog says
// so and adds nothing.
//
// Parameters (parameters()): "sourceName", "editMode", "lastSourceName", "fixedSourceName",
// "cameraId", "cameraName", "resWidth", "resHeight", "fps" (frame interval, 100 ns), "format",
// "boundType", "orientation" (0, 1 horizontal, 2 vertical, 3 both), "faceSlim" and "beautyWhite"
// ({"value", "enabled"}), "filterId" (0 none, 1..8), "auxID", and each of them with "last" in front
// for the values the source had when opened.
//
// Fixed mode (director slots): call setFixedSourceName(slot, name) before open(). The camera is
// then always named `name`, created at the slot's position, and one the dialog added is removed
// through the slot (LMRRemoveSourceX) on Cancel. Open with `name` to edit the slot's camera.
class CameraSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString previewSourceName(); // "CameraSelector"

    // Empty sourceName: a new camera. slot >= 0 with fixedName: fixed mode as above.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName,
                   int slot = -1, const QString &fixedName = QString());

    CameraSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~CameraSelectorDialog() override;

    void setFixedSourceName(int slot, const QString &name);
    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }
    bool hasCamera() const { return m_cameras.count > 0; }

signals:
    void failToCreateSource();

public slots:
    void reject() override;
    void done(int result) override;
    void didClickedOK();
    void didClickedCancel();
    void didFailedCreateSource();
    void didCameraSelectionChanged();
    void didVideoInfoSelectionChanged();
    void didAuxSelectionChanged();
    void didChangedFaceSlim(int value);
    void didCheckedFaceSlim(bool checked);
    void didChangedBeatyWhite(int value);
    void didCheckedBeatyWhite(bool checked);
    void didCheckedFilter(QAbstractButton *button);
    void didCheckedFlip();

private:
    // What closing does in the engine (done() and, unanswered, the destructor).
    void finishSelection(int result);
    void readSource(const QString &sourceName);
    void listCameras();
    void listMicrophones();
    void fillResolutions(int cameraIndex, bool matchParameters);
    void showSavedEffects();
    // Sends the effects kept under the current or the "last" keys to the current source.
    void applyEffects(bool lastValues);
    void applyFaceSlim();
    void applyBeautyWhite();
    void applyFlip();
    void saveEffects(const QString &sourceName);
    // The source the dialog works on, as the engine knows it now.
    QString workingName() const;
    void releaseList();

    Ui::CameraSelectorDialog *ui;
    LMRCameraList m_cameras{};
    QJsonObject m_params;
    bool m_fixed = false;
    int m_slot = -1;
    // A camera and a resolution are chosen: effects may be sent.
    bool m_chosen = false;
    bool m_closed = false;
    bool m_opened = false;
};
