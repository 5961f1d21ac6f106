// The filter library in the host simulator: its property list and
// terminology as the host reads them from the file, the documents it
// refuses, where it finds the connector, and whole filter runs through the
// real connector and a stub main program (results, recorded parameters,
// faults).

#include "photoshopHostSimulator.h"

#include <qovBuildTree.h>

#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>
#include <unistd.h>

using namespace QovPluginHost;

namespace {

// Drives the filter library from inside the test process: a test builds a throwaway install
// folder, has the simulator load the filter from it, and runs a document through it. Control
// passes from the simulated host to the filter, the connector and the stub main program, which
// inverts the pixels and writes a report of what it received. The checks compare the run result
// with the document and with that report. Installs share process-wide environment variables, so
// one has to be built before its filter runs and destroyed before the next is built.
const int16_t kParameterError = -50;
// 'fbar' is 0x66626172; a 16-bit result keeps the low half, 'ar' = 0x6172 (24946), which still
// fits a signed word.
const int16_t kBadParameters = 0x6172; // 'fbar' as the host's 16-bit result word

// An install folder (filter, connector, stub main program side by side, or
// the filter in a folder of its own below), the machine settings that name
// it, and the exchange folder in a temporary one.
class CInstall
{
public:
    // The flags choose which part of the install is absent: the connector, the settings that name
    // the folder, or the filter's place beside the connector. The stub main program is linked in
    // every case, so a test that expects no start can tell a refusal from a missing program.
    explicit CInstall(bool withConnector = true, bool withSettings = true, bool filterBelow = false)
        : m_filter(m_root.path() + (filterBelow ? "/install/filters" : "/install")
                   + "/PhotoshopPlugin-filter64ztnv7.so")
    {
        const QString folder = m_root.path() + "/install";
        // Creates "install", and "install/filters" when the filter lies below; the links made next
        // need their folder to exist.
        QDir().mkpath(QFileInfo(m_filter).absolutePath());
        QFile::link(QovBuildTree::qPath(QOV_FILTER_LIBRARY), m_filter);
        if (withConnector)
            QFile::link(QovBuildTree::qPath(QOV_CONNECTOR_LIBRARY), folder + "/PhotoshopPlugin-connectorztnv7.so");
        QFile::link(QovBuildTree::qPath(QOV_STUB_ZTNV7), folder + "/ztnv7");
        const QString machine = m_root.path() + "/machine";
        QDir().mkpath(machine + "/Qov Labs");
        if (withSettings) {
            // With XDG_CONFIG_DIRS pointing at "machine", QSettings finds this as the system-wide
            // file for organisation "Qov Labs" and application "Qov Tintora 7". Keys without a
            // group belong under [General].
            QFile settings(machine + "/Qov Labs/Qov Tintora 7.conf");
            settings.open(QIODevice::WriteOnly);
            settings.write("[General]\nQovPSQtPlugInDllDir=" + QFile::encodeName(folder) + "\n");
        }
        QDir().mkpath(m_root.path() + "/tmp");
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machine));
        // Set only after m_root exists, because QTemporaryDir itself takes its place from TMPDIR.
        // The stub process inherits these variables, so they must be set before the filter runs.
        qputenv("TMPDIR", QFile::encodeName(m_root.path() + "/tmp"));
        qputenv("QOV_STUB_REPORT", QFile::encodeName(reportPath()));
        QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Qov_Labs/Qov Tintora 7");
    }
    // Runs before m_root removes the folder. With TMPDIR left set, the next install would try to
    // create its root inside a folder that is gone. The stub mode is cleared so that it does not
    // reach the next test.
    ~CInstall()
    {
        qunsetenv("QOV_STUB_MODE");
        qunsetenv("TMPDIR");
    }
    QString filter() const { return m_filter; }
    QString reportPath() const { return m_root.path() + "/stub-report.txt"; }
    // An empty list also stands for "no report file", which the tests read as "the stub did not
    // start".
    QStringList report() const
    {
        QFile file(reportPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Report lines read "value <key> <rest>". The cut is 6 characters for "value ", the key, and
    // one space: for "value showUI 0" that is 7 + 6 = 13, leaving "0". A key that is absent gives
    // a null string, which compares equal to an empty one.
    QString value(const QString& key) const
    {
        for (const QString& line : report())
            if (line.startsWith("value " + key + " "))
                return line.mid(7 + key.size());
        return QString();
    }
    // Hidden entries and plain files count too, so an empty list means nothing under the user's
    // prefix is left.
    QStringList exchangeLeftovers() const
    {
        // Each hand-over's private folder goes with it.
        return QDir(m_root.path() + "/tmp")
            .entryList({"qov-photoshop-" + QString::number(::getuid()) + "-*"}, QDir::AllEntries | QDir::Hidden);
    }

private:
    // Must stay declared before m_filter, whose initialiser uses its path; members are initialised
    // in declaration order.
    QTemporaryDir m_root;
    const QString m_filter;
};

// Builds a document with a repeatable byte pattern and fixed profile, XMP and path texts, whose
// lengths the report checks rely on.
SHostDocument document(int32_t width, int32_t height, int32_t depth, int32_t rowPadding = 0)
{
    SHostDocument doc;
    doc.width = width;
    doc.height = height;
    doc.depth = depth;
    // Padding is added behind the packed samples: 37 RGB columns at 8 bits take 111 bytes, so a
    // padding of 3 gives rows of 114.
    doc.rowBytes = width > 0 ? doc.packedRowBytes() + rowPadding : 0;
    // Negative sizes are raised to 0 before the cast; as size_t they would become huge.
    doc.pixels.resize(size_t(std::max(doc.effectiveRowBytes(), 0)) * size_t(std::max(height, 0)));
    // The mask keeps bytes within 0..127, so a 16-bit sample is at most 0x7f7f = 32639, inside
    // Photoshop's 0..32768 range. The i / 7 term shifts the pattern, for example 78 at i = 6 but
    // 92 at i = 7. Padding bytes get the pattern as well.
    for (size_t i = 0; i < doc.pixels.size(); ++i)
        doc.pixels[i] = uint8_t((i * 13 + i / 7) & 0x7f);
    doc.iccProfile = "profile bytes";
    doc.xmp = "<x:xmpmeta>look</x:xmpmeta>";
    doc.filePath = "/photos/street.tif";
    return doc;
}

// The packed rows of a document, each sample inverted as the stub does.
std::vector<uint8_t> invertedRows(const SHostDocument& doc)
{
    // Starting from a copy leaves the padding with the document's own bytes. The result can be
    // compared directly with a run's output only when the rows are packed; with padding the caller
    // has to overwrite those bytes first.
    std::vector<uint8_t> out(doc.pixels);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.packedRowBytes(); ++x) {
            const size_t at = size_t(y) * size_t(doc.effectiveRowBytes()) + size_t(x);
            // The operand is promoted to int before the inversion, so the cast brings it back to
            // one byte: 0x12 becomes 0xed.
            out[at] = uint8_t(~doc.pixels[at]);
        }
    return out;
}

