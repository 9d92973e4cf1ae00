// The whole-screen selector on the engine double.
#include "monitorselectordialog.h"
#include "selectortestsupport.h"

#include <QListWidget>

using namespace selectortest;

namespace {

// Monitor number of a monitor source; -1 when it is missing or of another type.
int monitorOf(const QString &name, int *sourceType = nullptr)
{
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return -1;
    }
    const int monitor = type == LMR_SOURCE_MONITOR ? static_cast<LMRMonitorSettings *>(record)->monitor : -1;
    if (sourceType) {
        *sourceType = type;
    }
    service->deleteSourceSetting(type, record);
    return monitor;
}

const QString Fixed = QStringLiteral("[全屏]");

} // namespace

class TestMonitorSelectorDialog : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;

private:
    // Finds the list by its object name "listWidgetMonitor", so renaming that widget in the
    // dialog's form makes every test here fail.
    static QListWidget *list(MonitorSelectorDialog &dialog)
    {
        return dialog.findChild<QListWidget *>(QStringLiteral("listWidgetMonitor"));
    }

private slots:
    // Runs before each test, so each one starts on a fresh engine that reports two monitors,
    // numbered 0 and 1, in that order.
    void init()
    {
        QVERIFY(startEngine());
        lmrfake::setMonitors({{0, "Screen 0 (1920x1080)"}, {1, "Screen 1 (1280x1024)"}});
    }

    // Runs after each test, so sources and call counts do not carry over into the next test.
    void cleanup() { stopEngine(); }

    void addingCreatesAMonitorSourceUnderTheFixedName()
    {
        MonitorSelectorDialog dialog(m_app.services());
        // An empty name opens the dialog for adding. The checks below show the source already
        // exists under the fixed name right after open, set to the first listed monitor, before OK
        // is pressed.
        dialog.open(QString());
        int type = -1;
        QCOMPARE(monitorOf(Fixed, &type), 0);
        QCOMPARE(type, int(LMR_SOURCE_MONITOR));
        QCOMPARE(list(dialog)->count(), 2);
        QCOMPARE(list(dialog)->currentRow(), 0);
        // Changing the row rewrites the existing source at once. The monitor becomes 1 while
        // CreateSource is still counted only once.
        list(dialog)->setCurrentRow(1);
        QCOMPARE(monitorOf(Fixed), 1);
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);

        dialog.didClickedOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(sceneNames(), QStringList{Fixed});
        QCOMPARE(QString::fromStdString(lmrfake::currentSource()), Fixed);
        // The parameters carry the display name of the chosen monitor, not its number.
        QCOMPARE(dialog.parameters().value("monitorName").toString(), QStringLiteral("Screen 1 (1280x1024)"));
    }

    void cancelWhileAddingLeavesNothing()
    {
        MonitorSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        QVERIFY(sceneNames().contains(Fixed));
        // Cancelling an add removes the source that open had created, leaving no scene at all.
        dialog.didClickedCancel();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(sceneNames().isEmpty());
    }

    void editingChangesTheExistingSourceAndCancelRestoresIt()
    {
        // The source is created through the service rather than the dialog. The calls are then
        // cleared so the CreateSource count checked below covers only what the dialog does.
        LMRMonitorSettings existing{};
        existing.monitor = 1;
        existing.name = "Screen 1 (1280x1024)";
        existing.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_MONITOR, Fixed, &existing, 1, -1) >= 0);
        lmrfake::clearCalls();

        MonitorSelectorDialog dialog(m_app.services());
        dialog.open(Fixed);
        // Opening with an existing name selects the row of the monitor already stored there, which
        // is row 1 for monitor 1.
        QCOMPARE(list(dialog)->currentRow(), 1);
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        list(dialog)->setCurrentRow(0);
        QCOMPARE(monitorOf(Fixed), 0);
        dialog.didClickedCancel();
        // Cancelling an edit puts the stored monitor back to what it was before the dialog opened,
        // and the source itself stays.
        QCOMPARE(monitorOf(Fixed), 1);
        QCOMPARE(sceneNames(), QStringList{Fixed});
    }

    void refreshKeepsTheChosenMonitor()
    {
        MonitorSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        list(dialog)->setCurrentRow(1);
        // Monitor 0 disappears and monitor 5 takes row 0, but monitor 1 stays at row 1. Refresh
        // therefore keeps row 1 chosen, and because the choice is unchanged it sends no
        // UpdateSourceSetting.
        lmrfake::setMonitors({{5, "Screen 5 (800x600)"}, {1, "Screen 1 (1280x1024)"}});
        lmrfake::clearCalls();
        dialog.didClickedRefresh();
        QCOMPARE(list(dialog)->count(), 2);
        QCOMPARE(list(dialog)->currentRow(), 1);
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);
        dialog.didClickedOK();
        QCOMPARE(monitorOf(Fixed), 1);
    }

    void noMonitorsLeavesSaveWithoutEffect()
    {
        // With an empty monitor list there is nothing to choose from.
        lmrfake::setMonitors({});
        MonitorSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        // The dialog is shown so that the visibility check below shows OK did not close it.
        dialog.show();
        dialog.didClickedOK();
        // OK with no monitor leaves the dialog open instead of accepting it.
        QVERIFY(dialog.isVisible());
        dialog.didClickedCancel();
        QVERIFY(sceneNames().isEmpty());
    }
};

QTEST_MAIN(TestMonitorSelectorDialog)

#include "tst_monitorselectordialog.moc"
