// The empty-scene tip: its picture is sharp at every screen scale (never a small image blown up).
#include "livetipswidget.h"

#include <QLabel>
#include <QtTest>

class TestLiveTipsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(lmrresources); }

    void pictureIsNeverScaledUp()
    {
        LiveTipsWidget tips;
        tips.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tips));
        auto *icon = tips.findChild<QLabel *>(QStringLiteral("labelIcon"));
        QVERIFY(icon);
        const QPixmap shown = icon->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // Device pixels of the picture cover the label's device pixels.
        const QSize needed = icon->size() * tips.devicePixelRatioF();
        QVERIFY2(shown.width() >= needed.width() && shown.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(needed.width())
                                .arg(needed.height())));
        // A small image blown up has edges several pixels wide: many half-transparent pixels for each
        // opaque one (about 0.8 for a 24-pixel glyph shown at 96); a sharp one about 0.06.
        const QImage image = shown.toImage();
        int soft = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                if (alpha >= 235)
                    ++opaque;
                else if (alpha > 20)
                    ++soft;
            }
        }
        QVERIFY(opaque > 0);
        QVERIFY2(double(soft) / opaque < 0.25, qPrintable(QString::number(double(soft) / opaque)));
    }
};

QTEST_MAIN(TestLiveTipsWidget)
#include "tst_livetipswidget.moc"