// Searches the list of files mapped into this process. The kernel names a mapped file by its
// resolved path, not by the link used to open it, so the text must occur in the build library's
// own file name.
bool connectorIsLoaded()
{
    QFile maps("/proc/self/maps");
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains("PhotoshopPlugin-connectorztnv7");
}

// A failed load only prints a warning and the host is still returned; the failure then shows in
// the caller's checks. Callers declare the install before the host, so the host is destroyed while
// the folder still exists.
std::unique_ptr<CPhotoshopHostSimulator> loadedHost(const CInstall& install)
{
    auto host = std::make_unique<CPhotoshopHostSimulator>();
    QString error;
    if (!host->loadFilter(install.filter(), &error))
        qWarning() << "filter not loaded:" << error;
    return host;
}

} // namespace

// Qt Test runs the slots in declaration order and calls a "_data" slot before its namesake, once
// per row afterwards. Tests that load the filter build their own install and host, so no row
// depends on files left by another.
class TestPhotoshopFilter : public QObject
{
    Q_OBJECT

private slots:
    void propertyListAndTerminologyBytes();
    void exportsOnlyItsEntryPoint();
    void hostRefusesWhatThePropertyListExcludes_data();
    void hostRefusesWhatThePropertyListExcludes();
    void successInvertsAndRecordsParameters_data();
    void successInvertsAndRecordsParameters();
    void actionPlayback_data();
    void actionPlayback();
    void cancelWritesAndRecordsNothing();
    void faultsAreRefused_data();
    void faultsAreRefused();
    void withoutConnector();
    void connectorIsFoundWhereTheInstallLeftIt_data();
    void connectorIsFoundWhereTheInstallLeftIt();
    void aboutStartsTheMainProgram();
    void realPhotos_data();
    void realPhotos();
};

