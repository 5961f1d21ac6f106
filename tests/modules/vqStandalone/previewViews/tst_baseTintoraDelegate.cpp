/*
 * Checks the item geometry, painting, name shortening and rename editor of CBaseTintoraDelegate
 * without showing a window. A subclass fills the thumbnail with flat blue, so a test can paint one
 * item into an image and read its state from single pixels or colour counts. The geometry tests
 * pin down the rectangles that the painting tests then use to know where to look. The editor tests
 * call createEditor, setEditorData and destroyEditor directly, in the order a view would, and
 * follow the reports through the textChanged signal.
 */
#include <qovTestSupport.h>

#include <previewViews/BaseTintoraDelegate.h>

#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {
// Paints a flat blue picture, so the frame, mark and name stand out from it.
class CFlatDelegate : public CBaseTintoraDelegate
{
public:
    // The defaults, a 20 pixel name strip and a 2 pixel frame, are what the rectangles in
    // itemGeometry_data are worked out from, so changing them breaks that table.
    explicit CFlatDelegate(const QMargins& margins = {}, int textHeight = 20, int frameWidth = 2)
        : CBaseTintoraDelegate(nullptr, margins, textHeight, frameWidth)
    {
    }
    // Handed out by textMargins below, so a test can change the name's margins after the delegate
    // has been built.
    int leftMargin = 0;
    int rightMargin = 0;
    using CBaseTintoraDelegate::elidedText;

protected:
    // Fills the whole rectangle with pure blue. paintsStates counts pixels of exactly this colour
    // to tell whether the mark covers the picture.
    void paintPixmap(QPainter* painter, const QRect& rect, const QModelIndex&, const QRect&) const override
    {
        painter->fillRect(rect, QColor(0, 0, 255));
    }
    void textMargins(int& left, int& right) const override
    {
        left = leftMargin;
        right = rightMargin;
    }
};

// Row i carries the id "id-i", by which the rename test recognises the item behind a signal. The
// model belongs to parent and is deleted with it.
QStandardItemModel* makeModel(QObject* parent, const QStringList& names)
{
    auto* model = new QStandardItemModel(parent);
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QStandardItem(names[i]);
        item->setData(QStringLiteral("id-%1").arg(i), CBaseTintoraDelegate::kIdRole);
        model->appendRow(item);
    }
    return model;
}

