// The picture of an empty director slot, as written to disk for libobs' image source.
#include "directorplaceholder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestDirectorPlaceholder : public QObject
{
    Q_OBJECT

private slots:
    void fileIsAReadablePicture_data();
    void fileIsAReadablePicture();
    void slotsCanBeToldApart();
    void damagedFileIsRewritten();
    void unusableFolderGivesNoPath();
};

void TestDirectorPlaceholder::fileIsAReadablePicture_data()
{
    QTest::addColumn<int>("slot");
    for (int slot = 0; slot < 5; ++slot)
        QTest::addRow("slot %d", slot + 1) << slot;
}

void TestDirectorPlaceholder::fileIsAReadablePicture()
{
    QFETCH(int, slot);
    QTemporaryDir dir;
    const QString folder = dir.filePath("a/b"); // missing folders are made
    const QString path = QString::fromStdString(lmr::writeSlotPlaceholder(slot, folder.toStdString()));
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), folder);

    QImage image(path);
    QCOMPARE(image.size(), QSize(640, 360));
    // Same pixels as the in-memory picture, the right way up (BMP rows are stored bottom-up).
    const lmr::PlaceholderPicture p = lmr::makeSlotPlaceholder(slot);
    for (const QPoint &at :
         {QPoint(0, 0), QPoint(320, 180), QPoint(639, 359), QPoint(18, 100), QPoint(300, 100)}) {
        const uint8_t *px = &p.rgb[size_t((at.y() * p.width + at.x()) * 3)];
        QCOMPARE(image.pixelColor(at), QColor(px[0], px[1], px[2]));
    }
    // Dark, not black: an empty slot must not look like a broken video.
    const QColor corner = image.pixelColor(2, 2);
    QVERIFY(corner.value() > 30 && corner.value() < 90);
}

void TestDirectorPlaceholder::slotsCanBeToldApart()
{
    // Each slot shows its own number.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            QVERIFY2(lmr::makeSlotPlaceholder(a).rgb != lmr::makeSlotPlaceholder(b).rgb,
                     qPrintable(QString("%1 and %2").arg(a + 1).arg(b + 1)));
    // The number is drawn in light ink in the middle.
    const lmr::PlaceholderPicture p = lmr::makeSlotPlaceholder(0);
    int light = 0;
    for (int y = 90; y < 270; ++y)
        for (int x = 260; x < 380; ++x)
            light += p.rgb[size_t((y * p.width + x) * 3)] > 150;
    QVERIFY(light > 1000);
}

void TestDirectorPlaceholder::damagedFileIsRewritten()
{
    QTemporaryDir dir;
    const QString path = QString::fromStdString(lmr::writeSlotPlaceholder(2, dir.path().toStdString()));
    QVERIFY(!path.isEmpty());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("half a picture");
    }
    QCOMPARE(QString::fromStdString(lmr::writeSlotPlaceholder(2, dir.path().toStdString())), path);
    QCOMPARE(QImage(path).size(), QSize(640, 360));
    // No temporary files left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestDirectorPlaceholder::unusableFolderGivesNoPath()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plain-file");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(lmr::writeSlotPlaceholder(0, file.toStdString()).empty());
    QVERIFY(lmr::writeSlotPlaceholder(0, (file + "/below").toStdString()).empty());
    QVERIFY(lmr::writeSlotPlaceholder(0, std::string()).empty());
}

QTEST_MAIN(TestDirectorPlaceholder)
#include "tst_directorplaceholder.moc"
