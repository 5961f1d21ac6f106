// The balloon menu: its style sheet, arrow and setters, indented actions,
// staying open, and the aligner against given screen rectangles.

#include <balloonMenu/balloonMenu.h>
#include <balloonMenu/balloonMenuAligner.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

namespace {

// QRect edges are inclusive, so the last column is 999 and the last row 799; expected areas below
// use these numbers.
const QRect kScreens(0, 0, 1000, 800);
const QSize kMenuSize(120, 90);

// Builds the exact text the menu must produce, with paddings in CSS order: top, right, bottom,
// left. The comparison is by string, so a changed space in the menu's sheet fails the tests too.
QString styleSheetFor(int top, int right, int bottom, int left, int itemLeft)
{
    return QStringLiteral("QMenu { padding: %1px %2px %3px %4px; border: none; }"
                          "QMenu::item{ padding: 2px 10px 3px %5px;}")
        .arg(top)
        .arg(right)
        .arg(bottom)
        .arg(left)
        .arg(itemLeft);
}

} // namespace

// Menus are checked at three levels: numbers such as style sheets and rectangles, real popups
// driven by mouse clicks, and placement by an aligner that is given its screen rectangle, so
// results don't depend on the monitor.
class TestBalloonMenu : public QObject
{
    Q_OBJECT

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_balloonMenu")};

private slots:
    void initTestCase() { m_log.start(); }

    void styleSheets()
    {
        CBalloonMenu menu;
        // The default arrow points up and is 9 high, so the top padding is 5 + 9 = 14.
        QCOMPARE(menu.styleSheet(), styleSheetFor(14, 5, 5, 5, 5));
        menu.setArrowType(Qt::LeftArrow);
        QCOMPARE(menu.styleSheet(), styleSheetFor(5, 5, 5, 14, 5));
        menu.setArrowType(Qt::DownArrow);
        // A down arrow adds no padding; its room comes from the size hint instead.
        QCOMPARE(menu.styleSheet(), styleSheetFor(5, 5, 5, 5, 5));
        menu.setBorderRadius(20);
        // Half the radius is the least top and bottom padding, so that items keep clear of the
        // round corners: 20 / 2 = 10 wins over 5.
        QCOMPARE(menu.styleSheet(), styleSheetFor(10, 5, 10, 5, 5));
        menu.setBorderRadius(5); // 2.5 rounds to 3
        QCOMPARE(menu.styleSheet(), styleSheetFor(5, 5, 5, 5, 5));
        menu.setPaddings(QMargins(5, 2, 5, 2));
        // QMargins takes left, top, right, bottom. The vertical padding of 2 is less than the 3
        // from the radius, so 3 is used; the sides stay at 5.
        QCOMPARE(menu.styleSheet(), styleSheetFor(3, 5, 3, 5, 5));
        menu.setAdditionalLeftPaddingForItem(7);
        // The extra padding goes to the items alone: 5 + 7 = 12, with the menu's own left padding
        // unchanged.
        QCOMPARE(menu.styleSheet(), styleSheetFor(3, 5, 3, 5, 12));
    }

    void createdForAnOwnerWithIconActions()
    {
        QWidget owner;
        auto* action = new QAction(QIcon(QStringLiteral(":/icons/settingsPanel/none.svg")), QStringLiteral("Name"),
                                   &owner);
        // Has to come before the menu is created, because the item padding depends on whether the
        // owner has an action with an icon.
        owner.addAction(action);
        CBalloonMenu* menu = createBalloonMenu(&owner);
        QCOMPARE(menu->parent(), &owner);
        const int iconSize = owner.style()->pixelMetric(QStyle::PM_SmallIconSize);
        // The top is the bottom's 7 plus 9 for the arrow. The icon size is read from the style,
        // since it differs between styles.
        QCOMPARE(menu->styleSheet(), styleSheetFor(16, 5, 7, 5, 5 + iconSize));
        QCOMPARE(menu->arrowType(), Qt::UpArrow);

        QWidget plain;
        QCOMPARE(createBalloonMenu(&plain)->styleSheet(), styleSheetFor(16, 5, 7, 5, 5));
    }