void TestPhotoshopFilter::propertyListAndTerminologyBytes()
{
    CInstall install;
    auto host = loadedHost(install);
    const QByteArray list = host->propertyList();
    QCOMPARE(list.size(), 346);
    QList<uint32_t> offsets;
    const QMap<uint32_t, QByteArray> properties = parsePropertyList(list, &offsets);
    // An entry is a 16-byte header followed by data padded to a multiple of 4. "kind" at 10 has 4
    // data bytes, so the next entry starts at 10 + 16 + 4 = 30; the last, at 322, has 8 and ends
    // at 322 + 16 + 8 = 346, the size checked above.
    QCOMPARE(offsets, (QList<uint32_t>{10, 30, 62, 90, 110, 138, 230, 250, 270, 322}));
    // Codes are little-endian numbers: '8BIM' 'kind' '8BFM' read backwards.
    QCOMPARE(list.mid(10, 12), QByteArray("MIB8dnik\0\0\0\0", 12));
    QCOMPARE(properties.value(fourCharCode("kind")), QByteArray("MFB8"));
    // A Pascal string: length byte 13, the 13 characters, then two zeros to reach 16. The explicit
    // size is needed because QByteArray would otherwise stop at the first NUL.
    QCOMPARE(properties.value(fourCharCode("name")), QByteArray("\x0dQov Tintora 7\0\0", 16));
    QCOMPARE(properties.value(fourCharCode("catg")), QByteArray("\x08Qov Labs\0\0\0", 12));
    QCOMPARE(qFromLittleEndian<quint32>(properties.value(fourCharCode("vers")).constData()), quint32(0x00040000));
    QCOMPARE(properties.value(fourCharCode("8664")), QByteArray("PluginMain\0\0", 12));
    // The expression is 72 characters, already a multiple of 4, and still gets four zeros, so the
    // text stays terminated: 76 bytes.
    QCOMPARE(properties.value(fourCharCode("enbl")),
             QByteArray("in (PSHOP_ImageMode, RGBMode, RGB48Mode) && in (PSHOP_ImageDepth, 8, 16)\0\0\0\0", 76));
    QCOMPARE(properties.value(fourCharCode("flly")), QByteArray("\x80\0\0\0", 4));
    QCOMPARE(properties.value(fourCharCode("mode")), QByteArray("\x50\0\0\0", 4));
    // The literal is split before "5ToQ" because "\0" followed by a 5 would be read as the single
    // octal escape \05.
    QCOMPARE(properties.value(fourCharCode("hstm")), QByteArray("\0\0\0\0"
                                                                "5ToQ"
                                                                "5ToQ"
                                                                "\x80\x3e"
                                                                "ztnv7.filter.ps\0"
                                                                "\0\0\0\0\0\0",
                                                                36));
    // Two little-endian 32-bit limits of 30000; the refusal rows with 30001 columns or rows lie
    // just beyond them.
    const QByteArray limits = properties.value(fourCharCode("ms32"));
    QCOMPARE(qFromLittleEndian<quint32>(limits.constData()), quint32(30000));
    QCOMPARE(qFromLittleEndian<quint32>(limits.constData() + 4), quint32(30000));

    const QByteArray terminology = host->terminology();
    // The leading bytes are 16-bit little-endian numbers, so "\x01\0" is 1. The vendor name is a
    // Pascal string, with its length 8 in front.
    QVERIFY(terminology.startsWith(QByteArray("\x01\0\x01\0\0\0\0\0\x01\0\x08Qov Labs\0"
                                              "5ToQ",
                                              24)));
    // The parameter's key '0001' (0x30303031) is stored as "1000".
    QVERIFY(terminology.contains(QByteArray("\x0aParameters"
                                            "1000"
                                            "TXET"
                                            "\x14"
                                            "filter entire params",
                                            40)));
    QVERIFY(terminology.endsWith(QByteArray("\0\0\0\0\0\0\0\0", 8)));
}

