// The workspace splitter's sizes and grips, and the flow layout's rows.

#include <flowLayout/flowLayout.h>
#include <splitter/editWorkspaceSplitter.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {

// A widget with a fixed size hint.
class CBlock : public QWidget
{
public:
    // The same size serves as hint and minimum hint, so a layout has no smaller size to fall back
    // on and the expected rectangles can be worked out by hand.
    CBlock(int width, int height, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_hint(width, height)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// Two sections, handles 12 wide, in a window 1000 wide.
CEditWorkspaceSplitter* twoSectionSplitter(QWidget& window)
{
    // The splitter gets no geometry here, since the callers differ in just that: one gives it the
    // full 1000, the other leaves it too narrow. The sections belong to the splitter once added,
    // and the splitter belongs to the window.
    window.resize(1000, 400);
    auto* splitter = new CEditWorkspaceSplitter(&window);
    splitter->setHandleWidth(12);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    return splitter;
}

} // namespace

class TestLayoutControls : public QObject
{
    Q_OBJECT

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_layoutControls")};

private slots:
    void initTestCase() { m_log.start(); }

    // The handles are taken off first, then the last section, and the rest is shared equally. For
    // three sections: 1000 - 2 * 12 - 300 = 676, which gives 338 each.
    void lastSectionSizes_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("two sections") << 2 << 1000 << 300 << QList<int>{688, 300};
        QTest::newRow("three sections") << 3 << 1000 << 300 << QList<int>{338, 338, 300};
        QTest::newRow("last folded away") << 2 << 1000 << 0 << QList<int>{988, 0};
        // 1001 - 24 - 300 leaves 677, or 338.5 for each of the two. Both round up to 339, so the
        // sizes and handles add up to 1002, one more than the total.
        QTest::newRow("half rounds away from zero") << 3 << 1001 << 300 << QList<int>{339, 339, 300};
        // A single section gets the requested size as it is; the total of 1000 plays no part.
        QTest::newRow("one section") << 1 << 1000 << 300 << QList<int>{300};
        QTest::newRow("none") << 0 << 1000 << 300 << QList<int>{};
    }
    void lastSectionSizes()
    {
        QFETCH(int, sections);
        QFETCH(int, total);
        QFETCH(int, last);
        QFETCH(QList<int>, sizes);
        // A static calculation, so it needs no widget; 12 is the handle width.
        QCOMPARE(CEditWorkspaceSplitter::sizesForLastSection(sections, total, 12, last), sizes);
    }

    void resizeLastSectionOnTheWidget()
    {
        QWidget window;
        CEditWorkspaceSplitter* splitter = twoSectionSplitter(window);
        splitter->setGeometry(0, 0, 1000, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With one handle the sizes must fill the splitter: 688 + 12 + 300 = 1000.
        splitter->resizeLastSection(300);
        QCOMPARE(splitter->sizes(), (QList<int>{688, 300}));
        splitter->resizeLastSection(0);
        QCOMPARE(splitter->sizes(), (QList<int>{988, 0}));
    }

    void notLaidOutTakesTheWindowWidth()
    {
        // Not shown yet: the splitter is narrower than the space it needs.
        QWidget window;
        CEditWorkspaceSplitter* splitter = twoSectionSplitter(window);
        // At 100 wide there is no room for a last section of 300 and the handle. The sizes have to
        // come from the window's 1000 instead, and no assertion may be logged on the way.
        splitter->resize(100, 400);
        m_log.newLines();
        splitter->resizeLastSection(300);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
        splitter->setGeometry(0, 0, 1000, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sizes set while the splitter was too narrow come out exactly once it has its real
        // width.
        QCOMPARE(splitter->sizes(), (QList<int>{688, 300}));
    }

    // With no sections the call logs one line that names the method, and it returns instead of
    // stopping the program.
    void noSectionAsserts()
    {
        CEditWorkspaceSplitter splitter;
        m_log.newLines();
        splitter.resizeLastSection(300);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QStringLiteral("CEditWorkspaceSplitter::resizeLastSection")));
    }

