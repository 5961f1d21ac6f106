// The support sources both plug-in libraries carry: log folders and lines,
// the settings values they read, the private exchange folder, and the faces
// the pieces of a window's text are drawn in.

#include <support/AppLanguage.h>
#include <support/ExchangeFolder.h>
#include <support/PhotoshopPluginLogger.h>
#include <support/PluginFolders.h>
#include <support/SettingsIniReader.h>
#include <support/TextRuns.h>

#include <connector/ConnectorTexts.h>

#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace QovPhotoshopPlugin;

namespace {

// Makes missing parent folders first. When QVERIFY fails it leaves only this helper: the failure
// is recorded, but the calling test goes on. The file is closed, and so flushed, on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString fromLocal(const std::string& text)
{
    return QString::fromStdString(text);
}

// Looks at the entry itself, not at what a symbolic link points to, hence lstat. The mask 07777
// keeps the permission bits with setuid, setgid and sticky and drops the file type. A path that
// cannot be looked up gives 0, which cannot pass for the 0700 the tests ask for.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Paths are built straight from XDG_DATA_HOME and
// XDG_CONFIG_HOME, so both must be set beforehand. Tests that change an environment variable put
// the old value back before they compare.
class TestPhotoshopSupport : public QObject
{
    Q_OBJECT

private slots:
    void logFolderAndFileNames_data();
    void logFolderAndFileNames();
    void loggerWritesLinesOnlyIntoTheProductFolder();
    void languageValue_data();
    void languageValue();
    void machineSettingsGiveTheInstallFolder();
    void exchangeFolderIsPrivate();
    void exchangeFolderRefusesUnsafeFolders_data();
    void exchangeFolderRefusesUnsafeFolders();
    void recordPathsAreFreshUuids();
    void textRunsTakeTheFaceThatHasTheirCharacters_data();
    void textRunsTakeTheFaceThatHasTheirCharacters();
};

void TestPhotoshopSupport::logFolderAndFileNames_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected"); // below $HOME when relative

    QTest::newRow("connector, default data home")
        << QByteArray() << "Connector"
        << ".local/share/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Connector.log";
    QTest::newRow("filter start, XDG data home")
        << QByteArray("/srv/data") << "Filter-application"
        << "/srv/data/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Filter-application.log";
    QTest::newRow("about, relative XDG value ignored")
        << QByteArray("relative/data") << "Filter-about"
        << ".local/share/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Filter-about.log";
}

void TestPhotoshopSupport::logFolderAndFileNames()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome);
    const QString path = fromLocal(CPhotoshopPluginLogger::logFilePath(part.toStdString()));
    // Restored before the comparison, because QCOMPARE returns from the test on failure and the
    // changed folder would then reach the logger test that follows.
    qputenv("XDG_DATA_HOME", saved);
    const QString wanted = expected.startsWith('/') ? expected : QDir::homePath() + "/" + expected;
    QCOMPARE(path, wanted);
}

void TestPhotoshopSupport::loggerWritesLinesOnlyIntoTheProductFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString product = dataHome + "/Qov_Labs/Qov Tintora 7";
    QDir(product).removeRecursively();
    {
        // The main program never ran: no folder is made, lines are dropped.
        CPhotoshopPluginLogger logger("Filter-about");
        logger.write("dropped");
        QVERIFY(!QFileInfo::exists(dataHome + "/Qov_Labs"));
    }
    // Only the product folder is made here. The Logs folder below it is left to the logger, and
    // opening the file further down shows that it made it.
    QVERIFY(QDir().mkpath(product));
    const QString logPath = product + "/Logs/PhotoshopPluginLog-Filter-application.log";
    {
        // Leaves a finished file under the same part name. Its scope ends before the next logger
        // starts, and none of its lines may turn up in the result.
        CPhotoshopPluginLogger earlier("Filter-application");
        earlier.write("from an earlier load");
    }
    {
        CPhotoshopPluginLogger logger("Filter-application");
        logger.write("Image data size: 3000000");
        logger.write("Original image file path: /photos/été.tif");
    }
    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Four lines, each ended by a line feed, split into five pieces, the last one empty. A missing
    // final line feed would give four.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A new load starts the file afresh; every line is "<seconds>: <text>".
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.last().isEmpty());
    // The test writes only the two middle lines. The logger adds the first when it starts and the
    // last when its scope ends, so the file has to be read after that block.
    const QStringList texts = {"---Photoshop Logger started---", "Image data size: 3000000",
                               "Original image file path: /photos/été.tif", "---Photoshop Logger stopped---"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < texts.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const QRegularExpressionMatch match = QRegularExpression("^(\\d+): (.*)$").match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY(qAbs(match.captured(1).toLongLong() - now) < 600);
        QCOMPARE(match.captured(2), texts[i]);
    }
    QCOMPARE(fromLocal(CPhotoshopPluginLogger::formatLine(1700000000, "text")), QString("1700000000: text"));
}