    // Bad input is handled in two ways: an arrow type of none or an empty arrow size is refused
    // and the old value stays, while a negative position or radius is limited to -1 or 0.
    void settersRefuseOrLimit()
    {
        CBalloonMenu menu;
        menu.setArrowType(Qt::NoArrow);
        QCOMPARE(menu.arrowType(), Qt::UpArrow);
        menu.setArrowPos(-5);
        QCOMPARE(menu.arrowPos(), -1);
        menu.setArrowPos(30);
        QCOMPARE(menu.arrowPos(), 30);
        // Without an argument the position goes back to -1, which centres the arrow.
        menu.setArrowPos();
        QCOMPARE(menu.arrowPos(), -1);
        menu.setBorderRadius(-3);
        QCOMPARE(menu.borderRadius(), 0);
        menu.setArrowSize(QSize(0, 5));
        QCOMPARE(menu.arrowSize(), QSize(17, 9));
        // setProperty returns true only for a declared property that accepts the value, so this
        // also checks that the arrow type can be set by name.
        QVERIFY(menu.setProperty("arrowType", QVariant::fromValue(Qt::RightArrow)));
        QCOMPARE(menu.arrowType(), Qt::RightArrow);
    }

    void arrowRectangles_data()
    {
        QTest::addColumn<Qt::ArrowType>("type");
        QTest::addColumn<int>("position");
        QTest::addColumn<QRectF>("arrow");
        // All rows use a 100 x 50 window. Centred, the 17 wide arrow starts at 50 - 8.5 = 41.5;
        // for the side arrows the size is turned to 9 x 17 and starts at 25 - 8.5 = 16.5.
        QTest::newRow("up") << Qt::UpArrow << -1 << QRectF(41.5, 0, 17, 9);
        QTest::newRow("down") << Qt::DownArrow << -1 << QRectF(41.5, 41, 17, 9);
        QTest::newRow("left") << Qt::LeftArrow << -1 << QRectF(0, 16.5, 9, 17);
        QTest::newRow("right") << Qt::RightArrow << -1 << QRectF(91, 16.5, 9, 17);
        QTest::newRow("up at 20") << Qt::UpArrow << 20 << QRectF(11.5, 0, 17, 9);
        // The position is limited to the window's edge, 100, and the arrow is centred there: 100 -
        // 8.5 = 91.5. Half of it lies outside, which is why the outline check skips such rows.
        QTest::newRow("up past the edge") << Qt::UpArrow << 300 << QRectF(91.5, 0, 17, 9);
        QTest::newRow("left past the edge") << Qt::LeftArrow << 300 << QRectF(0, 41.5, 9, 17);
    }
    void arrowRectangles()
    {
        QFETCH(Qt::ArrowType, type);
        QFETCH(int, position);
        QFETCH(QRectF, arrow);
        CBalloonMenu menu;
        menu.setArrowType(type);
        menu.setArrowPos(position);
        QCOMPARE(menu.arrowRectFor(QSize(100, 50)), arrow);
        // Within the edges, the outline is one shape of body and arrow inside the window.
        if (position < 100) {
            const QRectF outline = menu.balloonPath(QSize(100, 50)).boundingRect();
            QVERIFY(QRectF(0, 0, 100, 50).contains(outline));
            // Allows the outline to fall short of the window by up to 2 pixels in each direction.
            QVERIFY(outline.width() >= 98 && outline.height() >= 48);
        }
    }

    // The qualified call to the QMenu hint on the same object gives the base value, so the test
    // holds for whatever font and style are in use.
    void sizeHintMakesRoomForTheArrow()
    {
        CBalloonMenu up;
        up.addAction(QStringLiteral("One"));
        CBalloonMenu down;
        down.addAction(QStringLiteral("One"));
        down.setArrowType(Qt::DownArrow);
        // Up: the top padding holds the arrow, which the hint gives back;
        // down: the arrow is added below the items.
        QCOMPARE(up.sizeHint().height(), up.QMenu::sizeHint().height() - 9);
        QCOMPARE(down.sizeHint().height(), down.QMenu::sizeHint().height() + 9);
        QCOMPARE(down.sizeHint().width(), up.sizeHint().width());
    }

