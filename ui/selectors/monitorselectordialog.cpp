/*
 * Lets the user pick a monitor for the full-screen source "[全屏]". open reads the edited source,
 * then refresh has the engine build the preview source "MonitorSelector" and fill m_list. Each row
 * change calls apply, which creates the source under its fixed name once and afterwards only
 * updates it. finishSelection runs once, guarded by m_closed, from done or from the destructor. It
 * frees the list and calls LMRSelectorCapture::finish with a callback that writes back the opened
 * monitor. m_opened marks that open has run.
 */
#include "monitorselectordialog.h"

#include "lmrobsservice.h"
#include "selectorcapture.h"
#include "selectorrecords.h"
#include "ui_monitorselectordialog.h"

#include <QListWidget>

namespace {

const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyMonitorId = QStringLiteral("monitorId");
const QString KeyMonitorName = QStringLiteral("monitorName");
const QString KeyLastMonitorId = QStringLiteral("lastMonitorId");
const QString KeyLastMonitorName = QStringLiteral("lastMonitorName");

using LMRSelectorCapture::text;

} // namespace

QString MonitorSelectorDialog::fixedSourceName()
{
    // A created monitor source always gets this name, so no rename is needed.
    return QStringLiteral("[全屏]");
}

QString MonitorSelectorDialog::previewSourceName()
{
    return QStringLiteral("MonitorSelector");
}

int MonitorSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName)
{
    MonitorSelectorDialog dialog(services, parent);
    dialog.open(sourceName);
    return dialog.exec();
}

MonitorSelectorDialog::MonitorSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::MonitorSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("MonitorSelectorDialog"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("monitorselectordialog.qss"), ui->frameTitleBar);
    // Add mode until open finds an existing monitor source.
    m_params.insert(KeyEditMode, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &MonitorSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &MonitorSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &MonitorSelectorDialog::didClickedCancel);
    connect(ui->buttonRefresh, &QPushButton::clicked, this, &MonitorSelectorDialog::didClickedRefresh);
    connect(ui->listWidgetMonitor, &QListWidget::currentRowChanged, this,
            &MonitorSelectorDialog::didMonitorSelectionChanged);
}

MonitorSelectorDialog::~MonitorSelectorDialog()
{
    // Destroyed without an answer (the program quit while it was open): as Cancel, so that neither
    // the list's preview source nor a half-made source stays in the scene and its file.
    if (m_opened && !m_closed)
        finishSelection(QDialog::Rejected);
    releaseList();
    delete ui;
}

void MonitorSelectorDialog::releaseList()
{
    LMROBSService::freeSourceList(LMR_SOURCE_MONITOR, &m_list);
    m_list.count = 0;
}

void MonitorSelectorDialog::open(const QString &sourceName)
{
    // Set first, so the destructor knows it has cleanup to do even if open returns early.
    m_opened = true;
    LMRSelectorCapture::readEdited(engine(), sourceName, LMR_SOURCE_MONITOR,
                                   [this, &sourceName](const void *record) {
                                       const auto *monitor = static_cast<const LMRMonitorSettings *>(record);
                                       m_params.insert(KeyLastSourceName, sourceName);
                                       m_params.insert(KeySourceName, sourceName);
                                       // The monitor number is stored as an int. The current keys
                                       // copy the Last ones, so an untouched choice matches the
                                       // opened source.
                                       m_params.insert(KeyLastMonitorId, int(monitor->monitor));
                                       m_params.insert(KeyLastMonitorName, text(monitor->name));
                                       m_params.insert(KeyMonitorId, m_params.value(KeyLastMonitorId));
                                       m_params.insert(KeyMonitorName, m_params.value(KeyLastMonitorName));
                                       m_params.insert(KeyEditMode, true);
                                   });
    refresh(true);
}

void MonitorSelectorDialog::didClickedRefresh()
{
    refresh(false);
}

void MonitorSelectorDialog::refresh(bool opening)
{
    releaseList();
    // A negative count is treated as an empty list.
    const int count = engine()->createMonitorSource(previewSourceName(), &m_list, 1, -1);
    if (count < 0) {
        m_list.count = 0;
    }
    QStringList names;
    for (int i = 0; i < m_list.count && i < LMR_MAX_LIST_ITEMS; ++i)
        names.append(text(m_list.items[i].name));
    // -1 stands for no wanted monitor when none is stored; a row must match both number and name.
    const int wantedId = m_params.value(KeyMonitorId).toInt(-1);
    const QString wantedName = m_params.value(KeyMonitorName).toString();
    LMRSelectorCapture::fillList(
        ui->listWidgetMonitor, names,
        [&](int row) { return m_list.items[row].monitor == wantedId && names.at(row) == wantedName; },
        opening);
}

void MonitorSelectorDialog::didMonitorSelectionChanged()
{
    const int row = ui->listWidgetMonitor->currentRow();
    // Guards against -1 after the widget is cleared and against rows beyond m_list.
    if (row < 0 || row >= m_list.count) {
        return;
    }
    m_params.insert(KeyMonitorId, int(m_list.items[row].monitor));
    m_params.insert(KeyMonitorName, text(m_list.items[row].name));
    apply();
}

void MonitorSelectorDialog::apply()
{
    LMROBSService *service = engine();
    const bool editing = m_params.value(KeyEditMode).toBool();
    // The last argument is true only while adding.
    LMRMonitorRecord monitor(m_params.value(KeyMonitorId).toInt(), m_params.value(KeyMonitorName).toString(),
                             !editing);
    if (editing) {
        // sourceName is the opened name or the fixed name, both names the engine knows, so the
        // update reaches that source.
        service->selectSource(m_params.value(KeySourceName).toString());
        service->updateSourceSetting(LMR_SOURCE_MONITOR, monitor.record());
        return;
    }
    // If creation fails the dialog stays in add mode, and the next selection tries again.
    if (service->createSource(LMR_SOURCE_MONITOR, fixedSourceName(), monitor.record(), 1, -1) >= 0) {
        m_params.insert(KeySourceName, fixedSourceName());
        m_params.insert(KeyEditMode, true);
    }
}

void MonitorSelectorDialog::didClickedOK()
{
    // Without a monitor there is nothing to keep.
    if (m_params.value(KeySourceName).toString().isEmpty()) {
        return;
    }
    accept();
}

void MonitorSelectorDialog::didClickedCancel()
{
    reject();
}

void MonitorSelectorDialog::done(int result)
{
    // done may be reached after the destructor path or twice; the cleanup runs only once.
    if (!m_closed)
        finishSelection(result);
    QDialog::done(result);
}

void MonitorSelectorDialog::finishSelection(int result)
{
    // Set first, so the destructor does not run this again.
    m_closed = true;
    releaseList();
    // An added monitor source has its fixed name from the start: nothing to rename.
    const QString name = m_params.value(KeySourceName).toString();
    const QString lastName = m_params.value(KeyLastSourceName).toString();
    // Example: adding with "[全屏]" created gives a current name of "[全屏]" too; if creation failed,
    // both names are empty.
    const bool adding = lastName.isEmpty();
    LMRSelectorCapture::finish(
        engine(), result, previewSourceName(), name, adding ? name : lastName, adding, [this] {
            // Nothing to restore when no monitor was opened.
            const QString lastMonitor = m_params.value(KeyLastMonitorName).toString();
            if (lastMonitor.isEmpty())
                return;
            LMRMonitorRecord monitor(m_params.value(KeyLastMonitorId).toInt(), lastMonitor, false);
            engine()->updateSourceSetting(LMR_SOURCE_MONITOR, monitor.record());
        });
}
