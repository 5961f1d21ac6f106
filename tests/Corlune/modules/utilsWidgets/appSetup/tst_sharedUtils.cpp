/*
 * Tests the shared start-up helpers of the application: style sheets, icon, fonts, arguments,
 * plug-in folder and a wait that keeps events running. Style sheet tests build the expected text
 * from the embedded resources and compare it with what a widget ends up with. The resources, the
 * language setting and the font database belong to the whole process, so a test that changes them
 * affects those that run later. Log messages are checked through one capture that runs for the
 * whole class.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace QOV_ztnv7;

namespace {

// The sheet a widget has before the call. Its text occurs in the result only if the options ask to
// keep it.
const QString kFormerSheet = QStringLiteral("QLabel { color: #123456; }");

QString sheet(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty text, so a test that has to tell them
    // apart must also ask QFile::exists.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The order is part of the expectation, since in a style sheet a later rule overrides an earlier
// one of equal weight. An empty language leaves out the language sheet, and the essential sheet
// comes last.
QStringList base(const QString& language, bool essential)
{
    QStringList parts = {QStringLiteral(":/qss/win.qss"),     QStringLiteral(":/qss/menu.qss"),
                         QStringLiteral(":/qss/toolBar.qss"), QStringLiteral(":/qss/previewArea.qss"),
                         QStringLiteral(":/qss/sideBar.qss"), QStringLiteral(":/qss/combobox.qss"),
                         QStringLiteral(":/qss/slider.qss"),  QStringLiteral(":/qss/tools.qss"),
                         QStringLiteral(":/qss/dialogs.qss"), QStringLiteral(":/qss/timeMachine.qss")};
    if (!language.isEmpty())
        parts << QStringLiteral(":/qss/extra-%1.qss").arg(language);
    if (essential)
        parts << QStringLiteral(":/qss/essintial.qss");
    return parts;
}

} // namespace

class CSharedUtilsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The capture starts first, so that messages from loading the languages are caught as
        // well.
        m_log.start();
        CLanguageManager::getInstance().loadLanguages();
    }

    // Every sheet that the resources list exists and holds rules, except the empty English extra sheet.
    void styleSheetsAreEmbedded()
    {
        QStringList all = base(QStringLiteral("de"), true);
        all << QStringLiteral(":/qss/custom.qss") << QStringLiteral(":/qss/printing.qss")
            << QStringLiteral(":/qss/fault_relay.qss") << QStringLiteral(":/qss/extra-fr.qss")
            << QStringLiteral(":/qss/extra-ja.qss");
        // A sheet without an opening brace holds no rules. This check also supports
        // styleSheetAssembly, where a missing sheet would add nothing to the expected text and go
        // unnoticed.
        for (const QString& path : all)
            QVERIFY2(sheet(path).contains(QLatin1Char('{')), qPrintable(path));
        QVERIFY(QFile::exists(QStringLiteral(":/qss/extra-en.qss")));
        QVERIFY(sheet(QStringLiteral(":/qss/extra-en.qss")).isEmpty());
    }

    // The sheets come together in the order the options ask for.
    void styleSheetAssembly_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("extraFile");
        QTest::addColumn<QStringList>("parts");
        const QString custom = QStringLiteral(":/qss/custom.qss");
        const QString printing = QStringLiteral(":/qss/printing.qss");
        const QString faultRelay = QStringLiteral(":/qss/fault_relay.qss");
        const QString de = QStringLiteral("de");
        // The rows show what each bit does. 0x1 loads the base sheets, 0x4 drops the essential one
        // from them, 0x2 keeps the widget's own sheet, 0x8 adds the fault relay sheet and 0x10 the
        // printing sheet. 0x17 is 0x10 + 0x4 + 0x2 + 0x1: base without the essential sheet, then
        // printing, the extra file, and the former sheet last. The custom sheet leads in each row,
        // even for 0x0.
        QTest::newRow("0x1") << 1031 << 0x1 << false << (QStringList{custom} + base(de, true));
        QTest::newRow("0x5") << 1031 << 0x5 << false << (QStringList{custom} + base(de, false));
        QTest::newRow("0x7") << 1031 << 0x7 << false
                             << (QStringList{custom} + base(de, false) + QStringList{QStringLiteral("former")});
        QTest::newRow("0x18") << 1031 << 0x18 << false << QStringList{custom, faultRelay, printing};
        QTest::newRow("0x17 with extra file")
            << 1031 << 0x17 << true
            << (QStringList{custom} + base(de, false)
                + QStringList{printing, QStringLiteral("extra"), QStringLiteral("former")});
        QTest::newRow("0x1, language without file")
            << 1042 << 0x1 << false << (QStringList{custom} + base(QString(), true));
        QTest::newRow("0x0") << 1033 << 0x0 << false << QStringList{custom};
    }
    void styleSheetAssembly()
    {
        QFETCH(int, language);
        QFETCH(int, options);
        QFETCH(bool, extraFile);
        QFETCH(QStringList, parts);
        // The language must be stored before the call, because setCustomStyleSheet has no
        // parameter for it. The value stays set after the test.
        CSettings().setValue(kAppLanguageKey, language);

        QTemporaryDir folder;
        const QString extraPath = folder.filePath(QStringLiteral("extra.qss"));
        const QString extraSheet = QStringLiteral("QFrame { border: none; }");
        QFile extra(extraPath);
        QVERIFY(extra.open(QIODevice::WriteOnly));
        extra.write(extraSheet.toUtf8());
        // Closing writes out the buffered text, so that the call below finds the whole sheet in
        // the file.
        extra.close();

        QString expected;
        for (const QString& part : parts) {
            // "former" and "extra" are markers for texts that are not resources; all other parts
            // are resource paths. The parts are joined without a separator, and the comparison is
            // exact.
            if (part == QLatin1String("former"))
                expected += kFormerSheet;
            else if (part == QLatin1String("extra"))
                expected += extraSheet;
            else
                expected += sheet(part);
        }
        QWidget widget;
        widget.setStyleSheet(kFormerSheet);
        setCustomStyleSheet(&widget, QFlags<QssLoadOption>(options), extraFile ? extraPath : QString());
        QCOMPARE(widget.styleSheet(), expected);
    }

    // With every sheet gone the widget keeps its sheet and the failure is logged; registering again restores them.
    void missingSheetsLeaveWidgetAlone()
    {
        QWidget widget;
        widget.setStyleSheet(kFormerSheet);
        cleanupQtResources();
        QVERIFY(!QFile::exists(QStringLiteral(":/qss/custom.qss")));
        const qsizetype mark = m_log.mark();
        setCustomStyleSheet(&widget, LoadBaseStyleSheets | KeepWidgetStyleSheet);
        // The resources come back before the result is compared. A failing check leaves the
        // function at once, and the later tests would then run without any resources.
        initQtResources();
        QCOMPARE(widget.styleSheet(), kFormerSheet);
        QVERIFY(m_log.since(mark).contains(QStringLiteral("setup of QSS: wrong input parameters")));
        QVERIFY(QFile::exists(QStringLiteral(":/qss/custom.qss")));
        QVERIFY(QFile::exists(QStringLiteral(":/translations/qov_en.qm")));

        const qsizetype nullMark = m_log.mark();
        // A null widget is ignored silently, without the log message that missing sheets cause.
        setCustomStyleSheet(nullptr, LoadBaseStyleSheets);
        QCOMPARE(m_log.since(nullMark), QString());
    }

    // The application icon offers its eight sizes and becomes the window icon; read in the
    // background, it is the same icon.
    void applicationIcon()
    {
        const auto widthsOf = [](const QIcon& icon) {
            QList<int> widths;
            for (const QSize& size : icon.availableSizes())
                widths << size.width();
            // Sorted so that the comparison does not depend on the order in which the icon lists
            // its sizes.
            std::sort(widths.begin(), widths.end());
            return widths;
        };
        // Taken before the background read starts, so that there is an icon from the direct way to
        // compare with.
        const QIcon icon = qovAppIcon();
        QCOMPARE(widthsOf(icon), QList<int>({16, 32, 48, 64, 128, 256, 512, 1024}));
        readApplicationIconInBackground();
        const QIcon readInBackground = qovAppIcon();
        QCOMPARE(widthsOf(readInBackground), widthsOf(icon));
        // Compares the pixels at the smallest and the largest size. Pixmaps have no comparison of
        // their own, hence the images.
        for (int width : {16, 1024})
            QCOMPARE(readInBackground.pixmap(width).toImage(), icon.pixmap(width).toImage());
        QVERIFY(setupApplicationIcon());
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // The fonts found load into the application font database in their order; missing ones are skipped.
    void applicationFonts()
    {
        addApplicationFonts();
        // Qt numbers application fonts from 0 in the order they are added, so the numbers here
        // stand for places in the load order. Number 6 is the last and 7 gives an empty list,
        // which makes seven fonts. A font added or moved in the helper shifts these numbers.
        const QStringList first = QFontDatabase::applicationFontFamilies(0);
        QVERIFY(!first.isEmpty());
        QVERIFY(first.first().startsWith(QStringLiteral("Roboto")));
        QVERIFY(QFontDatabase::applicationFontFamilies(4).value(0).startsWith(QStringLiteral("Quicksand")));
        QCOMPARE(QFontDatabase::applicationFontFamilies(5).value(0), QStringLiteral("Quicksand"));
        const QStringList last = QFontDatabase::applicationFontFamilies(6);
        QVERIFY(!last.isEmpty());
        QVERIFY(last.first().startsWith(QStringLiteral("Open Sans")));
        QVERIFY(QFontDatabase::applicationFontFamilies(7).isEmpty());
        // Families asked for under other names are drawn in the faces shipped:
        // the captions' family, which is not shipped, in its stand-in.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Maven Pro"))).family(), QStringLiteral("Quicksand"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("RobotoRegular"))).family(), QStringLiteral("Roboto"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("RobotoLight"))).family(), QStringLiteral("Roboto Light"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("RobotoMedium"))).family(), QStringLiteral("Roboto Medium"));
    }

    // Arguments become texts in order, decoded as UTF-8.
    void argumentsAsText()
    {
        // With a count of 0 the null pointer must not be read.
        QCOMPARE(argsToStringList(0, nullptr), QList<QString>());
        // Writable arrays, because argv is made of char pointers that a string literal does not
        // convert to.
        char program[] = "ztnv7";
        char photo[] = "/photos/\xc3\xa9t\xc3\xa9.jpg";
        char* argv[] = {program, photo};
        QCOMPARE(argsToStringList(2, argv),
                 QList<QString>({QStringLiteral("ztnv7"), QString::fromUtf8("/photos/\xc3\xa9t\xc3\xa9.jpg")}));
    }

    // The plug-in folder is the program's folder, and the first answer stays.
    void pluginsFolderIsCached()
    {
        QCOMPARE(getQtPluginsDir(false), QCoreApplication::applicationDirPath());
        QCOMPARE(getQtPluginsDir(true), QCoreApplication::applicationDirPath());
    }

    // The wait keeps delivering events and lasts its time: a timer of the same length started
    // just before it has fired when it returns (Qt fires due timers in the order of their deadlines).
    void waitWithEvents()
    {
        bool early = false;
        bool sameLength = false;
        // Due long before the wait ends, so it fires only if events are delivered during the wait
        // and not just after it.
        QTimer::singleShot(10, this, [&] { early = true; });
        // The precise type matters: a coarse timer may be off by 5 percent, here 5 ms, and could
        // fire after a wait of the right length has already returned.
        QTimer::singleShot(100, Qt::PreciseTimer, this, [&] { sameLength = true; });
        waitWithProcessingEvents(100);
        QVERIFY(early);
        QVERIFY(sameLength);
    }

private:
    // One capture serves all tests, so each check first takes a mark and then reads only what was
    // logged since.
    QovTest::CLogCapture m_log{QStringLiteral("tst_sharedUtils")};
};

QOV_TEST_MAIN(CSharedUtilsTest)
#include "tst_sharedUtils.moc"