void TestPhotoshopFilter::exportsOnlyItsEntryPoint()
{
    QProcess nm;
    // With these options nm lists the dynamic symbols the library itself defines. A second line
    // means a helper has become visible to the host process; "T" marks a global symbol in the code
    // section.
    nm.start("nm", {"-D", "--defined-only", QovBuildTree::qPath(QOV_FILTER_LIBRARY)});
    QVERIFY(nm.waitForFinished());
    const QStringList lines = QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(" T PluginMain"));
    QProcess readelf;
    // The dynamic section names the libraries the loader must find before the filter can load. The
    // connector must not be among them: it is loaded at run time, which lets the filter load and
    // report an error when the connector is absent.
    readelf.start("readelf", {"-d", QovBuildTree::qPath(QOV_FILTER_LIBRARY)});
    QVERIFY(readelf.waitForFinished());
    const QString dynamic = QString::fromLatin1(readelf.readAllStandardOutput());
    QVERIFY2(!dynamic.contains("Qt6") && !dynamic.contains("UtilsDll") && !dynamic.contains("connector"),
             qPrintable(dynamic));
}

void TestPhotoshopFilter::hostRefusesWhatThePropertyListExcludes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("refused");
    QTest::newRow("RGB 8 bits") << "RGB" << 640 << 480 << 8 << false;
    QTest::newRow("RGB 16 bits, largest") << "RGB" << 30000 << 30000 << 16 << false;
    QTest::newRow("grey") << "Grayscale" << 640 << 480 << 8 << true;
    QTest::newRow("RGB 32 bits") << "RGB" << 640 << 480 << 32 << true;
    QTest::newRow("one column too wide") << "RGB" << 30001 << 10 << 8 << true;
    QTest::newRow("one row too tall") << "RGB" << 10 << 30001 << 16 << true;
}

// Only mode, size and depth are filled in and no pixels are allocated; the largest accepted
// picture would need 30000 x 30000 x 6 bytes, about 5.4 GB.
void TestPhotoshopFilter::hostRefusesWhatThePropertyListExcludes()
{
    QFETCH(QString, mode);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(bool, refused);
    CInstall install;
    auto host = loadedHost(install);
    SHostDocument doc;
    doc.mode = mode;
    doc.width = width;
    doc.height = height;
    doc.depth = depth;
    QCOMPARE(!host->refusal(doc).isEmpty(), refused);
}

void TestPhotoshopFilter::successInvertsAndRecordsParameters_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("rowPadding");
    QTest::addColumn<bool>("bigDocument");
    QTest::newRow("8 bits, packed rows") << 8 << 0 << true;
    QTest::newRow("16 bits, padded rows") << 16 << 10 << true;
    // Padding of 3 makes rows of 114 bytes, a length that is no multiple of 4 and differs from the
    // packed 111.
    QTest::newRow("8 bits, padded rows, 16-bit rectangles only") << 8 << 3 << false;
}

void TestPhotoshopFilter::successInvertsAndRecordsParameters()
{
    QFETCH(int, depth);
    QFETCH(int, rowPadding);
    QFETCH(bool, bigDocument);
    CInstall install;
    auto host = loadedHost(install);
    SHostDocument doc = document(37, 21, depth, rowPadding);
    doc.bigDocument = bigDocument;
    QVERIFY(host->refusal(doc).isEmpty());
    const SHostRunResult run = host->runFilter(doc);
    QCOMPARE(run.result, int16_t(0));

    // Each row's samples come back inverted; the padding stays as it was.
    std::vector<uint8_t> expected = invertedRows(doc);
    // invertedRows left the document's pattern in the padding, but the output buffer must still
    // hold 0x5a there. For 111 packed bytes in a row of 114, these are bytes 111 to 113.
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = doc.packedRowBytes(); x < doc.effectiveRowBytes(); ++x)
            expected[size_t(y) * size_t(doc.effectiveRowBytes()) + size_t(x)] = 0x5a;
    QVERIFY(run.output == expected);
    // Exactly one recorded value, under '0001'.
    QVERIFY(run.hasDescriptor);
    QCOMPARE(run.descriptorStrings.keys(), QList<uint32_t>{kParametersKey});
    QCOMPARE(run.descriptorStrings.value(kParametersKey), QByteArray("stub parameters"));
    QCOMPARE(run.recordInfo, int16_t(0));
    QVERIFY(run.rectanglesEmptyAfterContinue);
    // Without this check the next comparison would also pass with 0 acquired and 0 released.
    QVERIFY(run.acquiredSuites > 0);
    QCOMPARE(run.releasedSuites, run.acquiredSuites);
    // The filter has to unload the connector before it returns to the host.
    QVERIFY(!connectorIsLoaded());

    // Texts and blobs are reported with their byte count in front: "25.0.5" has 6 bytes, the path
    // 18, the XMP 27. showUI is a bare number.
    QCOMPARE(install.value("HostAppVersion"), QString("6 25.0.5"));
    QCOMPARE(install.value("originalImageFilePath"), QString("18 /photos/street.tif"));
    QCOMPARE(install.value("exif"), QString("27 <x:xmpmeta>look</x:xmpmeta>"));
    QCOMPARE(install.value("IccProfile"), QString("13 profile bytes"));
    QCOMPARE(install.value("showUI"), QString("0"));
    QCOMPARE(install.value("pPluginData"), QString());
    QCOMPARE(install.exchangeLeftovers(), QStringList());
}