    void indentedActionsIgnoreClicksOnTheIndent()
    {
        CBalloonMenu menu;
        QAction* first = menu.addAction(QStringLiteral("Indented entry"));
        QAction* second = menu.addAction(QStringLiteral("Plain entry"));
        QAction* stranger = new QAction(QStringLiteral("Not in the menu"), &menu);
        // An action that is not in the menu gets no indent, so the maximum stays 0.
        menu.setActionIndent(stranger);
        QCOMPARE(menu.maxIndent(), 0);
        menu.setActionIndent(first);
        QCOMPARE(menu.maxIndent(), CBalloonMenu::kActionIndent);
        QSignalSpy triggered(first, &QAction::triggered);
        menu.popup(QPoint(100, 100));
        // The row geometry and the clicks below need a menu that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QRect row = menu.actionGeometry(first);
        // 5 pixels in is still on the indent, and 40 pixels in is past it. Both offsets depend on
        // kActionIndent lying between them.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(row.left() + 5, row.center().y()));
        QCOMPARE(triggered.size(), 0);
        QVERIFY(menu.isVisible());
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
        QCOMPARE(triggered.size(), 1);

        // The indent has to go with the action, or the menu would keep reserving room for an entry
        // it no longer has.
        menu.removeAction(first);
        QCOMPARE(menu.maxIndent(), 0);
        Q_UNUSED(second);
    }

