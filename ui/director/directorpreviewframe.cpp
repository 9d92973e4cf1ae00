/*
 * Shows the preview scene with four exclusive template buttons and buttons that open the image,
 * text and assets dialogs. Dropped slot videos go to the engine's preview through the handler
 * built in the constructor. Checking a template, whether by the user or by loadState, sets it on
 * the engine, stores it as TpltMode and emits changeTemplate.
 */
#include "directorpreviewframe.h"

#include "assetscontroldialog.h"
#include "directorsettings.h"
#include "imageselectordialog.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "textselectordialog.h"
#include "ui_directorpreviewframe.h"

#include <QButtonGroup>

DirectorPreviewFrame::DirectorPreviewFrame(const LMRWindowServices &services, QWidget *parent)
    : DirectorSceneFrame(
          services,
          [engine = services.engine](int slot, int x, int y) {
              return engine->dragSourceToPreview(slot, x, y);
          },
          parent),
      ui(new Ui::DirectorPreviewFrame)
{
    ui->setupUi(this);
    setUpScene(QStringLiteral("directorpreviewframe.qss"), ui->layoutVideo);

    m_templates = new QButtonGroup(this);
    m_templates->setObjectName(QStringLiteral("buttonGroupTemplate"));
    // Ids 1..4 are the template numbers passed to the engine and stored in settings; button 1 is
    // also the fallback.
    m_templates->addButton(ui->buttonTplt1, 1);
    m_templates->addButton(ui->buttonTplt2, 2);
    m_templates->addButton(ui->buttonTplt3, 3);
    m_templates->addButton(ui->buttonTplt4, 4);
    // buttonToggled fires both for the button losing the check and for the one gaining it, hence
    // the isChecked test in the slot.
    connect(m_templates, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &DirectorPreviewFrame::didCheckedTemplate);
    connect(ui->buttonImage, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedImage);
    connect(ui->buttonText, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedText);
    connect(ui->buttonAssets, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedAssets);
}

DirectorPreviewFrame::~DirectorPreviewFrame()
{
    delete ui;
}

void DirectorPreviewFrame::loadState()
{
    // Without an app context, tpltMode returns its default of 1.
    QSettings *settings = appContext() ? appContext()->appSettings() : nullptr;
    QAbstractButton *button = m_templates->button(LMRDirectorSettings::tpltMode(settings));
    // A stored id outside 1..4 has no button and falls back to template 1.
    if (!button) {
        button = ui->buttonTplt1;
    }
    // setChecked on an already checked button emits nothing, so the slot is called directly to
    // make sure the engine still receives the template.
    if (button->isChecked()) {
        didCheckedTemplate(button, true);
    } else {
        button->setChecked(true);
    }
}

int DirectorPreviewFrame::checkedTemplate() const
{
    return m_templates->checkedId();
}

void DirectorPreviewFrame::didCheckedTemplate(QAbstractButton *checkedButton, bool isChecked)
{
    // Ignores the unchecking half of a switch so each change is applied once.
    if (!isChecked) {
        return;
    }
    const int id = m_templates->id(checkedButton);
    engine()->setTemplate(id);
    if (appContext()) {
        LMRDirectorSettings::setTpltMode(appContext()->appSettings(), id);
    }
    emit changeTemplate(id);
}

void DirectorPreviewFrame::didClickedImage()
{
    ImageSelectorDialog::run(services(), window(), QString());
}

void DirectorPreviewFrame::didClickedText()
{
    TextSelectorDialog::run(services(), window(), QString());
}

void DirectorPreviewFrame::didClickedAssets()
{
    // The assets dialog runs modally over the top-level window and is destroyed when exec returns.
    AssetsControlDialog dialog(engine(), window());
    dialog.exec();
}