void TestPhotoshopFilter::actionPlayback_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("playInfo");
    // The expected values run against the name: "1" goes with the dialog switched off and "0" with
    // the dialog on or a start from the menu.
    QTest::addColumn<QString>("showUI");
    QTest::addColumn<QString>("parameters");
    // The recorded text arrives with its terminating NUL counted.
    QTest::newRow("played, dialog off") << true << 0 << "1"
                                        << "11 look=Kodak\\0";
    QTest::newRow("played, dialog on") << true << 1 << "0"
                                       << "11 look=Kodak\\0";
    QTest::newRow("from the menu, descriptor ignored") << false << 0 << "0" << QString();
}

void TestPhotoshopFilter::actionPlayback()
{
    QFETCH(bool, playing);
    QFETCH(int, playInfo);
    QFETCH(QString, showUI);
    QFETCH(QString, parameters);
    CInstall install;
    auto host = loadedHost(install);
    SHostDocument doc = document(16, 9, 8);
    doc.playingAction = playing;
    doc.playInfo = int16_t(playInfo);
    // Set for the menu row too, where the recorded text must not reach the main program.
    doc.hasDescriptor = true;
    doc.recordedParameters = "look=Kodak";
    const SHostRunResult run = host->runFilter(doc);
    QCOMPARE(run.result, int16_t(0));
    QCOMPARE(install.value("showUI"), showUI);
    QCOMPARE(install.value("pPluginData"), parameters);
    // The new parameters replace the recorded ones in each row, whether or not the old ones were
    // passed on.
    QCOMPARE(run.descriptorStrings.value(kParametersKey), QByteArray("stub parameters"));
}

void TestPhotoshopFilter::cancelWritesAndRecordsNothing()
{
    CInstall install;
    auto host = loadedHost(install);
    // Has to follow the install, as the stub reads it from the environment it inherits. In this
    // mode the run ends like a cancelled dialog, with -128, the classic Mac OS code for "cancelled
    // by the user".
    qputenv("QOV_STUB_MODE", "noAnswer");
    SHostDocument doc = document(16, 9, 16);
    doc.hasDescriptor = true;
    doc.recordedParameters = "earlier";
    const SHostRunResult run = host->runFilter(doc);
    QCOMPARE(run.result, int16_t(-128));
    QVERIFY(!run.outputWritten);
    QCOMPARE(run.descriptorStrings.value(kParametersKey), QByteArray("earlier"));
    // A successful run leaves 0 here, so 7 shows that the filter did not touch the field.
    QCOMPARE(run.recordInfo, int16_t(7));
    QVERIFY(run.rectanglesEmptyAfterContinue);
    QCOMPARE(run.releasedSuites, run.acquiredSuites);
    QCOMPARE(install.exchangeLeftovers(), QStringList());
}