void TestPhotoshopSupport::languageValue_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("diskCaption");

    const int english = int(EConnectorLanguage::English);
    QTest::newRow("number 1036") << QByteArray("[General]\nQovAppLanguage=1036\n") << int(EConnectorLanguage::French)
                                 << "Erreur";
    QTest::newRow("text 1031") << QByteArray("[General]\nQovAppLanguage=\"1031\"\n") << int(EConnectorLanguage::German)
                               << "Fehler";
    QTest::newRow("number 1041, no section")
        << QByteArray("QovAppLanguage = 1041\n") << int(EConnectorLanguage::Japanese) << "エラー";
    // Language and caption are separate columns because they can differ: here the enum says
    // Chinese while the disk message falls back to English.
    QTest::newRow("2052: Chinese window, English message")
        << QByteArray("[General]\nQovAppLanguage=2052\n") << int(EConnectorLanguage::Chinese) << "Error";
    // The whole text has to be the number; 1041 followed by a blank is not taken as 1041.
    QTest::newRow("text with a trailing blank")
        << QByteArray("[General]\nQovAppLanguage=\"1041 \"\n") << english << "Error";
    QTest::newRow("more digits") << QByteArray("[General]\nQovAppLanguage=10360\n") << english << "Error";
    QTest::newRow("in another section") << QByteArray("[Window]\nQovAppLanguage=1036\n") << english << "Error";
    QTest::newRow("missing value") << QByteArray("[General]\nOther=1036\n") << english << "Error";
    QTest::newRow("no file") << QByteArray() << english << "Error";
    // Neither waited on nor read: the host goes on in English.
    QTest::newRow("a named pipe") << QByteArray("pipe") << english << "Error";
    QTest::newRow("a file of 2 GiB") << QByteArray("huge") << english << "Error";
}

void TestPhotoshopSupport::languageValue()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, language);
    QFETCH(QString, diskCaption);
    const QString file = fromLocal(userSettingsFile());
    QCOMPARE(file, qEnvironmentVariable("XDG_CONFIG_HOME") + "/Qov Labs/Qov Tintora 7.conf");
    // Clears what a failed row may have left. The row without a file depends on it, and mkfifo
    // would fail on a name that exists.
    QFile::remove(file);
    // The words pipe and huge are orders to this test, not file contents. The pipe has no writer,
    // so a plain blocking open for reading would hang here. mkfifo makes no parent folders, unlike
    // writeFile, so the settings folder must already be there.
    if (settings == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (settings == "huge") {
        // The file starts with a valid French setting, so English can only come from refusing the
        // file, not from finding no value in it.
        writeFile(file, "[General]\nQovAppLanguage=1036\n");
        // 2 << 30 is 2147483648, one more than a signed 32-bit integer holds, hence the shift in
        // qint64. The added part reads as zeros and usually takes no disk space.
        QVERIFY(QFile(file).resize(qint64(2) << 30));
    } else if (!settings.isEmpty()) {
        writeFile(file, settings);
    }
    const SAppLanguageValue value = readAppLanguageValue();
    QCOMPARE(int(connectorLanguage(value)), language);
    QCOMPARE(QString::fromUtf8(notEnoughDiskSpaceTexts(connectorLanguage(value)).caption), diskCaption);
    QFile::remove(file);
}

