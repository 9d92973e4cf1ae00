/*
 * Puts a picture source into the scene, or edits one, and sets its opacity. open either reads an
 * existing picture or asks for a file first; if that first choice is cancelled, run returns
 * NotShown. applyFile creates the source once and afterwards only updates it. The slider sends
 * opacity to the engine at once. The opacity is stored separately in the sourceSettings QSettings
 * under "<name>/opaque". OK gives the source its final name and saves the opacity; reject puts the
 * opened file and opacity back, or removes the picture this dialog created.
 */
#include "imageselectordialog.h"

#include "lmrobsservice.h"
#include "lmrservices.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "selectorchoosers.h"
#include "selectorrecords.h"
#include "ui_imageselectordialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>

namespace {

const QString KeyEditMode = QStringLiteral("editMode");
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyFirstSourceName = QStringLiteral("firstSourceName");
const QString KeyFilePath = QStringLiteral("filePath");
const QString KeyOpaque = QStringLiteral("opaque");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyLastFilePath = QStringLiteral("lastFilePath");
const QString KeyLastOpaque = QStringLiteral("lastOpaque");

QString str(const QJsonObject &o, const QString &key)
{
    return o.value(key).toString();
}

} // namespace

int ImageSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName)
{
    ImageSelectorDialog dialog(services, parent);
    // Cancelling the first file choice of a new picture closes the dialog before it is ever shown.
    if (!dialog.open(sourceName)) {
        return NotShown;
    }
    return dialog.exec();
}