// stubStarted separates two stages. Bad input from the host must be refused before the main
// program starts; a result of the wrong size, a short pixel file or a control error can only come
// up after it has run.
void TestPhotoshopFilter::faultsAreRefused_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("stubMode");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("stubStarted");
    const int none = int(EHostFault::None);
    QTest::newRow("depth 32") << none << 8 << 8 << 32 << "" << int(kParameterError) << false;
    QTest::newRow("depth 1") << none << 8 << 8 << 1 << "" << int(kParameterError) << false;
    QTest::newRow("no columns") << none << 0 << 8 << 8 << "" << int(kParameterError) << false;
    // One row beyond the property list's limit. runFilter is called without asking refusal first,
    // so the filter has to check the size itself.
    QTest::newRow("30001 rows") << none << 2 << 30001 << 8 << "" << int(kParameterError) << false;
    QTest::newRow("no input buffer") << int(EHostFault::NullInputBuffer) << 8 << 8 << 8 << "" << int(kParameterError)
                                     << false;
    QTest::newRow("input rows shorter than the picture")
        << int(EHostFault::ShortInputRows) << 8 << 8 << 16 << "" << int(kParameterError) << false;
    QTest::newRow("output rows shorter than the picture")
        << int(EHostFault::ShortOutputRows) << 8 << 8 << 8 << "" << int(kParameterError) << false;
    QTest::newRow("result of another size") << none << 8 << 8 << 8 << "wider" << int(kParameterError) << true;
    QTest::newRow("no basic suite") << int(EHostFault::NoBasicSuite) << 8 << 8 << 8 << "" << int(kBadParameters)
                                    << false;
    QTest::newRow("pixel file one byte short") << none << 8 << 8 << 16 << "shortPixels" << -36 << true;
    QTest::newRow("control error") << none << 8 << 8 << 8 << "controlError" << -17 << true;
}

void TestPhotoshopFilter::faultsAreRefused()
{
    QFETCH(int, fault);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(QString, stubMode);
    QFETCH(int, result);
    QFETCH(bool, stubStarted);
    CInstall install;
    auto host = loadedHost(install);
    qputenv("QOV_STUB_MODE", stubMode.toUtf8());
    // Called for its texts; the size is clamped to at least 1 x 1 and at most 64 rows because the
    // real dimensions and pixels are set below.
    SHostDocument doc = document(std::max(width, 1), std::max(std::min(height, 64), 1), 8);
    doc.width = width;
    doc.height = height;
    doc.depth = depth;
    doc.rowBytes = 0;
    // Sized anew for the real width, height and depth, with at least one byte per row: no columns
    // and 8 rows still give 8 bytes. The buffer is therefore not empty, and the size itself is
    // what the filter must refuse.
    doc.pixels.assign(size_t(std::max(doc.packedRowBytes(), 1)) * size_t(std::max(height, 1)), 0x11);
    doc.hasDescriptor = true;
    doc.recordedParameters = "earlier";
    const SHostRunResult run = host->runFilter(doc, EHostFault(fault));
    QCOMPARE(int(run.result), result);
    QVERIFY(!run.outputWritten);
    // The earlier recording must survive a failed run, just as after a cancel.
    QCOMPARE(run.descriptorStrings.value(kParametersKey), QByteArray("earlier"));
    QCOMPARE(run.releasedSuites, run.acquiredSuites);
    QCOMPARE(!install.report().isEmpty(), stubStarted);
    QVERIFY(!connectorIsLoaded());
    QCOMPARE(install.exchangeLeftovers(), QStringList());
}

// The filter must load and answer with an error although neither the settings nor its own folder
// lead to a connector. The stub is present in the folder but must not be started.
void TestPhotoshopFilter::withoutConnector()
{
    CInstall install(false, false);
    auto host = loadedHost(install);
    const SHostRunResult run = host->runFilter(document(8, 8, 8));
    QCOMPARE(run.result, kBadParameters);
    QVERIFY(!run.outputWritten);
    QVERIFY(!connectorIsLoaded());
    QVERIFY(install.report().isEmpty());
    QVERIFY(run.rectanglesEmptyAfterContinue);
}

void TestPhotoshopFilter::connectorIsFoundWhereTheInstallLeftIt_data()
{
    // The connector and the main program lie in the install folder; the
    // filter beside them or in a folder below.
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<bool>("filterBelow");
    QTest::addColumn<QString>("attempt");
    // The filter lies below here, so the connector is not beside it. The message without a number
    // marks the folder from the settings; (1) and (2) mark the two fallbacks.
    QTest::newRow("the folder the settings name") << true << true << "Filter plug-in: Try to load plug-in from: ";
    QTest::newRow("beside the filter, no settings")
        << false << false << "Filter plug-in: Try to load plug-in from(1): ";
    QTest::newRow("one folder up, no settings") << false << true << "Filter plug-in: Try to load plug-in from(2): ";
}

