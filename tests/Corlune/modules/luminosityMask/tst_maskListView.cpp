/*
 * Drives the mask list view as a user would, through its slots, mouse clicks and the pixels it
 * draws, and checks selection, saved state and the delegate's painting. Qt Test calls init() and
 * cleanup() around every test and every data row, so each starts with a new, empty view that is
 * already on screen. The view brings its own model, which the tests reach through
 * luminosityModel(). Selection is expressed as an optional row, while the saved state holds a mask
 * id.
 */
#include <qovTestSupport.h>

#include <luminosityMask/LuminosityItemDelegate.h>
#include <luminosityMask/LuminosityModel.h>
#include <luminosityMask/LuminosityView.h>

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class CMaskListViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListShowsItsText();
    void namesCountFromZeroOne();
    void newMaskIsSelected();
    void hideButtonSwitchesOffWithoutSelecting();
    void selectionRestore_data();
    void selectionRestore();
    void slotsWithoutSelectionDoNothing();
    void opacityFigureDrawnWhole_data();
    void opacityFigureDrawnWhole();

private:
    std::unique_ptr<LuminosityView> m_view;
};

void CMaskListViewTest::init()
{
    m_view = std::make_unique<LuminosityView>();
    m_view->show();
    // Grabbing and clicking need a window that is really shown. If this check fails, Qt Test does
    // not run the test function itself.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CMaskListViewTest::cleanup()
{
    m_view.reset();
}

void CMaskListViewTest::emptyListShowsItsText()
{
    // The key has an English text of its own; it is drawn only while the list is empty.
    const QString text = QCoreApplication::translate("LuminosityView", "NoMasksText");
    // translate() returns the key itself when it finds no translation, so the first half catches a
    // missing text; the second wants the plus sign in quotes.
    QVERIFY2(text != QLatin1String("NoMasksText") && text.contains(QLatin1String("\"+\"")), qPrintable(text));
    // Light pixels below the first row, where the centred text stands.
    auto greyPixels = [this] {
        const QImage image = m_view->viewport()->grab().toImage();
        int count = 0;
        // Starts at 40 to stay below the first row; otherwise the new mask's own name would count
        // as light pixels and the second check could not expect 0.
        for (int y = 40; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) > 100 ? 1 : 0;
        return count;
    };
    QVERIFY(greyPixels() > 50);
    m_view->createNewItem();
    QCOMPARE(greyPixels(), 0);
}

void CMaskListViewTest::namesCountFromZeroOne()
{
    QCOMPARE(LuminosityItemDelegate::maskName(1), QString("Luminosity Mask #01"));
    QCOMPARE(LuminosityItemDelegate::maskName(12), QString("Luminosity Mask #12"));
}

void CMaskListViewTest::newMaskIsSelected()
{
    QSignalSpy selected(m_view.get(), &LuminosityView::selectionChanged);
    m_view->createNewItem();
    m_view->createNewItem();
    // The second mask is in row 1 and has taken the selection over from the first.
    QCOMPARE(m_view->selectedRow(), std::optional<int>(1));
    QCOMPARE(selected.last().at(0).value<std::optional<int>>(), std::optional<int>(1));
    m_view->duplicateItem();
    // The copy goes to the end of the list, row 2, and is selected like a new mask.
    QCOMPARE(m_view->selectedRow(), std::optional<int>(2));
    QVERIFY(m_view->deleteSelectedItem());
    // Deleting selects no neighbour: two masks remain and none is selected.
    QCOMPARE(m_view->selectedRow(), std::nullopt);
    QCOMPARE(m_view->luminosityModel()->rowCount(), 2);
}

void CMaskListViewTest::hideButtonSwitchesOffWithoutSelecting()
{
    m_view->createNewItem();
    m_view->createNewItem();
    // Creating the masks left row 1 selected. Row 0 is chosen so that a click on the button in row
    // 1 would show if it moved the selection.
    m_view->selectionModel()->select(m_view->luminosityModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    const QModelIndex second = m_view->luminosityModel()->index(1, 0);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->hideButtonRect(second).center());
    QVERIFY(!second.data(LuminosityModel::MaskActiveRole).toBool());
    QCOMPARE(m_view->selectedRow(), std::optional<int>(0));
    // Elsewhere on the row the press selects it.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(second).topLeft() + QPoint(60, 8));
    QCOMPARE(m_view->selectedRow(), std::optional<int>(1));
    // The second click only selects: it does not switch the mask back on.
    QVERIFY(!second.data(LuminosityModel::MaskActiveRole).toBool());
}

void CMaskListViewTest::selectionRestore_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("preferredId");
    QTest::addColumn<int>("selectedRow");
    // The masks have ids 1, 2 and 3 in rows 0, 1 and 2, so saved id 3 means row 2. In the two
    // number columns -1 stands for "none".
    QTest::newRow("saved id") << QVariantMap{{"selectedItemId", 3}} << -1 << 2;
    QTest::newRow("preferred id wins") << QVariantMap{{"selectedItemId", 3}} << 1 << 0;
    // No mask has id 9, so the saved id 2 decides and gives row 1.
    QTest::newRow("preferred id gone: saved one") << QVariantMap{{"selectedItemId", 2}} << 9 << 1;
    QTest::newRow("empty map clears") << QVariantMap() << -1 << -1;
    // Unlike an empty map, an id that is not in the list leaves the earlier selection, row 1, as
    // it was.
    QTest::newRow("unknown saved id keeps the selection") << QVariantMap{{"selectedItemId", 7}} << -1 << 1;
}

