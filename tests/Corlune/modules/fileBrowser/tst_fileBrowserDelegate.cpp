// The thumbnail delegate: the caption keeps its format label, the rename
// editor takes only file names, a failed row shows the placeholder and a
// loaded one its picture.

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
        QPixmap green(40, 30);
        green.fill(Qt::green);
        QStandardItem* shown = item("fine", " - JPG", Full);
        shown->setData(green, Qt::DecorationRole);
        model.appendRow(shown);

        COpenDelegate delegate;
        const QRect rect(0, 0, 160, 120);
        QImage failed(rect.size(), QImage::Format_RGB32);
        failed.fill(Qt::white);
        {
            QPainter painter(&failed);
            delegate.paintPixmap(&painter, rect, model.index(0, 0), rect);
        }
        QVERIFY(redPixels(failed) > 20);

        QImage loaded(rect.size(), QImage::Format_RGB32);
        loaded.fill(Qt::white);
        {
            QPainter painter(&loaded);
            delegate.paintPixmap(&painter, rect, model.index(1, 0), rect);
        }
        QCOMPARE(loaded.pixelColor(rect.center()), QColor(Qt::green));
        QCOMPARE(redPixels(loaded), 0);
        // Fitted, keeping the picture's shape: 160 x 120 is filled exactly.
        QCOMPARE(loaded.pixelColor(1, 1), QColor(Qt::green));
    }
};

QOV_TEST_MAIN(TestFileBrowserDelegate)
#include "tst_fileBrowserDelegate.moc"