void TestPhotoshopSupport::machineSettingsGiveTheInstallFolder()
{
    QTemporaryDir machine;
    writeFile(machine.path() + "/Qov Labs/Qov Tintora 7.conf",
              "[General]\nQovPSQtPlugInDllDir=/opt/qov tintora/plugin\n");
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machine.path()) + ":/etc/xdg");
    const std::string folder = pluginDllDirFromSettings();
    // Names only a folder that does not exist. /etc/xdg is left out, or a product installed on the
    // test machine could supply a value.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machine.path() + "/empty"));
    const std::string none = pluginDllDirFromSettings();
    qputenv("XDG_CONFIG_DIRS", saved);
    QCOMPARE(fromLocal(folder), QString("/opt/qov tintora/plugin"));
    QVERIFY(none.empty());
}

// Each hand-over gets a folder of its own, private, removed with what is
// left in it.
void TestPhotoshopSupport::exchangeFolderIsPrivate()
{
    QTemporaryDir temp;
    QString first;
    {
        // Even under a umask that would leave the owner nothing.
        const mode_t umask = ::umask(0700);
        // Under this umask, creating a folder with mode 0700 would give mode 0, yet 0700 is
        // expected below. The parent is given here with a trailing slash and for the second folder
        // without; the pattern below allows a single slash.
        const CExchangeFolder folder(QFile::encodeName(temp.path() + "/").toStdString());
        const CExchangeFolder second(QFile::encodeName(temp.path()).toStdString());
        ::umask(umask);
        first = fromLocal(folder.path());
        // The name ends in the user id and six letters or digits that tell the folders apart. The
        // parent is escaped, since it may hold characters with a meaning in a regular expression.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(temp.path()) + "/qov-photoshop-"
                                    + QString::number(::getuid()) + "-[A-Za-z0-9]{6}$")
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QVERIFY(fromLocal(second.path()) != first);
        QCOMPARE(modeOf(first), mode_t(0700));
        // rmdir refuses a folder that is not empty, so this file makes the clean-up take the
        // contents too.
        writeFile(first + "/left behind", "half an answer");
    }
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// What another user may have put in the temporary folder first (here made by
// us with the mode or kind another user's would show) blocks nothing; a
// temporary folder that others could rename our folder in is refused.
void TestPhotoshopSupport::exchangeFolderRefusesUnsafeFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("made");
    QTest::newRow("the old fixed name taken, open to others") << "squatted0777" << true;
    QTest::newRow("the old fixed name a symbolic link") << "squattedLink" << true;
    QTest::newRow("the old fixed name a file") << "squattedFile" << true;
    QTest::newRow("temporary folder writable by all, not sticky") << "parent0777" << false;
    // In a sticky folder only the owner of an entry, the owner of the folder or root may rename or
    // remove it, so 01777 is accepted where 0777 is not.
    QTest::newRow("temporary folder writable by all, sticky") << "parent1777" << true;
    QTest::newRow("temporary folder is a file") << "parentFile" << false;
}

void TestPhotoshopSupport::exchangeFolderRefusesUnsafeFolders()
{
    QFETCH(QString, kind);
    QFETCH(bool, made);
    QTemporaryDir temp;
    QString parent = temp.path();
    const QString squatted = parent + "/qov-photoshop-" + QString::number(::getuid());
    if (kind == "squatted0777") {
        QVERIFY(QDir().mkdir(squatted));
        // mkdir is subject to the umask and chmod is not, so the mode is set exactly in a second
        // step.
        QVERIFY(::chmod(QFile::encodeName(squatted).constData(), 0777) == 0);
    } else if (kind == "squattedLink") {
        QVERIFY(QDir().mkdir(parent + "/elsewhere"));
        QVERIFY(QFile::link(parent + "/elsewhere", squatted));
    } else if (kind == "squattedFile") {
        writeFile(squatted, "not a folder");
    } else if (kind == "parentFile") {
        parent += "/file";
        writeFile(parent, "not a folder");
    } else {
        QVERIFY(::chmod(QFile::encodeName(parent).constData(), kind == "parent0777" ? 0777 : 01777) == 0);
    }
    const CExchangeFolder folder(QFile::encodeName(parent).toStdString());
    QCOMPARE(!folder.path().empty(), made);
    QCOMPARE(isSafeTemporaryFolder(QFile::encodeName(parent).toStdString()), made);
    if (made) {
        QVERIFY(fromLocal(folder.path()).startsWith(squatted + "-"));
        QCOMPARE(modeOf(fromLocal(folder.path())), mode_t(0700));
    }
    ::chmod(QFile::encodeName(temp.path()).constData(), 0700);
}