void CMaskListViewTest::selectionRestore()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, preferredId);
    QFETCH(int, selectedRow);
    for (int i = 0; i < 3; ++i)
        m_view->createNewItem();
    m_view->selectionModel()->select(m_view->luminosityModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The id is saved, not the row: row 1 gives 2.
    QCOMPARE(m_view->serialize(), (QVariantMap{{"selectedItemId", 2}}));
    m_view->deserialize(map, preferredId < 0 ? std::nullopt : std::optional<int>(preferredId));
    QCOMPARE(m_view->selectedRow(), selectedRow < 0 ? std::nullopt : std::optional<int>(selectedRow));
}

void CMaskListViewTest::slotsWithoutSelectionDoNothing()
{
    m_view->createNewItem();
    // Needed because createNewItem selects the mask it makes.
    m_view->selectionModel()->clearSelection();
    QVERIFY(!m_view->deleteSelectedItem());
    m_view->invertSelectedItem();
    m_view->duplicateItem();
    QCOMPARE(m_view->luminosityModel()->rowCount(), 1);
    QVERIFY(!m_view->luminosityModel()->data(0, LuminosityModel::MaskInvertedRole).toBool());
    // No selection is saved as an empty map, which deserialize in turn takes as "clear the
    // selection".
    QCOMPARE(m_view->serialize(), QVariantMap());
}

namespace {

// The columns of `image` from `fromX` on that hold light pixels: the first
// and one past the last (both 0 when none).
std::pair<int, int> inkColumns(const QImage& image, int fromX)
{
    // 0 also means "nothing found yet", so column 0 itself must hold no ink. The callers keep to
    // this: one searches from 280 on, the other draws its text from x = 100.
    int first = 0;
    int end = 0;
    for (int x = fromX; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 80) {
                first = first == 0 ? x : first;
                end = x + 1;
                // Leaves the loop over y only: one light pixel marks the column, and the search
                // goes on across the gaps between digits.
                break;
            }
        }
    }
    return {first, end};
}

} // namespace

void CMaskListViewTest::opacityFigureDrawnWhole_data()
{
    QTest::addColumn<float>("opacity");
    QTest::addColumn<QString>("figure");
    QTest::newRow("full, three digits") << 1.f << QString("100%");
    // 0.555 is 55.5 percent; rounding would show 56%.
    QTest::newRow("truncated, not rounded") << 0.555f << QString("55%");
    QTest::newRow("none") << 0.f << QString("0%");
}

void CMaskListViewTest::opacityFigureDrawnWhole()
{
    // The row's right-hand figure shows all its digits whatever the font
    // the system gives for the design's: it is as wide as the same text
    // drawn freely, and ends where the design puts it.
    QFETCH(float, opacity);
    QFETCH(QString, figure);
    m_view->createNewItem();
    LuminosityModel* model = m_view->luminosityModel();
    QVERIFY(model->setData(0, opacity, LuminosityModel::MaskOpacityRole));
    QStyleOptionViewItem option;
    option.initFrom(m_view.get());
    // A row drawn as selected, hovered or focused could have a light background, which would be
    // counted as ink.
    option.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.rect = QRect(0, 0, 400, 24);
    QImage row(option.rect.size(), QImage::Format_RGB32);
    row.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&row);
        m_view->itemDelegate()->paint(&painter, option, model->index(0, 0));
    }
    QImage loose(row.size(), QImage::Format_RGB32);
    loose.fill(Qt::black);
    {
        QPainter painter(&loose);
        QFont font = painter.font();
        font.setPixelSize(15);
        font.setFamily(QStringLiteral("Roboto-Regular"));
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Starts far from both edges, so nothing of the reference text is cut off.
        painter.drawText(QPoint(100, 18), figure);
    }
    // Searching from 280 on leaves out what is drawn further left in the row. The figure's box
    // ends at 390, and the last check accepts an end from 386 to 391 because glyphs carry some
    // empty space at their side.
    const auto [first, end] = inkColumns(row, 280);
    const auto [freeFirst, freeEnd] = inkColumns(loose, 0);
    // Without this, two empty images would agree at width 0 and pass.
    QVERIFY(freeEnd > freeFirst);
    QVERIFY2(
        std::abs((end - first) - (freeEnd - freeFirst)) <= 1,
        qPrintable(QString("figure %1 pixels wide, %2 when drawn freely").arg(end - first).arg(freeEnd - freeFirst)));
    // Right-aligned in the box that ends 10 pixels before the row's end.
    QVERIFY2(end <= 400 - 9 && end >= 400 - 14, qPrintable(QString::number(end)));
}

QOV_TEST_MAIN(CMaskListViewTest)
#include "tst_maskListView.moc"
