/*
 * Tests three small widgets: the items and separators QEPopupMenu builds from a list of texts,
 * where LMRVerticalSlider places its pop-up relative to a button (as a static calculation and on a
 * shown window), and the pixels qeApplyDropShadow paints around a window's content.
 */
#include "lmrverticalslider.h"
#include "qedropshadow.h"
#include "qepopupmenu.h"

#include <QPushButton>
#include <QSlider>
#include <QtTest>

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void popupMenuItems_data();
    void popupMenuItems();
    void sliderPopupGeometry_data();
    void sliderPopupGeometry();
    void sliderPopsUpAboveItsButton();
    void dropShadow();
};

void TestSmallWidgets::popupMenuItems_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("one") << QStringList{QStringLiteral("Edit")};
    QTest::newRow("three") << QStringList{QStringLiteral("Edit"), QStringLiteral("Delete"),
                                          QStringLiteral("Up")};
}

void TestSmallWidgets::popupMenuItems()
{
    QFETCH(QStringList, texts);
    QEPopupMenu menu;
    QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
    menu.addItems(texts);
    const QList<QAction *> actions = menu.actions();
    // Separators go between items, not after them: n texts give 2n-1 actions and an empty list
    // gives none; three texts give Edit, separator, Delete, separator, Up.
    QCOMPARE(actions.size(), texts.isEmpty() ? 0 : texts.size() * 2 - 1);
    int index = 0;
    for (int i = 0; i < actions.size(); ++i) {
        QAction *action = actions.at(i);
        QCOMPARE(action->isSeparator(), i % 2 == 1);
        if (action->isSeparator())
            continue;
        QCOMPARE(action->text(), texts.at(index));
        // The data is the item's position among the texts (0, 1, 2), not its index in the action
        // list (0, 2, 4).
        QCOMPARE(action->data().toInt(), index);
        QVERIFY(!action->isIconVisibleInMenu());
        ++index;
    }
}

void TestSmallWidgets::sliderPopupGeometry_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QRect>("expected");
    // With a 12x145 pop-up: 100 + (24-12)/2 = 106 centres it, and bottom row 493 leaves 6 rows
    // above y 500, so the top is 493-144 = 349. The odd button gives 10 + 13/2 = 16.5, placed at
    // 16, and top 149 ends at row 293, again 6 above y 300.
    QTest::newRow("even button") << QRect(100, 500, 24, 24) << QRect(106, 349, 12, 145);
    QTest::newRow("odd button") << QRect(10, 300, 25, 20) << QRect(16, 149, 12, 145);
}

void TestSmallWidgets::sliderPopupGeometry()
{
    QFETCH(QRect, button);
    QFETCH(QRect, expected);
    const QRect r = LMRVerticalSlider::popupGeometry(button, QSize(12, 145));
    QCOMPARE(r, expected);
    // QRect::bottom is the last row inside, so bottom()+1 is the first row below the pop-up and
    // the difference is the free gap.
    QCOMPARE(button.top() - (r.bottom() + 1), 6);
}

void TestSmallWidgets::sliderPopsUpAboveItsButton()
{
    QWidget window;
    window.setGeometry(200, 300, 300, 300);
    auto *button = new QPushButton(&window);
    button->setGeometry(100, 200, 24, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    LMRVerticalSlider slider(&window);
    QCOMPARE(slider.width(), 12);
    QCOMPARE(slider.minimumHeight(), 75);
    QCOMPARE(slider.maximumHeight(), 145);
    slider.setValue(100); // full volume, set before the pop-up as callers do
    // Connected after setValue(100), so only changes made from here on are counted.
    QSignalSpy changed(&slider, &LMRVerticalSlider::valueChanged);
    slider.popupAbove(button);
    QCOMPARE(slider.value(), 100);
    QVERIFY(slider.windowFlags() & Qt::Popup);
    QVERIFY(slider.isVisible());
    QCOMPARE(slider.slider()->minimum(), 0);
    QCOMPARE(slider.slider()->maximum(), 100);
    const QRect buttonGlobal(button->mapToGlobal(QPoint(0, 0)), button->size());
    // The button's rectangle is mapped to the screen before the same static calculation, so the
    // pop-up is placed in global coordinates.
    QCOMPARE(slider.geometry(), LMRVerticalSlider::popupGeometry(buttonGlobal, QSize(12, 145)));
    slider.setValue(42);
    // Exactly one emission, carrying 42: popping up emitted nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 42);
}

// What the user sees: a dark soft band just around the window's content, inside the window's own
// margins, fading out before the window's edge.
void TestSmallWidgets::dropShadow()
{
    // A white backdrop with 20 pixels around the window lets any shadow show as darker grey in the
    // grab.
    QWidget backdrop;
    backdrop.resize(140, 140);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(white);
    backdrop.setAutoFillBackground(true);
    auto *window = new QWidget(&backdrop);
    window->setGeometry(20, 20, 100, 100);
    qeApplyDropShadow(window);
    auto *content = new QWidget(window);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    content->setAutoFillBackground(true);
    // The content fills only the contents rectangle, so the margins around it stay free for the
    // shadow.
    content->setGeometry(window->contentsRect());
    QVERIFY(window->contentsRect().left() > 0);

    const QImage image = backdrop.grab().toImage();
    const int y = 70;
    // Converts to backdrop coordinates, where the window starts at x 20.
    const int contentLeft = 20 + window->contentsRect().left();
    QCOMPARE(QColor(image.pixel(70, y)), QColor(Qt::red));
    // Right outside the content, inside the window: shadow.
    QVERIFY2(qGray(image.pixel(contentLeft - 1, y)) < 235,
             qPrintable(QString::number(qGray(image.pixel(contentLeft - 1, y)))));
    // Further out it has faded to the backdrop.
    QCOMPARE(QColor(image.pixel(5, y)), QColor(Qt::white));
    // The shadow is even around the content: no offset.
    const int contentRight = 20 + window->contentsRect().right();
    // Two pixels out on each side must be within 8 grey levels of each other.
    QVERIFY(qAbs(qGray(image.pixel(contentLeft - 2, y)) - qGray(image.pixel(contentRight + 2, y))) <= 8);
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
