#include "directorpreviewframe.h"

#include "assetscontroldialog.h"
#include "directorsettings.h"
#include "imageselectordialog.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "qedialogs.h"
#include "textselectordialog.h"
#include "ui_directorpreviewframe.h"

#include <QButtonGroup>

DirectorPreviewFrame::DirectorPreviewFrame(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint), ui(new Ui::DirectorPreviewFrame),
      m_drop(this, [](int slot, int x, int y) {
          return LMROBSService::instance()->dragSourceToPreview(slot, x, y);
      })
{
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/directorpreviewframe.qss")));

    m_templates = new QButtonGroup(this);
    m_templates->setObjectName(QStringLiteral("buttonGroupTemplate"));
    m_templates->addButton(ui->buttonTplt1, 1);
    m_templates->addButton(ui->buttonTplt2, 2);
    m_templates->addButton(ui->buttonTplt3, 3);
    m_templates->addButton(ui->buttonTplt4, 4);
    connect(m_templates, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &DirectorPreviewFrame::didCheckedTemplate);
    connect(ui->buttonImage, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedImage);
    connect(ui->buttonText, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedText);
    connect(ui->buttonAssets, &QPushButton::clicked, this, &DirectorPreviewFrame::didClickedAssets);
}

DirectorPreviewFrame::~DirectorPreviewFrame()
{
    if (m_display) {
        m_display->removeEventFilter(this);
    }
    delete ui;
}

void DirectorPreviewFrame::setDisplay(LMRDisplay *display)
{
    if (m_display == display) {
        return;
    }
    if (m_display) {
        m_display->removeEventFilter(this);
        ui->layoutVideo->removeWidget(m_display);
    }
    m_display = display;
    m_drop.setDisplay(display);
    if (display) {
        ui->layoutVideo->addWidget(display);
        display->installEventFilter(this);
        display->show();
    }
}

void DirectorPreviewFrame::loadState()
{
    QSettings *settings = LMRServices::context() ? LMRServices::context()->appSettings() : nullptr;
    QAbstractButton *button = m_templates->button(LMRDirectorSettings::tpltMode(settings));
    if (!button) {
        button = ui->buttonTplt1;
    }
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
    if (!isChecked) {
        return;
    }
    const int id = m_templates->id(checkedButton);
    LMROBSService::instance()->setTemplate(id);
    if (LMRServices::context()) {
        LMRDirectorSettings::setTpltMode(LMRServices::context()->appSettings(), id);
    }
    emit changeTemplate(id);
}

void DirectorPreviewFrame::didClickedImage()
{
    ImageSelectorDialog::run(window(), QString());
}

void DirectorPreviewFrame::didClickedText()
{
    TextSelectorDialog::run(window(), QString());
}

void DirectorPreviewFrame::didClickedAssets()
{
    AssetsControlDialog dialog(window());
    dialog.exec();
}

bool DirectorPreviewFrame::event(QEvent *event)
{
    if (m_drop.handle(this, event)) {
        return true;
    }
    return QFrame::event(event);
}

bool DirectorPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display && m_drop.handle(m_display, event)) {
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