void TestPhotoshopFilter::connectorIsFoundWhereTheInstallLeftIt()
{
    QFETCH(bool, withSettings);
    QFETCH(bool, filterBelow);
    QFETCH(QString, attempt);
    CInstall install(true, withSettings, filterBelow);
    auto host = loadedHost(install);
    const SHostDocument doc = document(9, 7, 8);
    const SHostRunResult run = host->runFilter(doc);
    QCOMPARE(run.result, int16_t(0));
    // Comparable without adjusting because this document has no row padding.
    QVERIFY(run.output == invertedRows(doc));
    QVERIFY(!connectorIsLoaded());
    QFile log(qEnvironmentVariable("XDG_DATA_HOME")
              + "/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Filter-application.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    // For a filter in "install/filters" the appended "/.." is cleaned away to "install", so the
    // log must show the path in its short form.
    const QString connector = QDir::cleanPath(QFileInfo(install.filter()).absolutePath() + (filterBelow ? "/.." : ""))
                              + "/PhotoshopPlugin-connectorztnv7.so";
    // The attempt text and the path must be adjacent, which ties the success to the place the row
    // names and not merely to some search.
    QVERIFY2(lines.contains(attempt + connector), qPrintable(lines));
    QVERIFY2(lines.contains("Photoshop filter plug-in started successfully."), qPrintable(lines));
    QCOMPARE(lines.contains("QovPSQtPlugInDllDir key not set in registry"), !withSettings);
}

void TestPhotoshopFilter::aboutStartsTheMainProgram()
{
    {
        CInstall install;
        auto host = loadedHost(install);
        QCOMPARE(host->about(), int16_t(0));
        // Started, not awaited: the report comes when the program has run.
        QTRY_VERIFY_WITH_TIMEOUT(install.report().contains("end"), 20000);
        QCOMPARE(
            install.report().filter(QRegularExpression("^arg ")),
            (QStringList{"arg " + QFileInfo(install.filter()).absolutePath() + "/ztnv7", "arg --show-about=true"}));
    }
    // The first install is gone by now, so the environment belongs to this one. Connector and main
    // program lie beside the filter, yet without the settings the about call has no install folder
    // to start from; it logs this and still returns 0.
    CInstall noSettings(true, false);
    auto host = loadedHost(noSettings);
    QCOMPARE(host->about(), int16_t(0));
    QFile log(qEnvironmentVariable("XDG_DATA_HOME")
              + "/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Filter-about.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(
        ": launchApplicationToShowAboutDialog: Cannot get application install folder. About dialog will not be shown."));
}

void TestPhotoshopFilter::realPhotos_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit JPEG with a profile") << "canon_eos_6d_adobergb_small.jpg" << 8;
    QTest::newRow("16-bit TIFF") << "flower_rgb16_small.tif" << 16;
}

void TestPhotoshopFilter::realPhotos()
{
    QFETCH(QString, photo);
    QFETCH(int, depth);
    CInstall install;
    auto host = loadedHost(install);
    SHostDocument doc;
    QString error;
    QVERIFY2(loadHostDocument(QovTest::testDataDir() + "/photos/" + photo, doc, &error), qPrintable(error));
    QCOMPARE(doc.depth, depth);
    QVERIFY(host->refusal(doc).isEmpty());
    const SHostRunResult run = host->runFilter(doc);
    QCOMPARE(run.result, int16_t(0));
    QVERIFY(run.output == invertedRows(doc));
    // The first field is the byte count, so the profile's size is compared without reading binary
    // data from a text report.
    QCOMPARE(install.value("IccProfile").section(' ', 0, 0).toLongLong(), qint64(doc.iccProfile.size()));
    // Takes everything after the first space, so a path that contains spaces stays whole.
    QCOMPARE(install.value("originalImageFilePath").section(' ', 1), QString::fromUtf8(doc.filePath));
    // Checked only for the JPEG row; with an empty profile the size comparison above would pass as
    // 0 against 0.
    if (depth == 8)
        QVERIFY(!doc.iccProfile.isEmpty());
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QOV_TEST_GUILESS_MAIN(TestPhotoshopFilter)
#include "tst_photoshopFilter.moc"
