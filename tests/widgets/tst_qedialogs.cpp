// The file chooser the selectors open: where it opens, what it offers, what it returns.
#include "qedialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace {

// Runs `answer` on the file dialog once it is shown (it is modal: the call that opened it is waiting).
void whenFileDialogShows(std::function<void(QFileDialog *)> answer)
{
    // The timer is created on the heap because this function returns before the dialog opens. It
    // polls every 20 ms and deletes itself with deleteLater once it finds the dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // openFileIn blocks inside the dialog's own event loop, and the timer still fires there.
        // The dialog is found as the active modal widget.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Until the dialog is visible, polling goes on.
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(20);
}

QString makeFile(const QTemporaryDir &dir, const char *name)
{
    QFile file(dir.filePath(QLatin1String(name)));
    // Opening for writing creates an empty file. The function returns that file's path, or an
    // empty string if the open fails.
    return file.open(QIODevice::WriteOnly) ? file.fileName() : QString();
}

} // namespace

class TestQEDialogs : public QObject
{
    Q_OBJECT

private slots:
    void openFileInOpensThereWithTheFirstFilter_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void openFileInOpensThereWithTheFirstFilter()
    {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        const QString clip = makeFile(folder, "talk.mp4");
        QVERIFY(!clip.isEmpty() && !makeFile(folder, "notes.txt").isEmpty());
        const QStringList filters{QStringLiteral("Media files (*.mp4 *.mkv)"),
                                  QStringLiteral("All files (*)")};

        QString openedIn;
        QString selectedFilter;
        QStringList listed;
        bool datesWhole = false;
        // The captures refer to this function's locals. openFileIn does not return until the
        // lambda has accepted or rejected the dialog, so those locals are still alive when it
        // runs.
        whenFileDialogShows([&](QFileDialog *dialog) {
            openedIn = dialog->directory().absolutePath();
            selectedFilter = dialog->selectedNameFilter();
            auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QAbstractItemModel *model = details ? details->model() : nullptr;
            // QFileSystemModel fills the details view asynchronously, so the test waits for rows
            // before reading them. If the dialog has no "treeView" child, nothing is listed and
            // the checks below fail.
            if (model && QTest::qWaitFor([&] { return model->rowCount(details->rootIndex()) > 0; })) {
                for (int row = 0; row < model->rowCount(details->rootIndex()); ++row)
                    listed << model->index(row, 0, details->rootIndex()).data().toString();
                // The date column holds its dates whole (once the view has laid out what it lists).
                datesWhole = QTest::qWaitFor([&] {
                    // Column 3 of QFileSystemModel holds the modification date. The column must be
                    // wider than the date text's width in the view's font.
                    const QString date = model->index(0, 3, details->rootIndex()).data().toString();
                    return !date.isEmpty() &&
                           details->columnWidth(3) > details->fontMetrics().horizontalAdvance(date);
                });
            }
            if (accept) {
                QApplication::setActiveWindow(dialog);
                if (QWidget *focused = dialog->focusWidget())
                    focused->clearFocus();
                dialog->selectFile(clip);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        QString path = folder.path();
        // path is passed in and out. The dialog opens in that folder; on accept, path takes the
        // chosen file, and on cancel it is left as the folder.
        const int result = QEDialogs::openFileIn(QStringLiteral("Select Video File"), filters, path);

        QCOMPARE(openedIn, QDir(folder.path()).absolutePath());
        QCOMPARE(selectedFilter, filters.first());
        // Only talk.mp4 shows, because the first filter is selected and it hides notes.txt.
        QCOMPARE(listed, QStringList{QStringLiteral("talk.mp4")});
        QVERIFY(datesWhole);
        QCOMPARE(result, accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(path, accept ? clip : folder.path());
    }
};

QTEST_MAIN(TestQEDialogs)
#include "tst_qedialogs.moc"