QImage paintItem(CBaseTintoraDelegate& delegate, const QModelIndex& index, QStyle::State state, const QRect& rect)
{
    // One pixel is added each way because the outline of a 100 by 120 item reaches pixel (100,
    // 120). Just the size of rect is used here, so rect has to start at (0, 0) to fit the image.
    QImage image(rect.size() + QSize(1, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = state;
    delegate.paint(&painter, option, index);
    return image;
}

// Counts exact matches, so a blended edge pixel is left out. The right() and bottom() of a QRect
// are the last pixels inside it, hence <=, and the area must lie within the image.
int countColour(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// One pure white pixel is enough, so the answer depends on the colour of the name and not on the
// shape of its letters.
bool hasWhiteText(const QImage& image, const QRect& area)
{
    return countColour(image, area, qRgb(255, 255, 255)) > 0;
}
} // namespace

class tst_baseTintoraDelegate : public QObject
{
    Q_OBJECT
private slots:
    // The expected side is 22 per cent of the shorter edge: 22 for 100 and 11 for 50. The mark is
    // centred and half pixels go up: (100 - 11) / 2 = 44.5 gives 45, and with the offset 10 + (50
    // - 11) / 2 = 29.5 gives 30.
    void checkMarkGeometry_data()
    {
        QTest::addColumn<QRect>("item");
        QTest::addColumn<QRect>("mark");
        QTest::newRow("square 100") << QRect(0, 0, 100, 100) << QRect(39, 39, 22, 22);
        QTest::newRow("wide 100x50") << QRect(0, 0, 100, 50) << QRect(45, 20, 11, 11);
        QTest::newRow("tall offset") << QRect(10, 20, 50, 100) << QRect(30, 65, 11, 11);
        QTest::newRow("empty") << QRect() << QRect();
    }
    void checkMarkGeometry()
    {
        QFETCH(QRect, item);
        QFETCH(QRect, mark);
        QCOMPARE(CBaseTintoraDelegate::checkMarkRect(item), mark);
    }

    // Rectangles are given by their corner pixels, both inclusive: (5, 5) to (96, 99) is 92 pixels
    // wide and 95 high.
    void itemGeometry_data()
    {
        QTest::addColumn<QMargins>("thumbnailMargins");
        QTest::addColumn<int>("leftText");
        QTest::addColumn<int>("rightText");
        QTest::addColumn<QRect>("thumbnail");
        QTest::addColumn<QRect>("text");
        // Item (0,0)–(99,119): frame 2, name strip 20.
        QTest::newRow("plain") << QMargins() << 0 << 0 << QRect(QPoint(5, 5), QPoint(96, 99))
                               << QRect(QPoint(5, 99), QPoint(96, 118));
        // Name margins narrow the text alone: 5 + 4 = 9 on the left and 96 - 6 = 90 on the right.
        QTest::newRow("name margins") << QMargins() << 4 << 6 << QRect(QPoint(5, 5), QPoint(96, 99))
                                      << QRect(QPoint(9, 99), QPoint(90, 118));
        QTest::newRow("negative name margins are ignored")
            << QMargins() << -4 << -6 << QRect(QPoint(5, 5), QPoint(96, 99)) << QRect(QPoint(5, 99), QPoint(96, 118));
        // Margins are taken off the plain rectangle, so negative ones enlarge it: 5 - 5 = 0, 96 +
        // 3 = 99 and 99 + 2 = 101. The text rectangle does not move with them.
        QTest::newRow("negative thumbnail margins reach into the frame")
            << QMargins(-5, -5, -3, -2) << 0 << 0 << QRect(QPoint(0, 0), QPoint(99, 101))
            << QRect(QPoint(5, 99), QPoint(96, 118));
    }
    void itemGeometry()
    {
        QFETCH(QMargins, thumbnailMargins);
        QFETCH(int, leftText);
        QFETCH(int, rightText);
        QFETCH(QRect, thumbnail);
        QFETCH(QRect, text);
        CFlatDelegate delegate(thumbnailMargins);
        delegate.leftMargin = leftText;
        delegate.rightMargin = rightText;
        const QRect item(0, 0, 100, 120);
        QCOMPARE(delegate.thumbnailRect(item), thumbnail);
        QCOMPARE(delegate.textRect(item), text);
    }

    void paintsStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("whiteName");
        QTest::newRow("selected") << int(QStyle::State_Selected) << true << true << true;
        // Hovering brings the frame and the white name of a selected item, but not its check mark.
        QTest::newRow("hovered") << int(QStyle::State_MouseOver) << true << false << true;
        QTest::newRow("plain") << int(QStyle::State_None) << false << false << false;
    }
    void paintsStates()
    {
        QFETCH(int, state);
        QFETCH(bool, frame);
        QFETCH(bool, mark);
        QFETCH(bool, whiteName);
        QStandardItemModel* model = makeModel(this, {QStringLiteral("Portra")});
        CFlatDelegate delegate;
        const QRect item(0, 0, 100, 120);
        const QImage image = paintItem(delegate, model->index(0, 0), QStyle::State(state), item);

        // The checks below compare a found/not found result with the row's flag, so a row also
        // fails when something is painted that should be absent.
        const QRgb highlight = qRgb(0xa3, 0x3f, 0x12);
        // The frame band on the left, inside the outline.
        QCOMPARE(image.pixel(2, 50) == highlight, frame);
        // The check mark at the centre replaces the picture's blue there.
        const QRect markArea = CBaseTintoraDelegate::checkMarkRect(item);
        // For this item the area is 22 by 22, or 484 pixels. Without a mark they all stay blue;
        // with one, fewer than 242 may remain.
        QCOMPARE(countColour(image, markArea, qRgb(0, 0, 255)) < markArea.width() * markArea.height() / 2, mark);
        QCOMPARE(hasWhiteText(image, delegate.textRect(item)), whiteName);
        // The outline is always drawn (QPainter::drawRect of a QRect ends one
        // pixel past its right and bottom edges).
        QCOMPARE(image.pixel(0, 0), qRgb(0xb3, 0xb3, 0xb3));
        QCOMPARE(image.pixel(100, 120), qRgb(0xb3, 0xb3, 0xb3));
    }

    // Follows one editor through two renames and an idle spell. The signal carries the text, the
    // item's id and a flag that is false for typing and true when the editor is dismissed.
    void renameEditorIsReusedAndReportsItsItem()
    {
        QListView view;
        QStandardItemModel* model = makeModel(&view, {QStringLiteral("First"), QStringLiteral("Second")});
        view.setModel(model);
        CFlatDelegate delegate;
        // The spy is connected before the editor exists, so a signal sent while the first name is
        // loaded would be caught.
        QSignalSpy changes(&delegate, &CBaseTintoraDelegate::textChanged);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 120);

        QWidget* first = delegate.createEditor(view.viewport(), option, model->index(0, 0));
        auto* editor = qobject_cast<QLineEdit*>(first);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("First"));
        QCOMPARE(editor->maxLength(), 200);
        QVERIFY(changes.isEmpty()); // loading the name is not typing
        editor->setText(QStringLiteral("Firs"));
        QCOMPARE(changes.size(), 1);
        // takeFirst also removes the signal from the spy, so the next count starts from zero.
        QCOMPARE(changes.takeFirst(), QVariantList({QStringLiteral("Firs"), QStringLiteral("id-0"), false}));

        // A second rename moves the same editor and reloads its text.
        QWidget* second = delegate.createEditor(view.viewport(), option, model->index(1, 0));
        QCOMPARE(second, first);
        QCOMPARE(editor->text(), QStringLiteral("Second"));
        QCOMPARE(delegate.editingIndex(), QPersistentModelIndex(model->index(1, 0)));
        // Drops whatever was sent while the editor moved to the second item, so the next count
        // covers destroyEditor alone.
        changes.clear();

        // Dismissing reports the item's name; the editor stays for the next rename.
        delegate.destroyEditor(editor, model->index(1, 0));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst(), QVariantList({QStringLiteral("Second"), QStringLiteral("id-1"), true}));
        QVERIFY(!delegate.editingIndex().isValid());
        QCOMPARE(delegate.editor().data(), editor);
        // Without a parent the editor is no longer deleted along with the viewport, which is what
        // lets it outlast the rename.
        QVERIFY(!editor->parent());
        editor->setText(QStringLiteral("typed while idle"));
        QVERIFY(changes.isEmpty());
        // Nothing to report for an index without a model.
        delegate.destroyEditor(editor, QModelIndex());
        QVERIFY(changes.isEmpty());
    }

    // QLineEdit::setText puts the cursor at the end, here 4. A cursor still at 2 therefore proves
    // that an equal text was not set again, which would disturb someone in the middle of typing.
    void editorDataReplacedOnlyWhenItDiffers()
    {
        QListView view;
        QStandardItemModel* model = makeModel(&view, {QStringLiteral("Name")});
        CFlatDelegate delegate;
        QStyleOptionViewItem option;
        auto* editor = qobject_cast<QLineEdit*>(delegate.createEditor(&view, option, model->index(0, 0)));
        QVERIFY(editor);
        editor->setCursorPosition(2);
        delegate.setEditorData(editor, model->index(0, 0));
        QCOMPARE(editor->cursorPosition(), 2);
        model->setData(model->index(0, 0), QStringLiteral("Renamed elsewhere"), Qt::EditRole);
        delegate.setEditorData(editor, model->index(0, 0));
        QCOMPARE(editor->text(), QStringLiteral("Renamed elsewhere"));
        delegate.destroyEditor(editor, model->index(0, 0));
    }

    void aTrailingNoteStaysWhole()
    {
        // "(Camera matching)" stays readable: the film's name gives way.
        QListView view;
        QStandardItemModel* model = makeModel(&view, {QStringLiteral("Kodak Portra 160 NC (Camera matching)")});
        CFlatDelegate delegate;
        const QFont font;
        // The widths below hold only if these metrics use the same font that is passed to
        // elidedText.
        const QFontMetrics metrics(font);
        const int noteWidth = metrics.horizontalAdvance(QStringLiteral(" (Camera matching)"));
        // Leaves room for the whole note with its leading space, plus 40 pixels for the film's
        // name and the ellipsis.
        const QString shown = delegate.elidedText(font, model->index(0, 0), noteWidth + 40);
        QVERIFY2(shown.endsWith(QLatin1String(" (Camera matching)")), qPrintable(shown));
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= noteWidth + 40);
        // No room even for the note: the whole text is cut short as any other.
        const QString narrow = delegate.elidedText(font, model->index(0, 0), noteWidth / 2);
        // Depending on the font, the narrow width holds the start of the name or nothing but the
        // ellipsis, so both are accepted.
        QVERIFY2(narrow.startsWith(QLatin1String("Kodak")) || narrow == QString(QChar(0x2026)), qPrintable(narrow));
        // A name that fits is left alone.
        QCOMPARE(delegate.elidedText(font, model->index(0, 0), 2000), QStringLiteral("Kodak Portra 160 NC (Camera matching)"));
    }

    void nameOfTheEditedItemIsNotPainted()
    {
        QListView view;
        QStandardItemModel* model = makeModel(&view, {QStringLiteral("Edited")});
        CFlatDelegate delegate;
        const QRect item(0, 0, 100, 120);
        QStyleOptionViewItem option;
        option.rect = item;
        QWidget* editor = delegate.createEditor(&view, option, model->index(0, 0));
        // A selected item has a white name, so finding no white here means the name was left out.
        // The same check after destroyEditor shows that the open editor was the reason.
        QVERIFY(!hasWhiteText(paintItem(delegate, model->index(0, 0), QStyle::State_Selected, item),
                              delegate.textRect(item)));
        delegate.destroyEditor(editor, model->index(0, 0));
        QVERIFY(hasWhiteText(paintItem(delegate, model->index(0, 0), QStyle::State_Selected, item),
                             delegate.textRect(item)));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it; without
// that its meta-object would be missing at link time.
QOV_TEST_MAIN(tst_baseTintoraDelegate)
#include "tst_baseTintoraDelegate.moc"
