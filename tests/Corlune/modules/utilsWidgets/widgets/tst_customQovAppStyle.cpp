/*
 * Checks an application-wide proxy style against a plain QCommonStyle. Button shift is read
 * through shiftOf and compared either with zero or with the reference that initTestCase stores in
 * m_baseShift. Several tests follow one registration through its life: it is tied to the widget's
 * object name, so they rename, clear, duplicate and destroy named buttons and look at the shift
 * again. Drawing is observed through a recording base style, and reports through a log capture
 * that runs for the whole test class.
 */
#include <imageComparison.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QCommonStyle>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>

#include <memory>

using namespace QOV_ztnv7;

namespace {

// Base style that records what reaches it.
class CRecordingStyle : public QCommonStyle
{
public:
    // Mutable because the overridden draw functions are const. The widget pointers serve only for
    // identity comparison and are not owned.
    mutable QList<const QWidget*> controlWidgets;
    mutable QList<PrimitiveElement> primitives;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Recorded before the call is passed on, so the list keeps the order in which calls arrive
        // and the normal drawing still takes place.
        controlWidgets.append(widget);
        QCommonStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        primitives.append(element);
        QCommonStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Adds both directions into one number, so a single comparison covers the horizontal and the
// vertical shift.
int shiftOf(const QStyle& style, const QWidget* widget)
{
    return style.pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, widget)
           + style.pixelMetric(QStyle::PM_ButtonShiftVertical, nullptr, widget);
}

} // namespace

class CCustomQovAppStyleTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before all the others, which rely on the running log capture
    // and on m_baseShift.
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
        QCommonStyle plain;
        m_baseShift = shiftOf(plain, nullptr);
        // With a reference of zero, a shift switched off would look the same as the default, and
        // the comparisons below would prove nothing.
        QVERIFY(m_baseShift > 0);
    }

    // The style's own answers for hints and metrics.
    void hintsAndMetrics_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("expected");
        QTest::newRow("progress cancel centred") << int(QStyle::SH_ProgressDialog_CenterCancelButton) << 1;
        QTest::newRow("menu active and disabled") << int(QStyle::SH_Menu_AllowActiveAndDisabled) << 1;
        QTest::newRow("submenu delay") << int(QStyle::SH_Menu_SubMenuPopupDelay) << 300;
        QTest::newRow("alt key navigation") << int(QStyle::SH_MenuBar_AltKeyNavigation) << 1;
        QTest::newRow("combo mouse tracking") << int(QStyle::SH_ComboBox_ListMouseTracking) << 1;
        QTest::newRow("menu mouse tracking") << int(QStyle::SH_Menu_MouseTracking) << 1;
        QTest::newRow("menubar mouse tracking") << int(QStyle::SH_MenuBar_MouseTracking) << 1;
        // This hint is a mask of mouse buttons, so the expected value is Qt::LeftButton as an
        // integer rather than a yes or no.
        QTest::newRow("slider absolute set") << int(QStyle::SH_Slider_AbsoluteSetButtons) << int(Qt::LeftButton);
    }
    void hintsAndMetrics()
    {
        QFETCH(int, hint);
        QFETCH(int, expected);
        CustomQovAppStyle style;
        QCOMPARE(style.styleHint(QStyle::StyleHint(hint)), expected);
        // A negative overlap leaves a gap of one pixel between a menu and its submenu. The check
        // does not depend on the row and is repeated for each.
        QCOMPARE(style.pixelMetric(QStyle::PM_SubMenuOverlap), -1);
    }

    // Alternating rows in the empty area: off for tree views only.
    void alternatingRowsForEmptyArea()
    {
        CustomQovAppStyle style;
        QCommonStyle plain;
        QTreeView tree;
        QTableView table;
        const auto hint = QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea;
        QCOMPARE(style.styleHint(hint, nullptr, &tree), 0);
        // For a table view, and below for no widget at all, the answer must be whatever the plain
        // style gives, so no fixed value is expected.
        QCOMPARE(style.styleHint(hint, nullptr, &table), plain.styleHint(hint, nullptr, &table));
        QCOMPARE(style.styleHint(hint), plain.styleHint(hint));
    }

    // Registering switches the shift off; unregistering restores it and leaves no connection.
    void registerAndUnregister()
    {
        CustomQovAppStyle style;
        QPushButton button;
        button.setObjectName(QStringLiteral("b1"));
        QVERIFY(shiftOf(style, &button) > 0);
        style.disableButtonShift(&button, true);
        QCOMPARE(shiftOf(style, &button), 0);
        style.disableButtonShift(&button, false);
        QCOMPARE(shiftOf(style, &button), m_baseShift);
        // The wildcard disconnect returns true if it broke at least one connection, so false shows
        // that none was left from the button to the style.
        QVERIFY(!QObject::disconnect(&button, nullptr, &style, nullptr));
    }

    // The property alone switches the shift off (even false), but only for a named widget.
    void propertyOnly()
    {
        CustomQovAppStyle style;
        QPushButton named;
        named.setObjectName(QStringLiteral("named"));
        // Set by hand, without disableButtonShift, so only the presence of the property can cause
        // the result.
        named.setProperty(CustomQovAppStyle::disableButtonShiftPropertyName(), false);
        QCOMPARE(shiftOf(style, &named), 0);
        QPushButton unnamed;
        unnamed.setProperty(CustomQovAppStyle::disableButtonShiftPropertyName(), true);
        QCOMPARE(shiftOf(style, &unnamed), m_baseShift);
        // Pins the spelling of the property name; the QByteArray wrapping compares characters, not
        // pointers.
        QCOMPARE(QByteArray(CustomQovAppStyle::disableButtonShiftPropertyName()),
                 QByteArray("disableButtonShiftProperty"));
    }

    // Two widgets with one name: the second registration changes nothing, yet both are non-shifted.
    void sameNameTwice()
    {
        CustomQovAppStyle style;
        QPushButton first, second;
        first.setObjectName(QStringLiteral("twin"));
        second.setObjectName(QStringLiteral("twin"));
        style.disableButtonShift(&first, true);
        style.disableButtonShift(&second, true);
        // False here means that the second button was never connected. It is still non-shifted
        // below because the lookup finds the entry "twin" that the first one made.
        QVERIFY(!QObject::disconnect(&second, nullptr, &style, nullptr));
        QCOMPARE(shiftOf(style, &first), 0);
        QCOMPARE(shiftOf(style, &second), 0);
    }

    // Renaming moves the entry; an empty name or destruction removes it.
    void renameAndDestroy()
    {
        CustomQovAppStyle style;
        QPushButton button;
        button.setObjectName(QStringLiteral("old"));
        style.disableButtonShift(&button, true);
        // The style is not called here; it has to pick up the new name from the widget itself.
        button.setObjectName(QStringLiteral("new"));
        QCOMPARE(shiftOf(style, &button), 0);
        // A different button with the former name shows that the old entry was removed and not
        // merely joined by a new one.
        QPushButton sameAsOld;
        sameAsOld.setObjectName(QStringLiteral("old"));
        QCOMPARE(shiftOf(style, &sameAsOld), m_baseShift);

        button.setObjectName(QString());
        QCOMPARE(shiftOf(style, &button), m_baseShift);
        // Getting the name back does not bring the entry back: clearing the name ended the
        // registration, and a new call would be needed.
        button.setObjectName(QStringLiteral("new"));
        QCOMPARE(shiftOf(style, &button), m_baseShift);

        {
            QPushButton temporary;
            temporary.setObjectName(QStringLiteral("gone"));
            style.disableButtonShift(&temporary, true);
        }
        // Takes the name of the destroyed button, so an entry left behind would show up as a shift
        // of 0.
        QPushButton successor;
        successor.setObjectName(QStringLiteral("gone"));
        QCOMPARE(shiftOf(style, &successor), m_baseShift);
    }

    // An unnamed widget is reported and stays shifting.
    void unnamedWidgetIsReported()
    {
        CustomQovAppStyle style;
        QPushButton button;
        // Remembers the position in the log, so that only what the next call writes is counted,
        // and messages of earlier tests are not.
        const qsizetype before = m_log.mark();
        style.disableButtonShift(&button, true);
        const QString added = m_log.since(before);
        QCOMPARE(added.count(QStringLiteral("QOV_ztnv7::CustomQovAppStyle::disableButtonShift: ASSERT")), 1);
        QCOMPARE(shiftOf(style, &button), m_baseShift);
        // Nothing is compared after the null widget; the call only has to return.
        style.disableButtonShift(nullptr, true);
    }

    // No focus rectangle is drawn; item views hand the hidden table view to the base style.
    void drawingSubstitutions()
    {
        CustomQovAppStyle style;
        // The proxy style takes ownership in setBaseStyle, so base is never deleted here and stays
        // usable as long as style lives.
        auto* base = new CRecordingStyle;
        style.setBaseStyle(base);
        // Only a surface to paint on. Its pixels are not examined, so it is not filled first.
        QImage image(20, 20, QImage::Format_ARGB32);
        QPainter painter(&image);
        QStyleOptionFocusRect focus;
        focus.rect = QRect(0, 0, 10, 10);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter);
        QVERIFY(!base->primitives.contains(QStyle::PE_FrameFocusRect));

        QListView list;
        QTreeView tree;
        QTableView table;
        QStyleOptionViewItem item;
        item.rect = QRect(0, 0, 10, 10);
        style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, &list);
        style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, &tree);
        style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, &table);
        style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, nullptr);
        QStyleOptionButton button;
        button.rect = QRect(0, 0, 10, 10);
        // Another element with the same list view: the widget must get through unchanged, since
        // only item drawing is substituted.
        style.drawControl(QStyle::CE_PushButtonLabel, &button, &painter, &list);
        QCOMPARE(base->controlWidgets.size(), 5);
        // The entries follow the calls above: 0 list, 1 tree, 2 table, 3 no widget, 4 push button
        // label. Entries 0, 1 and 3 must be one and the same substitute table view, while 2 and 4
        // keep the widget that was passed.
        const QWidget* hidden = base->controlWidgets.at(0);
        QVERIFY(qobject_cast<const QTableView*>(hidden));
        QVERIFY(hidden != &table);
        QCOMPARE(base->controlWidgets.at(1), hidden);
        QCOMPARE(base->controlWidgets.at(2), &table);
        QCOMPARE(base->controlWidgets.at(3), hidden);
        QCOMPARE(base->controlWidgets.at(4), &list);
    }

    // The tool-bar extension chevrons point right, and left in a right-to-left layout.
    void extensionChevron()
    {
        CustomQovAppStyle style;
        QStyleOption option;
        option.direction = Qt::LeftToRight;
        const QImage ltr = style.standardPixmap(QStyle::SP_ToolBarHorizontalExtensionButton, &option).toImage();
        QCOMPARE(ltr.size(), QSize(8, 5));
        // The first stroke runs from (0, 0) to (2, 2), the middle of the five rows. Grey at both
        // points and clear pixels at (2, 0) and (0, 2) prove that its tip points right.
        QCOMPARE(ltr.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
        QCOMPARE(ltr.pixelColor(2, 0).alpha(), 0);
        QCOMPARE(ltr.pixelColor(2, 2), QColor(0x80, 0x80, 0x80));
        QCOMPARE(ltr.pixelColor(0, 2).alpha(), 0);

        option.direction = Qt::RightToLeft;
        const QImage rtl = style.standardPixmap(QStyle::SP_ToolBarHorizontalExtensionButton, &option).toImage();
        // Mirrored left to right only: with a width of 8, pixel (0, 0) of one image meets (7, 0)
        // of the other.
        QOV_COMPARE_IMAGES(rtl, ltr.mirrored(true, false), 0, 0);
    }

private:
    // Sum of both shifts in a plain QCommonStyle, set in initTestCase.
    int m_baseShift = 0;
    QovTest::CLogCapture m_log{QStringLiteral("tst_customQovAppStyle")};
};

QOV_TEST_MAIN(CCustomQovAppStyleTest)
#include "tst_customQovAppStyle.moc"
