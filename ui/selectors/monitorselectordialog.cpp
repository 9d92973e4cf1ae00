#include "monitorselectordialog.h"

#include "lmrobsservice.h"
#include "selectorrecords.h"
#include "ui_monitorselectordialog.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace {

const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyMonitorId = QStringLiteral("monitorId");
const QString KeyMonitorName = QStringLiteral("monitorName");
const QString KeyLastMonitorId = QStringLiteral("lastMonitorId");
const QString KeyLastMonitorName = QStringLiteral("lastMonitorName");

} // namespace

QString MonitorSelectorDialog::fixedSourceName()
{
    return QStringLiteral("[全屏]");
}

QString MonitorSelectorDialog::previewSourceName()
{
    return QStringLiteral("MonitorSelector");
}

int MonitorSelectorDialog::run(QWidget *parent, const QString &sourceName)
{
    MonitorSelectorDialog dialog(parent);
    dialog.open(sourceName);
    return dialog.exec();
}

MonitorSelectorDialog::MonitorSelectorDialog(QWidget *parent)
    : LMRSelectorFrame(parent), ui(new Ui::MonitorSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("MonitorSelectorDialog"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("monitorselectordialog.qss"), ui->frameTitleBar);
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
    LMROBSService *service = LMROBSService::instance();
    if (!sourceName.isEmpty()) {
        int type = -1;
        void *record = nullptr;
        if (service->getSourceSettingByName(sourceName, &type, &record)) {
            if (type == LMR_SOURCE_MONITOR && record) {
                const auto *monitor = static_cast<const LMRMonitorSettings *>(record);
                m_params.insert(KeyLastSourceName, sourceName);
                m_params.insert(KeySourceName, sourceName);
                m_params.insert(KeyLastMonitorId, int(monitor->monitor));
                m_params.insert(KeyLastMonitorName, QString::fromUtf8(monitor->name ? monitor->name : ""));
                m_params.insert(KeyMonitorId, m_params.value(KeyLastMonitorId));
                m_params.insert(KeyMonitorName, m_params.value(KeyLastMonitorName));
                m_params.insert(KeyEditMode, true);
            }
            service->deleteSourceSetting(type, record);
        }
        if (m_params.value(KeyEditMode).toBool()) {
            service->selectSource(sourceName);
        }
    }
    refresh(true);
}

void MonitorSelectorDialog::didClickedRefresh()
{
    refresh(false);
}

void MonitorSelectorDialog::refresh(bool opening)
{
    releaseList();
    const int count = LMROBSService::instance()->createMonitorSource(previewSourceName(), &m_list, 1, -1);
    if (count < 0) {
        m_list.count = 0;
    }
    int matched = -1;
    {
        const QSignalBlocker blocker(ui->listWidgetMonitor);
        ui->listWidgetMonitor->clear();
        const int wantedId = m_params.value(KeyMonitorId).toInt(-1);
        const QString wantedName = m_params.value(KeyMonitorName).toString();
        for (int i = 0; i < m_list.count && i < LMR_MAX_LIST_ITEMS; ++i) {
            const QString name = QString::fromUtf8(m_list.items[i].name ? m_list.items[i].name : "");
            ui->listWidgetMonitor->addItem(name);
            if (matched < 0 && m_list.items[i].monitor == wantedId && name == wantedName) {
                matched = i;
            }
        }
        if (matched >= 0) {
            ui->listWidgetMonitor->setCurrentRow(matched);
        }
    }
    // Nothing chosen yet: the first monitor is taken, so the preview shows something at once.
    if (matched < 0 && opening && ui->listWidgetMonitor->count() > 0) {
        ui->listWidgetMonitor->setCurrentRow(0);
    }
}

void MonitorSelectorDialog::didMonitorSelectionChanged()
{
    const int row = ui->listWidgetMonitor->currentRow();
    if (row < 0 || row >= m_list.count) {
        return;
    }
    m_params.insert(KeyMonitorId, int(m_list.items[row].monitor));
    m_params.insert(KeyMonitorName, QString::fromUtf8(m_list.items[row].name ? m_list.items[row].name : ""));
    apply();
}

void MonitorSelectorDialog::apply()
{
    LMROBSService *service = LMROBSService::instance();
    const bool editing = m_params.value(KeyEditMode).toBool();
    LMRMonitorRecord monitor(m_params.value(KeyMonitorId).toInt(), m_params.value(KeyMonitorName).toString(),
                             !editing);
    if (editing) {
        service->selectSource(m_params.value(KeySourceName).toString());
        service->updateSourceSetting(LMR_SOURCE_MONITOR, monitor.record());
        return;
    }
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
    if (m_closed) {
        QDialog::done(result);
        return;
    }
    m_closed = true;
    LMROBSService *service = LMROBSService::instance();
    // The list's preview source goes first, so what stays selected is the edited source.
    if (service->sourceExists(previewSourceName())) {
        service->selectSource(previewSourceName());
        service->removeCurrentSource();
    }
    releaseList();

    const QString name = m_params.value(KeySourceName).toString();
    const QString lastName = m_params.value(KeyLastSourceName).toString();
    if (result == QDialog::Accepted) {
        if (!lastName.isEmpty() && lastName != name) {
            service->renameSource(lastName, name);
        }
        service->selectSource(name);
    } else if (!lastName.isEmpty()) {
        const QString lastMonitor = m_params.value(KeyLastMonitorName).toString();
        service->selectSource(lastName);
        if (!lastMonitor.isEmpty()) {
            LMRMonitorRecord monitor(m_params.value(KeyLastMonitorId).toInt(), lastMonitor, false);
            service->updateSourceSetting(LMR_SOURCE_MONITOR, monitor.record());
        }
    } else if (!name.isEmpty()) {
        service->selectSource(name);
        service->removeCurrentSource();
    }
    QDialog::done(result);
}