    void gripImageOnTheHandles()
    {
        CEditWorkspaceSplitter splitter;
        splitter.setHandleWidth(12);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(300, 100);
        auto centreColumn = [&] {
            // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the two
            // sections.
            QSplitterHandle* handle = splitter.handle(1);
            QImage image(handle->size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels. The same white ground under each rendering
            // makes the images comparable.
            image.fill(Qt::white);
            handle->render(&image);
            return image;
        };
        const QImage plain = centreColumn();
        splitter.setIcon(QStringLiteral(":/icons/side_bars/ellipse.svg"));
        const QImage grip = centreColumn();
        QVERIFY(plain != grip);
        // The three dots are centred: the middle one on the handle's centre row.
        QVERIFY(grip.pixelColor(6, 50) != plain.pixelColor(6, 50));
        // Near the top the handle looks as before, so the grip is not repeated or stretched over
        // the whole height.
        QCOMPARE(grip.pixelColor(6, 2), plain.pixelColor(6, 2));
        // An empty name leaves the grip that was set before; it does not remove it.
        splitter.setIcon(QString());
        QCOMPARE(centreColumn(), grip);
    }

    // Three blocks of 50 with two gaps of 8 end at 116 + 50 = 166. They share a row at width 167
    // but not at 166, so a row has to be one pixel wider than its content. A wrapped block starts
    // at 20 + 5 = 25.
    void flowWrapsAtTheLastColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::newRow("167 wide: one row") << 167 << QList<QPoint>{{0, 0}, {58, 0}, {116, 0}};
        QTest::newRow("166 wide: third wraps") << 166 << QList<QPoint>{{0, 0}, {58, 0}, {0, 25}};
    }
    void flowWrapsAtTheLastColumn()
    {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, positions);
        QWidget owner;
        auto* layout = new CFlowLayout(8, 5);
        QList<QWidget*> blocks;
        for (int i = 0; i < 3; ++i) {
            blocks.append(new CBlock(50, 20, &owner));
            layout->addWidget(blocks.last());
        }
        owner.setLayout(layout);
        // The geometry is set directly on the layout, so the owner need not be shown or resized.
        layout->setGeometry(QRect(0, 0, width, 200));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(blocks.at(i)->geometry(), QRect(positions.at(i), QSize(50, 20)));
        const int rows = positions.last().y() > 0 ? 2 : 1;
        // Two rows take 20 + 5 + 20 = 45. The height for a width has to agree with the rows that
        // setGeometry made.
        QCOMPARE(layout->heightForWidth(width), rows == 1 ? 20 : 45);
        QVERIFY(layout->hasHeightForWidth());
    }

    void flowSkipsHiddenAndOverflowsWide()
    {
        QWidget owner;
        auto* layout = new CFlowLayout(8, 5);
        auto* hidden = new CBlock(50, 20, &owner);
        auto* wide = new CBlock(400, 30, &owner);
        auto* after = new CBlock(50, 20, &owner);
        layout->addWidget(hidden);
        layout->addWidget(wide);
        layout->addWidget(after);
        owner.setLayout(layout);
        // The owner is never shown, so none of the blocks is visible, but this is the only one
        // hidden explicitly. It gets neither a place nor a gap.
        hidden->hide();
        layout->setGeometry(QRect(0, 0, 100, 200));
        // Alone on the first row at its full width, although wider than the row.
        QCOMPARE(wide->geometry(), QRect(0, 0, 400, 30));
        // The row above is 30 high and the gap is 5, so this block starts at 35. The total is 35 +
        // 20 = 55.
        QCOMPARE(after->geometry(), QRect(0, 35, 50, 20));
        QCOMPARE(layout->heightForWidth(100), 55);
    }

    void flowBookkeeping()
    {
        CFlowLayout layout(0, 0);
        QCOMPARE(layout.heightForWidth(300), 0);
        QCOMPARE(layout.minimumSize(), QSize(-1, -1));
        QCOMPARE(layout.sizeHint(), QSize(-1, -1));
        QCOMPARE(layout.expandingDirections(), Qt::Orientations());
        layout.addItem(new QSpacerItem(30, 10));
        layout.addItem(new QSpacerItem(10, 40));
        // The minimum is the largest width and the largest height taken separately: 30x10 and
        // 10x40 give 30x40.
        QCOMPARE(layout.minimumSize(),
                 QSize(0, 0).expandedTo(layout.itemAt(0)->minimumSize()).expandedTo(layout.itemAt(1)->minimumSize()));
        // An index out of range gives null for both calls and leaves the count alone.
        QVERIFY(!layout.takeAt(-1));
        QVERIFY(!layout.itemAt(layout.count()));
        QCOMPARE(layout.count(), 2);
        // takeAt hands the item over to the caller, who has to delete it.
        delete layout.takeAt(0);
        QCOMPARE(layout.count(), 1);
    }

    void flowSpacingFromTheStyle()
    {
        QWidget owner;
        // A spacing of -1 means that the style decides.
        auto* layout = new CFlowLayout(-1, -1);
        owner.setLayout(layout);
        auto* first = new CBlock(50, 20, &owner);
        auto* second = new CBlock(50, 20, &owner);
        layout->addWidget(first);
        layout->addWidget(second);
        const int metric = owner.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &owner);
        QCOMPARE(layout->itemSpacing(), metric);
        int gap = metric;
        // A style may answer -1 for the metric, which means that the gap depends on the kinds of
        // control side by side. The expected gap then comes from the style's spacing between two
        // push buttons, while itemSpacing still reports the -1.
        if (gap == -1)
            gap = owner.style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        layout->setGeometry(QRect(0, 0, 500, 100));
        QCOMPARE(second->x(), 50 + gap);
    }
};

QOV_TEST_MAIN(TestLayoutControls)
#include "tst_layoutControls.moc"
