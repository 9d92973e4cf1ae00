#pragma once

#include "lmrservices.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QPoint;
class QWidget;

// What the live panel's tools and its source menu do to the scene: the Camera tool, the Source and
// Clip tools' menus with their add actions (one screen capture of a kind at a time, one phone), the
// current source's context menu (display, order, rotation, edit, remove, bounds) and the selector
// each source kind is edited in. Selectors and alerts open over the dialog parent.
class LiveSourceActions : public QObject
{
    Q_OBJECT

public:
    LiveSourceActions(const LMRWindowServices &services, QWidget *dialogParent);

    // The context menu of the current source, as the right button opens it.
    QMenu *createSourceMenu(QWidget *parent);
    // The screen-capture menu of the Clip tool.
    QMenu *createClipMenu(QWidget *parent);
    // The media menu of the Source tool (phone, network stream, file).
    QMenu *createSourceKindMenu(QWidget *parent);
    // Runs the source menu at a screen point; nothing without a current source.
    void showSourceMenu(const QPoint &globalPos);

signals:
    // Around every selector this opens: the panel hides its tips meanwhile and refreshes afterwards.
    void selectorOpening();
    void selectorClosed();

public slots:
    void addCamera();
    void addFullScreen();
    void addScreenRegion();
    void addWindow();
    void addGame();
    void addMobile();
    void addNetStream();
    void addFile();
    // An empty name adds a picture / a text; else that one is edited.
    void editImage(const QString &name);
    void editText(const QString &name);
    // Opens the selector of the current source (nothing for a kind without one).
    void editCurrentSource();
    void removeCurrentSource();

private:
    // Runs one selector between selectorOpening and selectorClosed.
    template <class Run> void runSelector(Run run);
    // A whole screen and a screen region would capture the same pixels twice; one phone at a time.
    bool refuseBeside(const QString &existing, const QString &message);
    QMenu *createItemMenu(QWidget *parent, const QStringList &items,
                          const QList<void (LiveSourceActions::*)()> &handlers);
    bool isScreenRegion(const QString &name) const;
    LMROBSService *engine() const { return m_services.engine; }

    LMRWindowServices m_services;
    QPointer<QWidget> m_dialogParent;
};
