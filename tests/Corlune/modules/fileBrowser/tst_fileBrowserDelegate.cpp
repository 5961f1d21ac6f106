// The thumbnail delegate: the caption keeps its format label, the rename
// editor takes only file names, a failed row shows the placeholder and a
// loaded one its picture, drawn as the model fitted it (never scaled while
// painting).

#include <qovTestSupport.h>

#include <fileBrowser/FileBrowserDelegate.h>
#include <fileBrowser/FileBrowserTypes.h>

#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

using namespace FileBrowser;

namespace {

// Opens the delegate's protected steps to the test.
class COpenDelegate : public FileBrowserDelegate
{
public:
    using FileBrowserDelegate::editorValidator;
    using FileBrowserDelegate::elidedText;
    using FileBrowserDelegate::paintPixmap;
};

QStandardItem* item(const QString& name, const QString& label, int state)
{
    auto* entry = new QStandardItem(name);
    entry->setData(label, FormatLabelRole);
    entry->setData(state, ThumbnailStateRole);
    return entry;
}

int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}

// A loaded row whose picture is a plain colour.
QStandardItem* pictureItem(const QSize& size, const QColor& colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    QStandardItem* entry = item("photo", " - JPG", Full);
    entry->setData(picture, Qt::DecorationRole);
    return entry;
}

// The row's picture painted into `box` of a white canvas.
QImage painted(COpenDelegate& delegate, const QModelIndex& index, const QSize& canvas, const QRect& box)
{
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paintPixmap(&painter, box, index, box);
    painter.end();
    return image;
}