void TestPhotoshopSupport::recordPathsAreFreshUuids()
{
    // Lower-case hexadecimal in groups of 8, 4, 4, 4 and 12, without braces. Both results must
    // fit, so the slash at the end of the second folder must not be doubled.
    const QRegularExpression form("^/tmp/x/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    const QString first = fromLocal(makeRecordFilePath("/tmp/x"));
    const QString second = fromLocal(makeRecordFilePath("/tmp/x/"));
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
    QVERIFY(makeRecordFilePath("").empty());
}

void TestPhotoshopSupport::textRunsTakeTheFaceThatHasTheirCharacters_data()
{
    // Runs as "L:" (the Latin face) or "W:" (the system face) and their UTF-8 bytes.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("withWideFace");
    QTest::addColumn<QByteArrayList>("runs");
    const QByteArray present = "\xe7\x8f\xbe\xe5\x9c\xa8";         // two ideographs
    const QByteArray use = "\xe3\x82\x92\xe4\xbd\xbf\xe3\x81\x86"; // kana and an ideograph
    const QByteArray japanese = present + "Qov Tintora 7" + use;
    QTest::newRow("Japanese with the product's name inside")
        << japanese << true << QByteArrayList{"W:" + present, "L:Qov Tintora 7", "W:" + use};
    QTest::newRow("no system face: the Latin one draws all") << japanese << false << QByteArrayList{"L:" + japanese};
    const QByteArray french = "sauvez l\xe2\x80\x99image \xc3\xa0 Photoshop";
    QTest::newRow("Latin only, accents and a typographic quote") << french << true << QByteArrayList{"L:" + french};
    // The b is joined on separately, because it is a hexadecimal digit and would otherwise be read
    // as part of the escape before it.
    const QByteArray emoji = QByteArray("a\xf0\x9f\x98\x80") + "b";
    QTest::newRow("a character neither face has stays Latin") << emoji << true << QByteArrayList{"L:" + emoji};
    // Bytes that cannot be decoded are kept as they are, neither dropped nor replaced, and the
    // stray byte and the cut-off character after it share one run.
    QTest::newRow("bytes that are not UTF-8 stay Latin")
        << QByteArray("\xe4\xbd\xbf\xff\xe4\xbd") << true << QByteArrayList{"W:\xe4\xbd\xbf", "L:\xff\xe4\xbd"};
    QTest::newRow("empty") << QByteArray() << true << QByteArrayList{};
}

void TestPhotoshopSupport::textRunsTakeTheFaceThatHasTheirCharacters()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, withWideFace);
    QFETCH(QByteArrayList, runs);
    // The Latin face: Latin letters and punctuation; the system one: CJK.
    const auto latinHas = [](char32_t c) { return c < 0x2e80 && c != 0x1f600; };
    // Without a system face this is false for every character, which leaves all to the Latin one.
    // The upper limit 0x10000 keeps 0x1f600 out here, and latinHas excludes it too, so neither
    // face has it.
    const auto wideHas = [withWideFace](char32_t c) { return withWideFace && c >= 0x2e80 && c < 0x10000; };
    QByteArrayList split;
    for (const STextRun& run : splitTextRuns(text.toStdString(), latinHas, wideHas))
        split << (run.wide ? "W:" : "L:") + QByteArray::fromStdString(run.text);
    QCOMPARE(split, runs);
}

QOV_TEST_GUILESS_MAIN(TestPhotoshopSupport)
#include "tst_photoshopSupport.moc"
