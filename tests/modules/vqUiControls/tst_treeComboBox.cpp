/*
 * Checks how a combo box whose popup is a tree sizes that popup, opens its categories, and reacts
 * to clicks, keys and the wheel. The tests fill it from one helper that builds a two-level model,
 * categories with entries below them, or a flat list when the entry count is zero. They then drive
 * the real widget with synthetic events and read back the popup height, the current text and the
 * emitted signals. Tests that open the popup first show the combo and wait until its window is
 * exposed. No combo or model outlives its test function, so the tests can run in any order.
 */
#include <qovTestSupport.h>

#include "wheelEvents.h"

#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWheelEvent>

namespace {

// The caller takes ownership of the item; appendRow() then hands it to its parent item or model.
// The size hint fixes the row height, so the expected popup heights don't depend on font or style.
QStandardItem* row(const QString& text, int height)
{
    auto* item = new QStandardItem(text);
    item->setSizeHint(QSize(100, height));
    return item;
}

// `categories` categories of `entries` entries each, all rows `height` high.
QStandardItemModel* makeTree(QObject* parent, int categories, int entries, int height = 20)
{
    // The model belongs to `parent`. The tests pass the combo itself, so the model is deleted
    // along with it.
    auto* model = new QStandardItemModel(parent);
    for (int c = 0; c < categories; ++c) {
        auto* category = row(QStringLiteral("Category %1").arg(c), height);
        for (int e = 0; e < entries; ++e)
            category->appendRow(row(QStringLiteral("Entry %1.%2").arg(c).arg(e), height));
        model->appendRow(category);
    }
    return model;
}


} // namespace

class CTreeComboBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void popupHeightIsWholeRowsNear240_data()
    {
        // The column names must match the QFETCH names in the test function below.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("expected");
        // Twelve rows of 20 make 240, and the view is 2 pixels taller than its rows: 242. The
        // other 18 rows have to be scrolled to.
        QTest::newRow("30 rows of 20") << 30 << 20 << 242;
        QTest::newRow("5 rows of 20") << 5 << 20 << 102;
        // Fourteen rows of 17 make 238, plus 2 is 240; a fifteenth row would take the rows to 255.
        QTest::newRow("20 rows of 17") << 20 << 17 << 240;
        // The boundary: all twelve rows fit exactly, giving the same height as the 30-row list.
        QTest::newRow("12 rows of 20") << 12 << 20 << 242;
    }
    // On the real view: a flat list of rows of the given height.
    void popupHeightIsWholeRowsNear240()
    {
        QFETCH(int, rows);
        QFETCH(int, rowHeight);
        QFETCH(int, expected);
        CTreeComboBox combo;
        combo.setModel(makeTree(&combo, rows, 0, rowHeight));
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QCOMPARE(combo.treeView()->height(), expected);
        QCOMPARE(combo.popupContainer()->height(), expected);
        combo.hidePopup();
    }

    // Clicking categories: one open at a time, the popup stays open and grows.
    void oneCategoryOpenAtATime()
    {
        CTreeComboBox combo;
        combo.setModel(makeTree(&combo, 3, 4));
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy activated(&combo, &QComboBox::activated);
        combo.showPopup();
        // Past the container's guard against an early release: a release
        // on a category must still choose nothing.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        CTreeView* tree = combo.treeView();
        // Three closed categories: 3 * 20 + 2.
        QCOMPARE(tree->height(), 62);
        const QModelIndex first = combo.model()->index(0, 0);
        const QModelIndex second = combo.model()->index(1, 0);

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
        QVERIFY(tree->isExpanded(first));
        // Three categories and four entries: 7 * 20 + 2. The check polls, so the resize may come
        // after the click has been handled.
        QTRY_COMPARE(tree->height(), 142);
        QVERIFY(combo.popupContainer()->isVisible());

        // The rectangle is asked for anew before each click, because opening or closing a category
        // moves the rows below it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
        QVERIFY(tree->isExpanded(second));
        // If both stayed open there would be eleven rows, 222 pixels, instead of the 142 checked
        // next.
        QTRY_VERIFY(!tree->isExpanded(first));
        QTRY_COMPARE(tree->height(), 142);

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
        QVERIFY(!tree->isExpanded(second));
        QTRY_COMPARE(tree->height(), 62);
        QVERIFY(combo.popupContainer()->isVisible());
        QCOMPARE(activated.size(), 0);
        combo.hidePopup();
    }

    // Return on a category closes the popup and chooses nothing.
    void returnOnACategoryOnlyCloses()
    {
        CTreeComboBox combo;
        combo.setModel(makeTree(&combo, 2, 2));
        combo.setCurrentModelIndex(combo.model()->index(1, 0, combo.model()->index(0, 0)));
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy activated(&combo, &QComboBox::activated);
        combo.showPopup();
        // The combo's signals are blocked while the popup is open; closing must lift the block, or
        // later choices would reach no listener.
        QVERIFY(combo.signalsBlocked());
        CTreeView* tree = combo.treeView();
        // Moves only the tree's current row to the second category; the combo's own choice must
        // remain Entry 0.1.
        tree->setCurrentIndex(combo.model()->index(1, 0));
        QTest::keyClick(tree, Qt::Key_Return);
        QTRY_VERIFY(!combo.popupContainer()->isVisible());
        QVERIFY(!combo.signalsBlocked());
        QCOMPARE(combo.currentText(), QStringLiteral("Entry 0.1"));
        QCOMPARE(activated.size(), 0);
    }

    // Closed: the wheel moves among the chosen entry's siblings only; with a
    // category chosen in a tree it does nothing; a flat list scrolls as usual.
    void wheelMovesAmongSiblings()
    {
        CTreeComboBox combo;
        combo.setModel(makeTree(&combo, 2, 3));
        combo.setCurrentModelIndex(combo.model()->index(2, 0, combo.model()->index(0, 0)));
        // Created after the initial choice, so that change isn't counted. Of the two wheel turns
        // below, only the upward one may emit.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        sendWheel(&combo, -120);
        QCOMPARE(combo.currentText(), QStringLiteral("Entry 0.2")); // last sibling: no further
        sendWheel(&combo, 120);
        QCOMPARE(combo.currentText(), QStringLiteral("Entry 0.1"));
        QCOMPARE(changed.size(), 1);

        combo.setCurrentModelIndex(combo.model()->index(0, 0));
        sendWheel(&combo, -120);
        // The Down key is held to the same rule as the wheel: the category stays chosen.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(combo.currentText(), QStringLiteral("Category 0"));

        CTreeComboBox flat;
        // With no entries no row has children, so one notch down goes from row 0 to row 1.
        flat.setModel(makeTree(&flat, 3, 0));
        flat.setCurrentIndex(0);
        sendWheel(&flat, -120);
        QCOMPARE(flat.currentIndex(), 1);
    }

    // An index of another model counts as invalid here, even though it is valid in its own.
    // Starting from a real choice, Entry 1.0, shows that both the current index and the view's
    // selection get cleared.
    void choosingAnInvalidIndexClears()
    {
        CTreeComboBox combo;
        combo.setModel(makeTree(&combo, 2, 2));
        combo.setCurrentModelIndex(combo.model()->index(0, 0, combo.model()->index(1, 0)));
        QCOMPARE(combo.currentText(), QStringLiteral("Entry 1.0"));
        QStandardItemModel other;
        other.appendRow(new QStandardItem("x"));
        combo.setCurrentModelIndex(other.index(0, 0));
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(!combo.view()->selectionModel()->hasSelection());
    }

    // The answer is false without a parent or without the property. The property is set after the
    // combo exists and then changed again, so the value can't be cached at construction.
    void hideCurrentIconFollowsTheParent()
    {
        CTreeComboBox orphan;
        QVERIFY(!orphan.hideCurrentIcon());
        QWidget owner;
        auto* combo = new CTreeComboBox(&owner);
        QVERIFY(!combo->hideCurrentIcon());
        owner.setProperty("hideCurrentIcon", true);
        QVERIFY(combo->hideCurrentIcon());
        owner.setProperty("hideCurrentIcon", false);
        QVERIFY(!combo->hideCurrentIcon());
    }
};

QOV_TEST_MAIN(CTreeComboBoxTest)
#include "tst_treeComboBox.moc"