    // A style that draws rows without a background must not leave the
    // unmoved drawing of an indented entry under the moved one.
    void indentedEntryIsDrawnOnceWhereItWasMoved()
    {
        qApp->setStyleSheet(QStringLiteral("CBalloonMenu { background-color: transparent; color: #111111; }"));
        // A failed check returns from the test at once; the guard clears the application style
        // sheet even then, so later tests don't inherit it.
        auto restoreStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        CBalloonMenu menu;
        QAction* indented = menu.addAction(QStringLiteral("Indented entry"));
        indented->setCheckable(true);
        // The entry is checked so that an unmoved drawing would leave its mark in the indent,
        // where the pixels are compared.
        indented->setChecked(true);
        menu.addAction(QStringLiteral("Plain entry"))->setCheckable(true);
        menu.setActionIndent(indented);
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));

        const QImage picture = menu.grab().toImage();
        // The grabbed image is in device pixels while the geometry is in logical ones, so each
        // point is multiplied by this ratio.
        const qreal ratio = picture.devicePixelRatio();
        const QRect row = menu.actionGeometry(indented);
        // Taken 2 pixels in on each side to keep the row's edges out of the comparison.
        const QRect indent(row.left() + 2, row.top() + 2, CBalloonMenu::kActionIndent - 4, row.height() - 4);
        // The first pixel is the reference: the strip must have one colour throughout, whatever
        // that colour is.
        const QRgb fill = picture.pixel(QPoint(indent.left(), indent.top()) * ratio);
        for (int y = indent.top(); y <= indent.bottom(); ++y) {
            for (int x = indent.left(); x <= indent.right(); ++x)
                QCOMPARE(picture.pixel(QPoint(x, y) * ratio), fill);
        }
    }

    // The click must still trigger the action once, and the menu must stay both visible and
    // enabled for the next one.
    void staysOpenWhenAsked()
    {
        CBalloonMenu menu;
        QAction* action = menu.addAction(QStringLiteral("Keep me open"));
        menu.setHideMenuIfActionTriggered(false);
        QSignalSpy triggered(action, &QAction::triggered);
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        QCOMPARE(triggered.size(), 1);
        QVERIFY(menu.isVisible());
        QVERIFY(menu.isEnabled());
        menu.hide();
    }

    // Two actions are checked, so the test shows that the first of them is chosen. Only the
    // default action is outlined until highlighting of checked actions is turned on; then C is
    // outlined as well.
    void firstCheckedActionBecomesDefaultOnShow()
    {
        CBalloonMenu menu;
        QSignalSpy shown(&menu, &CBalloonMenu::menuWasShow);
        QSignalSpy hidden(&menu, &CBalloonMenu::menuWasHide);
        menu.addAction(QStringLiteral("A"));
        QAction* b = menu.addAction(QStringLiteral("B"));
        QAction* c = menu.addAction(QStringLiteral("C"));
        b->setCheckable(true);
        b->setChecked(true);
        c->setCheckable(true);
        c->setChecked(true);
        menu.popup(QPoint(50, 50));
        QCOMPARE(menu.defaultAction(), b);
        QVERIFY(menu.isOutlinedAction(b));
        QVERIFY(!menu.isOutlinedAction(c));
        menu.setHighlightChecked(true);
        QVERIFY(menu.isOutlinedAction(c));
        menu.hide();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(hidden.size(), 1);
    }

    // Alignment 0 lines up the left edges, 1 centres and 2 lines up the right edges. Centred, x is
    // 419 - 60 = 359; below the corner, y is 300 + 30 = 330.
    void placement_data()
    {
        QTest::addColumn<QRect>("corner");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<Qt::ArrowType>("type");
        QTest::addColumn<int>("chosenAlignment");
        QTest::addColumn<QRect>("geometry");
        // centre of (400, 300, 40, 30) is (419, 314)
        QTest::newRow("room below") << QRect(400, 300, 40, 30) << 1 << Qt::UpArrow << 1 << QRect(359, 330, 120, 90);
        // Below, the menu would end at 790 + 90 = 880, past 800, so it goes above at 760 - 90 =
        // 670 and the arrow turns down.
        QTest::newRow("near the bottom: above")
            << QRect(400, 760, 40, 30) << 1 << Qt::DownArrow << 1 << QRect(359, 670, 120, 90);
        // Centred, it would span 909 to 1029, past 1000. With right edges aligned, x is 950 + 40 -
        // 120 = 870.
        QTest::newRow("near the right: right edges aligned")
            << QRect(950, 300, 40, 30) << 1 << Qt::UpArrow << 2 << QRect(870, 330, 120, 90);
        // Centred, it would start at 29 - 60 = -31, so the left edges are aligned at 10.
        QTest::newRow("near the left: left edges aligned")
            << QRect(10, 300, 40, 30) << 1 << Qt::UpArrow << 0 << QRect(10, 330, 120, 90);
        QTest::newRow("bottom right corner")
            << QRect(950, 760, 40, 30) << 1 << Qt::DownArrow << 2 << QRect(870, 670, 120, 90);
        QTest::newRow("left aligned asked")
            << QRect(400, 300, 40, 30) << 0 << Qt::UpArrow << 0 << QRect(400, 330, 120, 90);
    }
    void placement()
    {
        QFETCH(QRect, corner);
        QFETCH(int, alignment);
        QFETCH(Qt::ArrowType, type);
        QFETCH(int, chosenAlignment);
        QFETCH(QRect, geometry);
        const CBalloonMenuAligner aligner(kScreens);
        const auto found = aligner.findPlacement(QRect(QPoint(0, 0), kMenuSize), Qt::UpArrow, corner, alignment);
        QVERIFY(found);
        QCOMPARE(found->arrowType, type);
        QCOMPARE(found->alignment, chosenAlignment);
        QCOMPARE(found->geometry, geometry);

        // The same through a real menu, which takes the arrow side and the place.
        CBalloonMenu menu;
        // The aligner gets no size as an argument and works from the menu's own, so this has to be
        // set first.
        menu.resize(kMenuSize);
        QVERIFY(aligner.align(corner, alignment, &menu));
        QCOMPARE(menu.arrowType(), type);
        QCOMPARE(menu.geometry(), geometry);
        // Centred: arrow in the middle; otherwise at the corner's centre.
        const int expectedArrow = chosenAlignment == 1 ? -1 : corner.center().x() - geometry.left();
        QCOMPARE(menu.arrowPos(), expectedArrow);
    }

    void clippedCorner()
    {
        // A button half off the screens: placed against its visible part.
        const CBalloonMenuAligner aligner(kScreens);
        CBalloonMenu menu;
        menu.resize(kMenuSize);
        // The clipped corner is 20 wide with its centre at 9. A centred menu would start at -51,
        // so the left edges are aligned at 0.
        QVERIFY(aligner.align(QRect(-20, 300, 40, 30), 1, &menu));
        QCOMPARE(menu.geometry(), QRect(0, 330, 120, 90));
        QCOMPARE(menu.arrowType(), Qt::UpArrow);
        QCOMPARE(menu.arrowPos(), 9); // centre of the clipped corner (0, 300, 20, 30)
    }

    void warningsWhenNothingFits()
    {
        const CBalloonMenuAligner aligner(kScreens);
        CBalloonMenu menu;
        menu.setGeometry(QRect(5, 6, 120, 900)); // taller than the screens
        // The program's logger takes the Qt warnings.
        m_log.newLines();
        // A height of 900 fits neither above nor below nor beside the corner on 800 rows; the menu
        // must then keep its geometry.
        QVERIFY(!aligner.align(QRect(400, 300, 40, 30), 1, &menu));
        QCOMPARE(menu.geometry(), QRect(5, 6, 120, 900));
        QCOMPARE(m_log.countNew(QStringLiteral("CBalloonMenuAligner: unable to align menu to corner rect")), 1);

        // Only the size changes, so the menu is still at (5, 6) when the second failure is
        // checked.
        menu.resize(kMenuSize);
        QVERIFY(!aligner.align(QRect(2000, 2000, 40, 30), 1, &menu));
        QCOMPARE(menu.geometry(), QRect(5, 6, 120, 90));
        const QStringList lines = m_log.newLines();
        // countNew has already consumed the first warning, so the single line left belongs to the
        // corner outside the screens.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(
            QRegularExpression(QStringLiteral("CBalloonMenuAligner: corner rect .* is outside of the screen"))));
    }

    void areasAndOpposites()
    {
        const CBalloonMenuAligner aligner(kScreens);
        const QRect corner(400, 300, 40, 30);
        // Each area runs from the corner's facing edge to the screen's edge and shares one row or
        // column with the corner: its last row is 300 + 30 - 1 = 329, its last column 439.
        QCOMPARE(aligner.prefferedArea(Qt::UpArrow, corner), QRect(QPoint(0, 329), QPoint(999, 799)));
        QCOMPARE(aligner.prefferedArea(Qt::DownArrow, corner), QRect(QPoint(0, 0), QPoint(999, 300)));
        QCOMPARE(aligner.prefferedArea(Qt::LeftArrow, corner), QRect(QPoint(439, 0), QPoint(999, 799)));
        QCOMPARE(aligner.prefferedArea(Qt::RightArrow, corner), QRect(QPoint(0, 0), QPoint(400, 799)));
        // The list gives the alignments to try instead, in order: a centred menu tries left, then
        // right.
        QCOMPARE(CBalloonMenuAligner::oppositeAligment(1), (QList<int>{0, 2}));
        QCOMPARE(CBalloonMenuAligner::oppositeAligment(0), QList<int>{2});
        QCOMPARE(CBalloonMenuAligner::oppositeArrow(Qt::LeftArrow), Qt::RightArrow);
        // A right arrow puts the menu to the left of the corner: x is 400 - 100 = 300. Alignment 2
        // then lines up the bottom edges: 330 - 50 = 280.
        QCOMPARE(CBalloonMenuAligner::calculateGeometry(QRect(0, 0, 100, 50), Qt::RightArrow, corner, 2),
                 QRect(300, 280, 100, 50));

        m_log.newLines();
        // An unknown alignment or arrow type yields an empty result and one assertion line each,
        // hence the count of 2.
        QVERIFY(CBalloonMenuAligner::oppositeAligment(5).isEmpty());
        QVERIFY(aligner.prefferedArea(Qt::NoArrow, corner).isNull());
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 2);
    }
};

QOV_TEST_MAIN(TestBalloonMenu)
#include "tst_balloonMenu.moc"
