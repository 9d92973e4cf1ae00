/*
 * Keeps at most one overlay panel open, held in a QPointer along with the kind it was made as.
 * toggle closes an open panel of the same kind; otherwise it closes any other panel, creates the
 * new one, places it along the preview's right edge and shows it if the owner is visible. Each
 * panel's Hide request comes back queued through closeIf, which closes the panel only if that kind
 * is still the one open. place asks the PreviewArea callback for the current rectangle each time,
 * so it must be called again after the owner moves or resizes.
 */
#include "overlaypanelhost.h"

#include "assetscontrolpanel.h"
#include "imagecontrolpanel.h"
#include "textcontrolpanel.h"
#include "themecontrolpanel.h"

namespace {

// Width of an overlay panel along the preview's right edge.
const int OverlayPanelWidth = 280;
// The theme panel shows its tiles three in a row.
const int ThemePanelWidth = 720;

} // namespace

OverlayPanelHost::OverlayPanelHost(LMROBSService *engine, QWidget *owner, PreviewArea previewArea)
    : QObject(owner), m_engine(engine), m_owner(owner), m_previewArea(std::move(previewArea))
{
}

OverlayPanelHost::~OverlayPanelHost()
{
    close();
}

void OverlayPanelHost::toggle(Kind kind)
{
    // A second click on the tool of the open panel closes it instead of reopening it.
    if (m_panel && m_kind == kind) {
        close();
        return;
    }
    close();
    m_panel = create(kind);
    // The kind is recorded even when create gives null; with no panel, closeIf and place do
    // nothing anyway.
    m_kind = kind;
    if (!m_panel) {
        return;
    }
    place();
    // A panel made while the owner is hidden stays hidden until setShown(true).
    if (m_owner->isVisible()) {
        m_panel->show();
        m_panel->raise();
    }
}

QWidget *OverlayPanelHost::create(Kind kind)
{
    // The panels' requests arrive queued, so closing one never deletes it under its own code.
    switch (kind) {
    case Kind::Images: {
        auto *images = new ImageControlPanel(m_engine, m_owner);
        connect(
            images, &ImageControlPanel::clickedImageOnPanel, this,
            [this](ImageControlPanel *, const QString &name) { emit imageEditRequested(name); },
            Qt::QueuedConnection);
        connect(
            images, &ImageControlPanel::clickedHideOnPanel, this, [this] { closeIf(Kind::Images); },
            Qt::QueuedConnection);
        return images;
    }
    case Kind::Texts: {
        auto *texts = new TextControlPanel(m_engine, m_owner);
        connect(
            texts, &TextControlPanel::clickedTextOnTCPanel, this,
            [this](TextControlPanel *, const QString &name) { emit textEditRequested(name); },
            Qt::QueuedConnection);
        connect(
            texts, &TextControlPanel::clickedHideOnTCPanel, this, [this] { closeIf(Kind::Texts); },
            Qt::QueuedConnection);
        return texts;
    }
    case Kind::Assets: {
        auto *assets = new AssetsControlPanel(m_engine, m_owner);
        connect(
            assets, &AssetsControlPanel::clickedHideOnACPanel, this, [this] { closeIf(Kind::Assets); },
            Qt::QueuedConnection);
        return assets;
    }
    case Kind::Themes: {
        auto *themes = new ThemeControlPanel(m_owner);
        connect(
            themes, &ThemeControlPanel::clickedHideOnPanel, this, [this] { closeIf(Kind::Themes); },
            Qt::QueuedConnection);
        return themes;
    }
    }
    // Reached only for a Kind value outside the four cases.
    return nullptr;
}

void OverlayPanelHost::closeIf(Kind kind)
{
    // The kind check stops a late queued Hide from a panel that is already closed from closing a
    // newer panel of another kind.
    if (m_panel && m_kind == kind) {
        close();
    }
}

void OverlayPanelHost::close()
{
    if (QWidget *panel = m_panel.data()) {
        // The pointer is cleared before the delete, so anything run during the deletion sees no
        // open panel.
        m_panel = nullptr;
        delete panel;
    }
}

void OverlayPanelHost::place()
{
    if (!m_panel) {
        return;
    }
    const QRect preview = m_previewArea();
    const int wanted = m_kind == Kind::Themes ? ThemePanelWidth : OverlayPanelWidth;
    // Example: a 600-pixel-wide preview gives the themes panel 600 instead of 720, and the other
    // panels 280; x is right() - width + 1 so the panel's right edge lines up with the preview's.
    const int width = qMin(wanted, preview.width());
    m_panel->setGeometry(preview.right() - width + 1, preview.top(), width, preview.height());
}

void OverlayPanelHost::setShown(bool shown)
{
    if (!m_panel) {
        return;
    }
    if (shown) {
        place();
        m_panel->show();
    } else {
        m_panel->hide();
    }
}

void OverlayPanelHost::refresh()
{
    // Only a panel that derives from OverlayPanel has its list rebuilt; any other open panel is
    // left as it is.
    if (auto *list = dynamic_cast<OverlayPanel *>(m_panel.data())) {
        list->updateList();
    }
}
