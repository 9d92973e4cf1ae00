#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class LMROBSService;
class QWidget;

// The one overlay panel (pictures, texts, assets or themes) that floats over the right side of the
// live preview: a tool opens its panel, or closes it when that panel is already open; the panel's
// Hide closes it. The panels' requests to edit a picture or a text are passed on.
class OverlayPanelHost : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Images, Texts, Assets, Themes };
    // The preview's rectangle on screen.
    using PreviewArea = std::function<QRect()>;

    // Panels are tool windows of owner and show only while it is visible.
    OverlayPanelHost(LMROBSService *engine, QWidget *owner, PreviewArea previewArea);
    ~OverlayPanelHost() override;

    void toggle(Kind kind);
    void close();
    // The open panel, if any.
    QWidget *panel() const { return m_panel; }
    // Follows the owner: along the preview's right edge, shown or hidden with it.
    void place();
    void setShown(bool shown);
    // Rebuilds the open panel's list (sources were added, removed or renamed).
    void refresh();

signals:
    // An empty name: add one.
    void imageEditRequested(const QString &name);
    void textEditRequested(const QString &name);

private:
    QWidget *create(Kind kind);
    void closeIf(Kind kind);

    LMROBSService *m_engine;
    QWidget *m_owner;
    PreviewArea m_previewArea;
    QPointer<QWidget> m_panel;
    Kind m_kind = Kind::Images;
};
