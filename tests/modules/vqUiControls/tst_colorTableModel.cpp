// The toning colour table: layout of the shared lists in cells, navigation,
// editing of the custom colours, and how the cells are painted.

#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableDelegate.h>
#include <colorTable/dropdownTableModel.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Model = CDropdownTableModel;

// The six built-in colours and the "No toning" item fill row 0 of a seven-column table exactly, so
// (0, 6) is the last built-in colour.
constexpr int kBuiltInCount = 6;
// The add-colour item comes before the slots, so 1 + 20 cells fill rows 2 to 4 of seven columns.
// List index k sits at position k + 1, in row 2 + (k + 1) / 7 and column (k + 1) % 7; index 7, for
// example, has position 8 and cell (3, 1).
constexpr int kCustomSlots = 20;

// Hands out whatever m_color holds at the time of the call, so a test can change the colour after
// the model has received the provider.
class CFakeColorProvider : public AbstractColorDataProvider
{
public:
    ColorData colorData() const override { return m_color; }
    ColorData m_color;
};

// Custom colour k (list index) of the fixture: distinct hue and saturation.
ColorData customColor(int k)
{
    // Hue rises by 15 and saturation by 8 per index, so a colour that lands in the wrong slot does
    // not compare equal: index 0 gives -170 and -90, index 19 gives 115 and 62.
    return ColorData(true, -170 + 15 * k, -90 + 8 * k, 100);
}

QString toolTipOf(int number, const ColorData& color)
{
    return QStringLiteral("Custom color %1\nH:%2, S:%3").arg(number).arg(color.hue).arg(color.saturation);
}

} // namespace

// The item lists are static in the model and outlive each Model object, so what one test changes
// is still there in the next. Each test that builds a model therefore calls fillLists first and
// creates the model after it.
class TestColorTableModel : public QObject
{
    Q_OBJECT

private:
    // newLines() hands over the lines since the previous call, which is why tests call it and drop
    // the result just before the step they check.
    QovTest::CLogCapture m_log{QStringLiteral("tst_colorTableModel")};
    QSize m_cellSize{24, 24};

    // The shared lists as the program fills them: six built-in colours, the
    // label row and twenty custom slots of which the first `filled` are used.
    void fillLists(int builtIn, int filled, int slotCount = kCustomSlots)
    {
        // Clearing comes first because the calls below append: without it a second run would leave
        // 12 built-in colours and 40 slots.
        Model::defaultColorItems().clear();
        Model::labelRowItems().clear();
        Model::customColorItems().clear();
        for (int i = 0; i < builtIn; ++i)
            Model::appendDefaultColorItem(QColor::fromHsl(i * 50, 120, 128), QStringLiteral("tip %1").arg(i),
                                          QStringLiteral("Colour %1").arg(i));
        // Slots from `filled` on get an invalid ColorData but still exist and are numbered, k + 1
        // being the one-based number. With slotCount 0 the custom list stays empty.
        for (int k = 0; k < slotCount; ++k)
            Model::appendCustomColorItem(k < filled ? customColor(k) : ColorData(), k + 1);
    }

private slots:
    void initTestCase() { m_log.start(); }

    void cellsShowTheSharedLists()
    {
        fillLists(kBuiltInCount, 3);
        Model model(&m_cellSize);
        model.appendLabelRow(QStringLiteral("Custom colors"));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 7);

        QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("No toning"));
        QVERIFY(model.data(model.index(0, 0), Model::HasIconRole).toBool());
        QCOMPARE(model.item(model.index(0, 1)), Model::defaultColorItems().at(0).get());
        QCOMPARE(model.item(model.index(0, 6)), Model::defaultColorItems().at(5).get());
        QCOMPARE(model.data(model.index(1, 0), Model::NameRole).toString(), QStringLiteral("Custom colors"));
        QVERIFY(model.data(model.index(1, 0), Model::TextRole).toBool());
        QVERIFY(model.data(model.index(1, 3), Model::PlaceholderRole).toBool());
        QVERIFY(!model.data(model.index(1, 3), Model::TextRole).toBool());
        // The add-colour item starts disabled; custom index 0 is (2, 1) and 19 is (4, 6).
        QVERIFY(model.data(model.index(2, 0), Model::HasIconRole).toBool());
        QVERIFY(!model.data(model.index(2, 0), Model::EnabledRole).toBool());
        QCOMPARE(model.item(model.index(2, 1)), Model::customColorItems().at(0).get());
        QCOMPARE(model.item(model.index(4, 6)), Model::customColorItems().at(19).get());
        // Custom positions count from the add-colour item as 0, so position 20 is list index 19:
        // 20 = 2 * 7 + 6 gives row 2 + 2, column 6. customColorIndex goes the other way: (3, 0) is
        // position 7, hence index 6.
        QCOMPARE(model.indexAtCustomPosition(20), model.index(4, 6));
        QCOMPARE(model.customColorIndex(model.index(3, 0)), 6);
        // Row 5 is one past the last row: item() returns null there, as for an invalid index, and
        // data() returns an invalid QVariant.
        QVERIFY(!model.item(model.index(5, 0)));
        QVERIFY(!model.item(QModelIndex()));
        QVERIFY(!model.data(model.index(5, 0), Model::ColorDataRole).isValid());
    }

    void filledAndEmptySlots()
    {
        fillLists(kBuiltInCount, 3);
        Model model(&m_cellSize);
        // appendLabelRow is not called here, yet the custom cells still begin in row 2, so row 1
        // is reserved with or without a label.
        const QModelIndex filled = model.index(2, 2);
        const QModelIndex empty = model.index(2, 4);
        QCOMPARE(model.data(filled, Qt::ToolTipRole).toString(), toolTipOf(2, customColor(1)));
        QVERIFY(model.data(filled, Model::IsColorRole).toBool());
        QVERIFY(model.flags(filled).testFlag(Qt::ItemIsSelectable));
        QCOMPARE(model.itemColorData(filled), customColor(1));
        QCOMPARE(model.data(filled, Qt::BackgroundRole).value<QColor>(), customColor(1).toQColor());

        QCOMPARE(model.data(empty, Qt::ToolTipRole).toString(), QString());
        QVERIFY(!model.data(empty, Model::IsColorRole).toBool());
        QVERIFY(!model.flags(empty).testFlag(Qt::ItemIsSelectable));
        QVERIFY(!model.flags(model.index(5, 0)).testFlag(Qt::ItemIsSelectable));
        QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
        QCOMPARE(Model::customColorCount(), 3);
    }

    void navigation_data()
    {
        QTest::addColumn<int>("builtIn");
        // -1 stands for no custom slots at all, unlike 0, which means twenty empty ones.
        QTest::addColumn<int>("filled");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QPoint>("from"); // (row, column)
        QTest::addColumn<QPoint>("to");   // (-1, -1): none
        QTest::addColumn<QString>("logged");

        const QPoint none(-1, -1);
        QTest::newRow("next built-in") << 6 << 4 << true << QPoint(0, 2) << QPoint(0, 3) << QString();
        QTest::newRow("next from no toning") << 6 << 4 << true << QPoint(0, 0) << QPoint(0, 1) << QString();
        // The add-colour item is skipped; the first slot is reached even when empty.
        QTest::newRow("next from last built-in") << 6 << 4 << true << QPoint(0, 6) << QPoint(2, 1) << QString();
        QTest::newRow("next from last built-in, slots empty")
            << 6 << 0 << true << QPoint(0, 6) << QPoint(2, 1) << QString();
        QTest::newRow("next from add colour") << 6 << 4 << true << QPoint(2, 0) << QPoint(2, 1) << QString();
        QTest::newRow("next across rows") << 6 << 10 << true << QPoint(2, 6) << QPoint(3, 0) << QString();
        QTest::newRow("next from last position")
            << 6 << 20 << true << QPoint(4, 6) << none << QStringLiteral("Wrong row: 4");
        QTest::newRow("next from label row")
            << 6 << 4 << true << QPoint(1, 2) << none << QStringLiteral("Wrong row: 1");
        QTest::newRow("next without custom list")
            << 6 << -1 << true << QPoint(0, 6) << none << QStringLiteral("Wrong row: 0");
        // Without built-in colours row 0 holds just the "No toning" item, so the step from it
        // passes over the label row and the add-colour item to the first slot.
        QTest::newRow("next, no built-ins") << 0 << 4 << true << QPoint(0, 0) << QPoint(2, 1) << QString();

        QTest::newRow("previous built-in") << 6 << 4 << false << QPoint(0, 3) << QPoint(0, 2) << QString();
        QTest::newRow("previous custom") << 6 << 4 << false << QPoint(2, 3) << QPoint(2, 2) << QString();
        QTest::newRow("previous across rows") << 6 << 10 << false << QPoint(3, 0) << QPoint(2, 6) << QString();
        QTest::newRow("previous from first custom") << 6 << 4 << false << QPoint(2, 1) << QPoint(0, 6) << QString();
        QTest::newRow("previous from add colour") << 6 << 4 << false << QPoint(2, 0) << QPoint(0, 6) << QString();
        QTest::newRow("previous from first custom, no built-ins")
            << 0 << 4 << false << QPoint(2, 1) << QPoint(0, 0) << QString();
        QTest::newRow("previous from no toning")
            << 6 << 4 << false << QPoint(0, 0) << none << QStringLiteral("Wrong row: 0");
        QTest::newRow("previous from label row")
            << 6 << 4 << false << QPoint(1, 0) << none << QStringLiteral("Wrong row: 1");
    }
    void navigation()
    {
        QFETCH(int, builtIn);
        QFETCH(int, filled);
        QFETCH(bool, forward);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, logged);
        fillLists(builtIn, std::max(filled, 0), filled < 0 ? 0 : kCustomSlots);
        Model model(&m_cellSize);
        model.appendLabelRow(QStringLiteral("Custom colors"));
        // Drops lines left from setting up the model, so the count below covers the single
        // navigation call.
        m_log.newLines();

        const QModelIndex start = model.index(from.x(), from.y());
        QVERIFY(start.isValid());
        const QModelIndex result = forward ? model.nextColorItem(start) : model.prevColorItem(start);
        if (to.x() < 0)
            QVERIFY(!result.isValid());
        else
            QCOMPARE(QPoint(result.row(), result.column()), to);
        const QStringList lines = m_log.newLines();
        if (logged.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().endsWith(logged), qPrintable(lines.first()));
        }
    }

    void navigationFromInvalidIndexAsserts()
    {
        fillLists(kBuiltInCount, 2);
        Model model(&m_cellSize);
        m_log.newLines();
        // A failed assertion here logs a line and the call returns an invalid index; the program
        // goes on. Each of the two calls is expected to log one line, in call order, with its own
        // message.
        QVERIFY(!model.nextColorItem(QModelIndex()).isValid());
        QVERIFY(!model.prevColorItem(QModelIndex()).isValid());
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).contains(QStringLiteral("Invalid selected index")));
        QVERIFY(lines.at(1).contains(QStringLiteral("Wrong currentIndex")));
    }

    void lastColorItem_data()
    {
        QTest::addColumn<int>("builtIn");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QPoint>("last");
        // Eight colours end at list index 7, position 8: 8 = 1 * 7 + 1 gives (3, 1).
        QTest::newRow("eight custom") << 6 << 8 << QPoint(3, 1);
        QTest::newRow("one custom") << 6 << 1 << QPoint(2, 1);
        QTest::newRow("all custom") << 6 << 20 << QPoint(4, 6);
        // With all slots empty the result falls back to the last built-in colour, and without
        // those to "No toning" at (0, 0).
        QTest::newRow("built-in only") << 6 << 0 << QPoint(0, 6);
        QTest::newRow("nothing") << 0 << 0 << QPoint(0, 0);
    }
    void lastColorItem()
    {
        QFETCH(int, builtIn);
        QFETCH(int, filled);
        QFETCH(QPoint, last);
        fillLists(builtIn, filled);
        Model model(&m_cellSize);
        const QModelIndex result = model.lastColorItem();
        QCOMPARE(QPoint(result.row(), result.column()), last);
    }

    void addFillsTheFirstEmptySlot()
    {
        fillLists(kBuiltInCount, 8);
        Model model(&m_cellSize);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const ColorData added(true, 44, -12, 100);
        // The return value is the one-based number: eight slots are used, so the colour goes to
        // list index 8, number 9, at position 9 = 1 * 7 + 2, cell (3, 2).
        QCOMPARE(model.addCustomColor(added), 9);
        const QModelIndex cell = model.index(3, 2);
        QCOMPARE(model.itemColorData(cell), added);
        QVERIFY(model.data(cell, Model::EnabledRole).toBool());
        QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), toolTipOf(9, added));
        QCOMPARE(Model::customColorCount(), 9);
        // One signal for the swatch and one for the tool tip, in that order; at(2) is the signal's
        // third argument, the list of roles.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::BackgroundRole});
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(), QList<int>{Qt::ToolTipRole});
        // Space is left: the add-colour item keeps its state.
        QCOMPARE(model.data(model.index(2, 0), Qt::ToolTipRole).toString(), QString());
    }

    void fillingTheLastSlotSwitchesAddOff()
    {
        fillLists(kBuiltInCount, kCustomSlots - 1);
        Model model(&m_cellSize);
        // The add-colour item starts disabled, so it has to be switched on first; otherwise the
        // later check that it went off would pass without any change.
        model.setFreeSpaceAvailable(true);
        QVERIFY(model.data(model.index(2, 0), Model::EnabledRole).toBool());
        QCOMPARE(model.addCustomColor(ColorData(true, 1, 2, 100)), 20);
        QVERIFY(!model.data(model.index(2, 0), Model::EnabledRole).toBool());
        QCOMPARE(model.data(model.index(2, 0), Qt::ToolTipRole).toString(), QStringLiteral("No more available space"));

        // Full: nothing changes.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // -1 reports that there was no empty slot; the colour in slot 20 must survive the refused
        // call.
        QCOMPARE(model.addCustomColor(ColorData(true, 5, 5, 100)), -1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(Model::customColorCount(), kCustomSlots);
        QCOMPARE(model.itemColorData(model.index(4, 6)), ColorData(true, 1, 2, 100));
    }

    void deleteMovesLaterColoursForwardAndRenumbers()
    {
        fillLists(kBuiltInCount, 8);
        Model model(&m_cellSize);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.deleteCustomColor(model.index(2, 3))); // list index 2, number 3
        // Unlike addCustomColor, deleting emits no dataChanged, so code that watches just this
        // signal does not learn of the removal.
        QCOMPARE(changed.size(), 0);

        const ColorItemList& custom = Model::customColorItems();
        QCOMPARE(custom.size(), kCustomSlots);
        QCOMPARE(Model::customColorCount(), 7);
        QCOMPARE(custom.at(1)->color, customColor(1));
        // Old indices 3 to 7 have moved to 2 to 6, each colour now carrying the number of its new
        // slot. For k = 2 that is customColor(3) with number 3, hue -125 and saturation -66.
        for (int k = 2; k < 7; ++k) {
            QCOMPARE(custom.at(k)->color, customColor(k + 1));
            QCOMPARE(custom.at(k)->toolTip, toolTipOf(k + 1, customColor(k + 1)));
        }
        QVERIFY(!custom.at(7)->color.isValid());
        QCOMPARE(custom.last()->toolTip, toolTipOf(kCustomSlots, ColorData()));
        // Untouched before the deleted one.
        QCOMPARE(custom.at(1)->toolTip, toolTipOf(2, customColor(1)));
    }

    void deleteAtPositionAndRefusals()
    {
        fillLists(kBuiltInCount, 3);
        Model model(&m_cellSize);
        // The argument is a custom position, where 0 is the add-colour item, so 1 is list index 0;
        // the second colour then moves up into it.
        QVERIFY(model.deleteCustomColorAt(1));
        QCOMPARE(Model::customColorItems().at(0)->color, customColor(1));

        m_log.newLines();
        QVERIFY(!model.deleteCustomColor(model.index(2, 5))); // an empty slot
        QVERIFY(!model.deleteCustomColor(model.index(2, 0))); // the add-colour item
        QVERIFY(!model.deleteCustomColor(model.index(0, 2))); // a built-in colour
        QCOMPARE(m_log.countNew(QStringLiteral("Wrong index")), 3);
        QCOMPARE(Model::customColorCount(), 2);
    }

    void insertGrowsTheListAndRenumbers()
    {
        fillLists(kBuiltInCount, 4);
        const ColorData inserted(true, 99, 33, 100);
        // Inserting does not use up an empty slot: the list grows to 21, colours from index 2 on
        // move one slot back and take a number one higher, and the earlier ones stay.
        // customColor(2) goes from number 3 to 4.
        Model::insertCustomColorItemAt(inserted, 2);
        const ColorItemList& custom = Model::customColorItems();
        QCOMPARE(custom.size(), kCustomSlots + 1);
        QCOMPARE(custom.at(2)->color, inserted);
        QCOMPARE(custom.at(2)->toolTip, toolTipOf(3, inserted));
        QCOMPARE(custom.at(3)->color, customColor(2));
        QCOMPARE(custom.at(3)->toolTip, toolTipOf(4, customColor(2)));
        QCOMPARE(custom.at(1)->toolTip, toolTipOf(2, customColor(1)));

        // The slot past the twentieth position has no cell but stays in the list.
        Model model(&m_cellSize);
        QCOMPARE(model.item(model.index(4, 6)), custom.at(19).get());
    }

    void setDataRules()
    {
        fillLists(kBuiltInCount, 2);
        Model model(&m_cellSize);
        const QModelIndex cell = model.index(0, 1);
        // The return value tells whether the item was changed: an empty name is refused and the
        // old one kept, and a tool tip equal to the present one returns false, as the second
        // identical call shows.
        QVERIFY(!model.setData(cell, QString(), Model::NameRole));
        QCOMPARE(model.data(cell, Model::NameRole).toString(), QStringLiteral("Colour 0"));
        QVERIFY(model.setData(cell, QStringLiteral("Iron"), Model::NameRole));
        QCOMPARE(model.data(cell, Model::NameRole).toString(), QStringLiteral("Iron"));
        QVERIFY(model.setData(cell, QStringLiteral("tip"), Qt::ToolTipRole));
        QVERIFY(!model.setData(cell, QStringLiteral("tip"), Qt::ToolTipRole));

        // Clearing a colour disables the item.
        const QModelIndex custom = model.index(2, 1);
        QVERIFY(model.setData(custom, QVariant::fromValue(ColorData()), Model::ColorDataRole));
        QVERIFY(!model.data(custom, Model::EnabledRole).toBool());
        QVERIFY(!model.setData(model.index(5, 0), QStringLiteral("x"), Model::NameRole));
    }

    void decorationFollowsTheProvider()
    {
        fillLists(kBuiltInCount, 2);
        // A default QSize is invalid. The model reads the size through the pointer on each
        // request, so the assignment further down takes effect without telling the model; the
        // QSize must outlive the model for the same reason.
        QSize cellSize;
        Model model(&cellSize);
        const QModelIndex cell = model.index(0, 2);
        // No cell size yet: no swatch.
        QVERIFY(model.data(cell, Qt::DecorationRole).value<QPixmap>().isNull());

        cellSize = QSize(24, 20);
        const QImage own = model.data(cell, Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(own.size(), QSize(24, 20));
        // Compared as QRgb because QColor's == also compares the colour spec: an HSL colour and
        // the RGB colour of a pixel can look the same and still be unequal.
        QCOMPARE(own.pixelColor(5, 5).rgb(), Model::defaultColorItems().at(1)->color.toQColor().rgb());

        auto provider = std::make_shared<CFakeColorProvider>();
        model.setColorDataProvider(provider);
        QVERIFY(!model.providerColorData().isValid());
        provider->m_color = ColorData(true, 90, 50, 100);
        QCOMPARE(model.providerColorData(), provider->m_color);
        // With a provider set, its valid colour replaces the item's own in the swatch, so cell (0,
        // 2) no longer shows the built-in colour at index 1.
        const QImage fromProvider = model.data(cell, Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(fromProvider.pixelColor(5, 5).rgb(), provider->m_color.toQColor().rgb());
        // Items with an icon keep it.
        QCOMPARE(model.data(model.index(0, 0), Qt::DecorationRole).typeId(), QMetaType::QIcon);
    }

    void columnCountChangeRelaysOut()
    {
        fillLists(kBuiltInCount, 10);
        Model model(&m_cellSize);
        QSignalSpy layoutChanged(&model, &QAbstractItemModel::layoutChanged);
        model.setColumnCount(7);
        QCOMPARE(layoutChanged.size(), 0);
        model.setColumnCount(5);
        QCOMPARE(layoutChanged.size(), 1);
        // With five columns the custom part still begins in row 2: the add-colour item and list
        // indices 0 to 3 fill that row, so (3, 0) is index 4.
        QCOMPARE(model.item(model.index(3, 0)), Model::customColorItems().at(4).get());
        // indexAtPosition counts the cells of the whole table from (0, 0), label row included: 12
        // = 2 * 5 + 2 gives (2, 2).
        QCOMPARE(model.indexAtPosition(12), model.index(2, 2));
    }

    void sameToningColor_data()
    {
        QTest::addColumn<ColorData>("first");
        QTest::addColumn<ColorData>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("both invalid") << ColorData() << ColorData(false, 3, 4, 5) << true;
        QTest::newRow("validity differs") << ColorData() << ColorData(true, 0, 0, 100) << false;
        QTest::newRow("lightness ignored") << ColorData(true, 10, 20, 100) << ColorData(true, 10, 20, 50) << true;
        QTest::newRow("hue differs") << ColorData(true, 10, 20, 100) << ColorData(true, 11, 20, 100) << false;
        QTest::newRow("saturation differs") << ColorData(true, 10, 20, 100) << ColorData(true, 10, 21, 100) << false;
    }
    void sameToningColor()
    {
        QFETCH(ColorData, first);
        QFETCH(ColorData, second);
        QFETCH(bool, same);
        QCOMPARE(Model::sameToningColor(first, second), same);
    }

    void delegatePaintsSwatchesOutlinesAndHover()
    {
        fillLists(kBuiltInCount, 1);
        Model model(&m_cellSize);
        CDropdownTableDelegate delegate;
        // Paints one cell on a black image, so a pixel the delegate leaves alone stays black and
        // shows where the swatch or outline ends.
        auto paintCell = [&](const QModelIndex& index, bool hovered) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 32, 32);
            if (hovered)
                option.state |= QStyle::State_MouseOver;
            delegate.paint(&painter, option, index);
            return image;
        };
        const QRgb swatch = customColor(0).toQColor().rgb();
        const QImage filled = paintCell(model.index(2, 1), false);
        QCOMPARE(filled.pixel(16, 16), swatch);
        QCOMPARE(filled.pixel(4, 4), swatch);
        QCOMPARE(filled.pixel(2, 2), QColor(Qt::black).rgb()); // the 4-pixel inset
        const QImage hovered = paintCell(model.index(2, 1), true);
        // The hover frame is drawn over the outer edge of the swatch: (4, 16) lies in the first
        // column inside the inset and turns white, while the middle keeps its colour.
        QCOMPARE(hovered.pixel(4, 16), QColor(Qt::white).rgb());
        QCOMPARE(hovered.pixel(16, 16), swatch);

        // An empty slot is a grey outline only, with no hover frame.
        const QImage empty = paintCell(model.index(2, 2), true);
        // The cell is painted as hovered on purpose: a hover frame would make (4, 16) white
        // instead of grey.
        QCOMPARE(empty.pixel(4, 16), QColor(151, 151, 151).rgb());
        QCOMPARE(empty.pixel(16, 16), QColor(Qt::black).rgb());
    }
};

QOV_TEST_MAIN(TestColorTableModel)
#include "tst_colorTableModel.moc"