ImageSelectorDialog::ImageSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::ImageSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("ImageSelectorDialog"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("imageselectordialog.qss"), ui->frameTitleBar);

    // The preview label doubles as a button: a click opens the file chooser, like Explore does.
    m_preview = new QELabel(ui->widgetPreview);
    m_preview->setObjectName(QStringLiteral("labelPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setAspectRatioMode(Qt::KeepAspectRatio);
    m_preview->setCursor(Qt::PointingHandCursor);
    ui->widgetPreview->layout()->addWidget(m_preview);

    // Opacity is in percent. The starting value of 100 is kept in m_state too, so it matches the
    // slider.
    ui->sliderOpaque->setRange(0, 100);
    ui->sliderOpaque->setValue(100);
    m_state.insert(KeyOpaque, 100);
    m_state.insert(KeyEditMode, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &ImageSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &ImageSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &ImageSelectorDialog::didClickedCancel);
    connect(ui->buttonExplore, &QPushButton::clicked, this, &ImageSelectorDialog::didClickedExplore);
    connect(m_preview, &QELabel::clicked, this, &ImageSelectorDialog::didClickedExplore);
    connect(ui->sliderOpaque, &QSlider::valueChanged, this, &ImageSelectorDialog::didChangedOpaque);
}

ImageSelectorDialog::~ImageSelectorDialog()
{
    delete ui;
}

bool ImageSelectorDialog::open(const QString &sourceName)
{
    LMROBSService *service = engine();
    bool found = false;
    if (!sourceName.isEmpty()) {
        int type = -1;
        void *record = nullptr;
        // Every record returned is freed below whatever its type, so its text is copied into
        // QStrings first.
        if (service->getSourceSettingByName(sourceName, &type, &record)) {
            // Only a picture is edited here; anything else of that name is left alone.
            if (type == LMR_SOURCE_IMAGE && record) {
                const auto *image = static_cast<const LMRImageSettings *>(record);
                QSettings *extras = appContext()->sourceSettings();
                // Opacity lives outside the engine, in a QSettings group named after the source;
                // for example a source "cat.png" reads "cat.png/opaque", defaulting to 100.
                const int opaque = extras->value(sourceName + QStringLiteral("/opaque"), 100).toInt();
                m_state.insert(KeyLastSourceName, sourceName);
                // A null file pointer becomes an empty path.
                m_state.insert(KeyLastFilePath, QString::fromUtf8(image->file ? image->file : ""));
                m_state.insert(KeyLastOpaque, opaque);
                m_state.insert(KeySourceName, sourceName);
                m_state.insert(KeyFilePath, str(m_state, KeyLastFilePath));
                m_state.insert(KeyOpaque, opaque);
                found = true;
            }
            service->deleteSourceSetting(type, record);
        }
    }
    // A name the engine does not know is a new picture: nothing else may be changed by mistake.
    m_state.insert(KeyEditMode, found);
    if (found) {
        // The engine's setOpacity and updateSourceSetting take no name, so the edited source is
        // made current here.
        service->selectSource(sourceName);
        showPreview(str(m_state, KeyFilePath));
        // Blocked so restoring the saved value does not call setOpacity on a source that already
        // has it.
        const QSignalBlocker blocker(ui->sliderOpaque);
        ui->sliderOpaque->setValue(m_state.value(KeyLastOpaque).toInt());
        return true;
    }
    QString path;
    if (!chooseFile(path)) {
        return false;
    }
    showPreview(path);
    // Lets the preview paint before the engine call in applyFile.
    QCoreApplication::processEvents();
    applyFile(path);
    return true;
}

bool ImageSelectorDialog::chooseFile(QString &path)
{
    return LMRSelectorChoosers::chooseFileOfKind(LMRFileChoice::Image, tr("Select Image File"),
                                                 appContext() ? appContext()->appSettings() : nullptr, path);
}

void ImageSelectorDialog::showPreview(const QString &path)
{
    m_preview->setImageAddress(path);
}

void ImageSelectorDialog::applyFile(const QString &path)
{
    // Example: choosing the file already in use returns here, as does an empty or missing path, so
    // the engine sees no call.
    if (path.isEmpty() || !QFileInfo::exists(path) || path == str(m_state, KeyFilePath)) {
        return;
    }
    LMROBSService *service = engine();
    const bool editing = m_state.value(KeyEditMode).toBool();
    LMRImageRecord image(path, !editing);
    // The name is generated from the record and the file name, such as "cat.png" from
    // "/pics/cat.png".
    const QString name =
        LMROBSService::makeSourceName(LMR_SOURCE_IMAGE, image.record(), QFileInfo(path).fileName());
    if (!editing) {
        // Only a source that really exists is edited afterwards.
        if (service->createSource(LMR_SOURCE_IMAGE, name, image.record(), 1, -1) < 0) {
            return;
        }
        // Kept so OK can rename, and Cancel remove, the source this dialog created.
        m_state.insert(KeyFirstSourceName, name);
        m_state.insert(KeyEditMode, true);
    } else {
        service->updateSourceSetting(LMR_SOURCE_IMAGE, image.record());
    }
    // The engine still holds the source under its first name; OK renames it to this one.
    m_state.insert(KeySourceName, name);
    m_state.insert(KeyFilePath, path);
    showPreview(path);
}

void ImageSelectorDialog::didClickedExplore()
{
    QString path;
    if (chooseFile(path)) {
        applyFile(path);
    }
}

void ImageSelectorDialog::didChangedOpaque(int value)
{
    // Sent to the engine at once and kept so OK can store it.
    engine()->setOpacity(value);
    m_state.insert(KeyOpaque, value);
}

void ImageSelectorDialog::didClickedOK()
{
    const QString name = str(m_state, KeySourceName);
    if (name.isEmpty()) {
        // No picture was put into the scene: nothing to keep.
        QDialog::reject();
        return;
    }
    LMROBSService *service = engine();
    QSettings *extras = appContext()->sourceSettings();
    // The source still carries the name it had when it was opened or created.
    QString current = str(m_state, KeyLastSourceName);
    if (current.isEmpty()) {
        current = str(m_state, KeyFirstSourceName);
    }
    if (!current.isEmpty()) {
        // The group under the old name is removed first, so a rename leaves no stale opacity
        // behind. Example: "a.png" renamed to "b.png" drops "a.png/opaque" and writes
        // "b.png/opaque".
        extras->remove(current);
        if (current != name) {
            service->renameSource(current, name);
        }
    }
    extras->setValue(name + QStringLiteral("/opaque"), m_state.value(KeyOpaque).toInt(100));
    // sync writes the settings out before the dialog closes.
    extras->sync();
    service->selectSource(name);
    accept();
}

void ImageSelectorDialog::didClickedCancel()
{
    reject();
}

// Esc and the close button also end here, since QDialog routes them to reject.
void ImageSelectorDialog::reject()
{
    LMROBSService *service = engine();
    const QString lastName = str(m_state, KeyLastSourceName);
    // Editing: the opened file is restored only if it was changed, and the opacity is always set
    // back to its opened value.
    if (!lastName.isEmpty()) {
        service->selectSource(lastName);
        const QString lastFile = str(m_state, KeyLastFilePath);
        if (lastFile != str(m_state, KeyFilePath)) {
            LMRImageRecord image(lastFile, false);
            service->updateSourceSetting(LMR_SOURCE_IMAGE, image.record());
        }
        service->setOpacity(m_state.value(KeyLastOpaque).toInt(100));
    } else if (!str(m_state, KeyFirstSourceName).isEmpty()) {
        const QString created = str(m_state, KeyFirstSourceName);
        service->selectSource(created);
        service->removeCurrentSource();
        QSettings *extras = appContext()->sourceSettings();
        extras->remove(created);
        extras->remove(str(m_state, KeySourceName));
        extras->sync();
    }
    QDialog::reject();
}
