#include "windowselectordialog.h"

#include "lmrobsservice.h"
#include "selectorcapture.h"
#include "selectorrecords.h"
#include "ui_windowselectordialog.h"

#include <QListWidget>

namespace {

const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyWinId = QStringLiteral("winId");
const QString KeyWinName = QStringLiteral("winName");
const QString KeyLastWinId = QStringLiteral("lastWinId");
const QString KeyLastWinName = QStringLiteral("lastWinName");

using LMRSelectorCapture::text;

} // namespace

QString WindowSelectorDialog::previewSourceName()
{
    return QStringLiteral("WinCapSelector");
}

int WindowSelectorDialog::run(QWidget *parent, const QString &sourceName)
{
    WindowSelectorDialog dialog(parent);
    dialog.open(sourceName);
    return dialog.exec();
}

WindowSelectorDialog::WindowSelectorDialog(QWidget *parent)
    : LMRSelectorFrame(parent), ui(new Ui::WindowSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Select Window"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("windowselectordialog.qss"), ui->frameTitleBar);
    m_params.insert(KeyEditMode, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedCancel);
    connect(ui->buttonRefresh, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedRefresh);
    connect(ui->listWidgetWindow, &QListWidget::currentRowChanged, this,
            &WindowSelectorDialog::didWinCapSelectionChanged);
}

WindowSelectorDialog::~WindowSelectorDialog()
{
    releaseList();
    delete ui;
}

void WindowSelectorDialog::releaseList()
{
    LMROBSService::freeSourceList(LMR_SOURCE_WINDOW, &m_list);
    m_list.count = 0;
}

void WindowSelectorDialog::open(const QString &sourceName)
{
    LMRSelectorCapture::readEdited(sourceName, LMR_SOURCE_WINDOW, [this, &sourceName](const void *record) {
        const auto *window = static_cast<const LMRWindowSettings *>(record);
        m_params.insert(KeyLastSourceName, sourceName);
        m_params.insert(KeySourceName, sourceName);
        m_params.insert(KeyLastWinId, text(window->id));
        m_params.insert(KeyLastWinName, text(window->name));
        m_params.insert(KeyWinId, text(window->id));
        m_params.insert(KeyWinName, text(window->name));
        m_params.insert(KeyEditMode, true);
    });
    refresh(true);
}

void WindowSelectorDialog::didClickedRefresh()
{
    refresh(false);
}

void WindowSelectorDialog::refresh(bool opening)
{
    releaseList();
    if (LMROBSService::instance()->createWinCapSource(previewSourceName(), &m_list, 1, -1) < 0) {
        m_list.count = 0;
    }
    QStringList names;
    for (int i = 0; i < m_list.count && i < LMR_MAX_LIST_ITEMS; ++i)
        names.append(text(m_list.items[i].name));
    const QString wantedId = m_params.value(KeyWinId).toString();
    const QString wantedName = m_params.value(KeyWinName).toString();
    LMRSelectorCapture::fillList(
        ui->listWidgetWindow, names,
        [&](int row) { return text(m_list.items[row].id) == wantedId && names.at(row) == wantedName; },
        opening);
}

void WindowSelectorDialog::didWinCapSelectionChanged()
{
    const int row = ui->listWidgetWindow->currentRow();
    if (row < 0 || row >= m_list.count) {
        return;
    }
    m_params.insert(KeyWinId, text(m_list.items[row].id));
    m_params.insert(KeyWinName, text(m_list.items[row].name));
    apply();
}

void WindowSelectorDialog::apply()
{
    LMROBSService *service = LMROBSService::instance();
    const bool editing = m_params.value(KeyEditMode).toBool();
    const QString winName = m_params.value(KeyWinName).toString();
    LMRWindowRecord window(m_params.value(KeyWinId).toString(), winName, !editing);
    const QString name = LMROBSService::makeSourceName(LMR_SOURCE_WINDOW, window.record(), winName);
    if (editing) {
        const QString current = m_params.value(KeyLastSourceName).toString();
        service->selectSource(current.isEmpty() ? m_params.value(QStringLiteral("firstSourceName")).toString()
                                                : current);
        service->updateSourceSetting(LMR_SOURCE_WINDOW, window.record());
        m_params.insert(KeySourceName, name);
        return;
    }
    if (service->createSource(LMR_SOURCE_WINDOW, name, window.record(), 1, -1) >= 0) {
        m_params.insert(KeySourceName, name);
        m_params.insert(QStringLiteral("firstSourceName"), name);
        m_params.insert(KeyEditMode, true);
    }
}

void WindowSelectorDialog::didClickedOK()
{
    if (m_params.value(KeySourceName).toString().isEmpty()) {
        return;
    }
    accept();
}

void WindowSelectorDialog::didClickedCancel()
{
    reject();
}

void WindowSelectorDialog::done(int result)
{
    if (m_closed) {
        QDialog::done(result);
        return;
    }
    m_closed = true;
    releaseList();
    QString current = m_params.value(KeyLastSourceName).toString();
    const bool adding = current.isEmpty();
    if (adding)
        current = m_params.value(QStringLiteral("firstSourceName")).toString();
    LMRSelectorCapture::finish(
        result, previewSourceName(), m_params.value(KeySourceName).toString(), current, adding, [this] {
            const QString lastWindow = m_params.value(KeyLastWinName).toString();
            if (lastWindow.isEmpty())
                return;
            LMRWindowRecord window(m_params.value(KeyLastWinId).toString(), lastWindow, false);
            LMROBSService::instance()->updateSourceSetting(LMR_SOURCE_WINDOW, window.record());
        });
    QDialog::done(result);
}