int colouredPixels(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

class TestFileBrowserDelegate : public QObject
{
    Q_OBJECT
private slots:
    void captionKeepsTheFormatLabel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("fits") << "IMG_0001" << 400;
        QTest::newRow("long name, narrow cell") << "a_very_long_file_name_from_a_camera_0001" << 150;
        QTest::newRow("no room for the name") << "IMG_0001" << 10;
    }
    void captionKeepsTheFormatLabel()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QStandardItemModel model;
        model.appendRow(item(name, " - RAW+JPG", Full));
        COpenDelegate delegate;
        const QFont font;
        const QString caption = delegate.elidedText(font, model.index(0, 0), width);
        QVERIFY2(caption.endsWith(" - RAW+JPG"), qPrintable(caption));
        const QString shownName = caption.chopped(QStringLiteral(" - RAW+JPG").size());
        QVERIFY(shownName == name || shownName.isEmpty() || name.startsWith(shownName.chopped(1)));
        if (QFontMetrics(font).horizontalAdvance(name + " - RAW+JPG") <= width)
            QCOMPARE(shownName, name);
    }

    void renameTakesOnlyFileNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "holiday 2024" << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("200 characters") << QString(200, 'x') << true;
        QTest::newRow("201 characters") << QString(201, 'x') << false;
    }
    void renameTakesOnlyFileNames()
    {
        QFETCH(QString, text);
        COpenDelegate delegate;
        QObject parent;
        QPointer<QValidator> validator = delegate.editorValidator(&parent);
        QVERIFY(validator);
        int position = 0;
        QTEST(validator->validate(text, position) == QValidator::Acceptable, "accepted");
    }

    void failedRowShowsThePlaceholderAndLoadedRowItsPicture()
    {
        QStandardItemModel model;
        model.appendRow(item("broken", " - JPG", Failed));
        model.item(0)->setData(QStringLiteral("This file is damaged"), LoadErrorRole);
        model.appendRow(pictureItem(QSize(40, 30), Qt::green));

        COpenDelegate delegate;
        const QRect rect(0, 0, 160, 120);
        QVERIFY(redPixels(painted(delegate, model.index(0, 0), rect.size(), rect)) > 20);

        const QImage loaded = painted(delegate, model.index(1, 0), rect.size(), rect);
        QCOMPARE(loaded.pixelColor(rect.center()), QColor(Qt::green));
        QCOMPARE(redPixels(loaded), 0);
        // Drawn at its own size, centred: 40 x 30 pixels, no more.
        QCOMPARE(colouredPixels(loaded, Qt::green), 40 * 30);
        QCOMPARE(loaded.pixelColor(1, 1), QColor(Qt::white));
    }

    // The error text of a file that cannot be shown stays whole and inside
    // its box at the browser's cell sizes; only a text no box could hold is
    // elided, on its last line.
    void placeholderTextFitsItsBox_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("whole");
        const QString damaged = QStringLiteral("This file is damaged or incomplete and cannot be opened.");
        QTest::newRow("default cell") << QSize(146, 122) << damaged << true;
        // The smallest cell a 1400 pixel wide browser gives (ten columns).
        QTest::newRow("small cell") << QSize(106, 102) << damaged << true;
        QTest::newRow("one long word") << QSize(106, 102) << QStringLiteral("IMG_20240101_123456789_damaged.jpg")
                                       << true;
        QTest::newRow("a page of text") << QSize(66, 62) << damaged.repeated(6) << false;
    }

    void placeholderTextFitsItsBox()
    {
        QFETCH(QSize, box);
        QFETCH(QString, error);
        QFETCH(bool, whole);
        const QRect rect(QPoint(10, 20), box);
        const QFont font = FileBrowserDelegate::placeholderFont(QFont());
        const QFontMetrics metrics(font);
        const auto layout = FileBrowserDelegate::placeholderLayout(font, rect, error);
        QVERIFY(!layout.lines.isEmpty());
        QVERIFY2(rect.contains(layout.picture), qPrintable(QStringLiteral("picture %1,%2 %3x%4")
                                                              .arg(layout.picture.x()).arg(layout.picture.y())
                                                              .arg(layout.picture.width()).arg(layout.picture.height())));
        QVERIFY(layout.picture.width() >= std::min(box.width(), box.height()) / 4);
        QVERIFY(layout.text.top() > layout.picture.bottom());
        QVERIFY2(rect.contains(layout.text), qPrintable(QString::number(layout.lines.size())));
        QVERIFY(int(layout.lines.size()) * layout.lineSpacing <= layout.text.height());
        for (const QString& line : layout.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= layout.text.width(), qPrintable(line));
        const QString shown = layout.lines.join(QString());
        // Every letter of the text shows, in order (the breaks take only spaces).
        if (whole)
            QCOMPARE(QString(shown).remove(QLatin1Char(' ')), QString(error).remove(QLatin1Char(' ')));
        else
            QVERIFY(layout.lines.last().endsWith(QChar(0x2026)));
    }

    // A whole cell: its picture inset 17 pixels from the cell's sides, and
    // a one-pixel outline of the grid's dark shade.
    void cellIsOutlinedDarkAroundItsInsetPicture()
    {
        QStandardItemModel model;
        model.appendRow(pictureItem(QSize(400, 400), Qt::blue));
        COpenDelegate delegate;
        const QRect cell(0, 0, 200, 200);
        QImage image(cell.size() + QSize(1, 1), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = cell;
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();

        QCOMPARE(image.pixelColor(0, 0), QColor("#3b3b3b"));
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white)); // one pixel wide
        const QRect box = delegate.thumbnailRect(cell);
        QVERIFY(box.left() >= 17 && box.top() >= 17 && cell.right() - box.right() >= 17);
        QCOMPARE(image.pixelColor(box.topLeft()), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(box.topLeft() - QPoint(1, 1)), QColor(Qt::white));
    }

    // A picture still fitted to larger cells (its new fit is on its way)
    // shows cropped to the box, and nothing around the box is touched.
    void pictureLargerThanTheBoxStaysInside()
    {
        QStandardItemModel model;
        model.appendRow(pictureItem(QSize(300, 200), Qt::blue));

        COpenDelegate delegate;
        const QRect box(20, 20, 160, 120);
        const QImage shown = painted(delegate, model.index(0, 0), QSize(200, 160), box);
        QCOMPARE(colouredPixels(shown, Qt::blue), box.width() * box.height());
        QCOMPARE(shown.pixelColor(box.topLeft()), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(box.bottomRight()), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(box.topLeft() - QPoint(1, 1)), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(box.bottomRight() + QPoint(1, 1)), QColor(Qt::white));
    }
};

QOV_TEST_MAIN(TestFileBrowserDelegate)
#include "tst_fileBrowserDelegate.moc"
