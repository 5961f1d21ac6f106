/*
 * Checks the free helper functions of the widget utilities: size and byte texts, the recall path,
 * tooltips, scrolling, hover events, HTML escaping and dialog placement. Qt Test runs the private
 * slots in declaration order and pairs a slot with its `_data` slot, calling it once per row with
 * the values that QFETCH reads. Widgets and actions are local to a test, while the log capture is
 * shared and must be started before a test takes a mark in it. The scrolling, hover and size tests
 * need a real screen or window.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace QOV_ztnv7;

namespace {

} // namespace

class CUiHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    // The capture must run before sizeToString() marks a position and counts the assertion lines
    // after it.
    void initTestCase() { m_log.start(); }

    // Sizes below are given in inches of the primary screen.
    static int dotsPerInch()
    {
        // Qt Test runs only private slots that return void, so this helper is not taken for a
        // test. Without a screen, 72 still lets the rows be built; sizeToString() then fails on
        // its own screen check.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? qRound(screen->physicalDotsPerInchX() * screen->devicePixelRatio()) : 72;
    }

    // The stored unit picks conversion, decimals and unit text; an unknown unit leaves pixels and is reported twice.
    void sizeToString_data()
    {
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("assertions");
        QTest::newRow("nothing stored") << QVariant() << QSize(300, 200) << "300 x 200 px" << 0;
        QTest::newRow("pixels") << QVariant(0) << QSize(300, 200) << "300 x 200 px" << 0;
        const int dpi = dotsPerInch();
        QTest::newRow("inches") << QVariant(1) << QSize(10 * dpi, 5 * dpi) << "10.00 x 5.00 in" << 0;
        // One inch is 2.54 cm: 10 inches give 25.4, and 1 inch gives 2.54, shown as 2.5 with one
        // decimal. In the next row 25.4 mm becomes 25, with no decimals.
        QTest::newRow("centimetres") << QVariant(2) << QSize(10 * dpi, dpi) << "25.4 x 2.5 cm" << 0;
        QTest::newRow("millimetres") << QVariant(3) << QSize(10 * dpi, dpi) << "254 x 25 mm" << 0;
        QTest::newRow("unknown unit") << QVariant(5) << QSize(300, 200) << "300 x 200 " << 2;
    }
    void sizeToString()
    {
        QFETCH(QVariant, unit);
        QFETCH(QSize, size);
        QFETCH(QString, expected);
        QFETCH(int, assertions);
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // The rows derive both width and height from the horizontal density, so the expected texts
        // hold only if the vertical density is equal.
        QCOMPARE(screen->physicalDotsPerInchY(), screen->physicalDotsPerInchX());
        CSettings settings;
        // An invalid QVariant stands for a missing key. The key is removed explicitly, so a unit
        // stored earlier cannot leak into this row.
        if (unit.isValid())
            settings.setValue(kImageSizeUnitsKey, unit);
        else
            settings.remove(kImageSizeUnitsKey);
        const qsizetype mark = m_log.mark();
        // The qualifier is needed because the slot of the same name hides the free function.
        QCOMPARE(QOV_ztnv7::sizeToString(size), expected);
        QCOMPARE(int(m_log.since(mark).count(QStringLiteral("ASSERT in "))), assertions);
    }

    // Byte counts fall into the B, KB and MB bands at 1024 and 1 MiB.
    void fileSizeBands_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0B";
        // Upper limits are inclusive: 1024 stays in bytes and 1025 / 1024 gives 1.0KB. Likewise
        // 1048576 is still 1024.0KB, and one byte more moves to MB.
        QTest::newRow("1024") << qint64(1024) << "1024B";
        QTest::newRow("1025") << qint64(1025) << "1.0KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1024.0KB";
        QTest::newRow("1 MiB + 1") << qint64(1048577) << "1.0MB";
        // Starting from qint64(5) keeps the product, 5368709120, in 64 bits; plain int factors
        // would overflow.
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5120.0MB";
        QTest::newRow("negative") << qint64(-1) << "-1B";
    }
    void fileSizeBands()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(fileSizeToString(bytes), expected);
    }

    // The recall file lives in the product folder under the user's documents, which is created.
    void recallFile()
    {
        const QString path = recallFilePath();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(path, documents + QStringLiteral("/Qov Tintora 7/recall/recall.bin"));
        // Only the folder has to exist after the call; the file itself is not checked.
        QVERIFY(QFileInfo(path).dir().exists());
    }

    // The shortcut is appended in parentheses, every time the function is called.
    void shortcutInToolTip()
    {
        QAction crop;
        crop.setToolTip(QStringLiteral("Crop"));
        crop.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        appendShortcutToActionToolTip(crop);
        QCOMPARE(crop.toolTip(), QStringLiteral("Crop (Ctrl+R)"));
        // Without a shortcut the parentheses are empty, and a second call adds another pair
        // instead of replacing the first.
        QAction plain;
        plain.setToolTip(QStringLiteral("Crop"));
        appendShortcutToActionToolTip(plain);
        appendShortcutToActionToolTip(plain);
        QCOMPARE(plain.toolTip(), QStringLiteral("Crop () ()"));
    }

    // The scroll bars move only as far as needed to show the child with its margins.
    void ensureWidgetVisible_data()
    {
        QTest::addColumn<QRect>("child");
        QTest::addColumn<int>("startValue");
        QTest::addColumn<int>("expectedValue");
        // Viewport 200 x 200 over content 200 x 1000; margins 0 horizontally, 10 vertically.
        // A child taller than the viewport is centred: its grown span 490..909 has its centre at 699.
        QTest::newRow("inside") << QRect(20, 100, 50, 50) << 0 << 0;
        // The child ends at 229, or 239 with its margin; the viewport ends at 199, so the bar
        // moves by 40. In the next row the top, 390 less 10, gives 380.
        QTest::newRow("partly below") << QRect(20, 180, 50, 50) << 0 << 40;
        QTest::newRow("partly above") << QRect(20, 390, 50, 50) << 400 << 380;
        // Centre 699 less half the viewport, 100, gives 599, within the bar's maximum of 800.
        QTest::newRow("taller than the viewport") << QRect(20, 500, 50, 400) << 0 << 599;
    }
    void ensureWidgetVisible()
    {
        QFETCH(QRect, child);
        QFETCH(int, startValue);
        QFETCH(int, expectedValue);
        QScrollArea area;
        // No frame and no visible bars leave the viewport at exactly 200 x 200, which the rows
        // assume. Hidden bars still keep their values.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setFixedSize(200, 1000);
        auto* target = new QWidget(content);
        target->setGeometry(child);
        // The area takes ownership of the content, which owns the target, so neither is deleted
        // here.
        area.setWidget(content);
        area.resize(200, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // setValue() clamps to the bar's range, so the start value is set only after the shown
        // area has been laid out.
        area.verticalScrollBar()->setValue(startValue);
        QOV_ztnv7::ensureWidgetVisible(&area, target, 0, 10);
        QCOMPARE(area.verticalScrollBar()->value(), expectedValue);
        QCOMPARE(area.horizontalScrollBar()->value(), 0);
    }

    // The hover flick sends Leave, and Enter too when the cursor is over the widget.
    void flickHover_data()
    {
        QTest::addColumn<bool>("cursorInside");
        QTest::addColumn<QList<int>>("events");
        QTest::newRow("outside") << false << QList<int>({QEvent::Leave});
        QTest::newRow("inside") << true << QList<int>({QEvent::Leave, QEvent::Enter});
    }
    void flickHover()
    {
        QFETCH(bool, cursorInside);
        QFETCH(QList<int>, events);
        class CHoverRecorder : public QWidget
        {
        public:
            QList<int> events;

        protected:
            // Events are recorded on delivery and then passed on, so the widget still behaves
            // normally.
            bool event(QEvent* event) override
            {
                if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
                    events << event->type();
                return QWidget::event(event);
            }
        } widget;
        widget.setGeometry(100, 100, 80, 40);
        widget.show();
        widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        QCursor::setPos(widget.mapToGlobal(cursorInside ? QPoint(10, 10) : QPoint(-50, -50)));
        // Showing the window and moving the cursor can cause Enter and Leave events of their own.
        // They are processed and cleared first, so the list holds only what flickHoverEvent()
        // delivers before it returns.
        QCoreApplication::processEvents();
        widget.events.clear();
        flickHoverEvent(&widget);
        QCOMPARE(widget.events, events);
        // A null widget must be accepted; the test passes if this call simply returns.
        flickHoverEvent(nullptr);
    }

    // Text shown as rich text keeps its markup characters as text and its line breaks.
    void textAsHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "MIT License"
                               << "MIT License";
        // A CR LF pair gives one break, not two.
        QTest::newRow("lines") << "one\r\ntwo\nthree"
                               << "one<br>two<br>three";
        QTest::newRow("markup") << "<a href=\"http://x\">click</a> & <b>"
                                << "&lt;a href=&quot;http://x&quot;&gt;click&lt;/a&gt; &amp; &lt;b&gt;";
    }
    void textAsHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(plainTextToHtml(text), html);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("licence.txt")));
        // Opened without the Text flag, so line endings reach the disk unchanged on every
        // platform.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes the buffered bytes before the helper reads the file by name.
        file.close();
        QCOMPARE(textFileToHtml(file.fileName()), html);
        // A file that cannot be opened yields an empty string.
        QCOMPARE(textFileToHtml(folder.filePath(QStringLiteral("missing.txt"))), QString());
    }

    // A dialog without parent is centred on its screen's available area.
    void centreDialog()
    {
        QDialog dialog;
        dialog.resize(300, 200);
        centerDialogOnDesktop(&dialog);
        const QRect available = dialog.screen()->availableGeometry();
        // QRect::center() rounds down: the dialog's own centre is (149, 99). With an available
        // area of 1920 x 1080 at the origin, centred on (959, 539), the position is (810, 440).
        QCOMPARE(dialog.pos(), available.center() - QRect(QPoint(0, 0), QSize(300, 200)).center());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_uiHelpers")};
};

QOV_TEST_MAIN(CUiHelpersTest)
#include "tst_uiHelpers.moc"
