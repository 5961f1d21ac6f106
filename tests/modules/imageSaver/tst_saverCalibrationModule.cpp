// The calibration module a save request names is the one the real saver
// program renders with: it is checked against the photo (a module of another
// lens fails the save), and one that is not an installed module is refused
// instead of being read from wherever the request points. The lens
// corrections reach the saved pixels: a photo saved through the saver, alone
// or in a batch, looks as the same photo saved in this process.

#include <backgroundSaver/backgroundSaver.h>
#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <interprocessApi/linkConstants.h>
#include <keys/correctionEngineKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>

#include <qovBuildTree.h>

#include <imageComparison.h>
#include <qovTestSupport.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

constexpr char kPhoto[] = "canon_eos_6d_adobergb_small.jpg";
// Lens corrections are for raw photos whose camera and lens the lens database knows.
constexpr char kRawPhoto[] = "canon_eos_6d_linear.dng";
constexpr int kSaveWaitMs = 120000;

bool writeModule(const QString& path, const Qov::CAFList::Entry& entry)
{
    return Qov::CalibrationModule::WriteModuleFile(QFile::encodeName(path).toStdString(), entry.cid, entry.maker,
                                                   entry.model, entry.lensMaker, entry.lens);
}

// The saver runs outside Qt's test mode: its data folder is the real one
// under the private home, not the test's. This process takes the saver's
// modules folder and list, as the main program and the saver share them.
void useSaverModulesFolder()
{
    using QOV_ztnv7::CStorageLocation;
    const QString testData = QDir::homePath() + QStringLiteral("/.qttest/share");
    const QString folder =
        QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/")
                        + QDir(testData).relativeFilePath(CStorageLocation::getCafModulesPathCurrent()));
    CStorageLocation::setCafModulesPath(folder + QLatin1Char('/'));
    CStorageLocation::setCafDbFilePath(folder + QLatin1Char('/') + CStorageLocation::getCafDbFileNameDefault());
}

QString saverModulesFolder()
{
    return QDir::cleanPath(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent());
}

QString saverModulePath(const std::string& cid)
{
    return saverModulesFolder() + QLatin1Char('/') + QString::fromStdString(cid) + QStringLiteral(".caf");
}

// Levels by which the lens corrections change the photo at least somewhere
// (its corners darken and move); far above what JPEG coding moves.
constexpr int kCorrectionsVisible = 12;

} // namespace

class TestSaverCalibrationModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savesWithTheNamedModule_data();
    void savesWithTheNamedModule();
    void savedPixelsMatchTheInProcessSave_data();
    void savedPixelsMatchTheInProcessSave();
    void cleanupTestCase();

private:
    // Saves the photo through the saver program; true when it was written.
    bool save(const QString& output, const QString& cafPath);
    // The photo opened as the window opens it (its module chosen by the
    // calibration manager), with the lens corrections on or off.
    bool openInEngine(CProcessEngine& engine, bool corrections);
    // The photo saved by this process's engine.
    QImage savedInProcess(bool corrections);
    enum ERoute
    {
        WindowSave,        // the window's Save of the photo with its module
        SaveWithoutModule, // a Save of the photo shown without a module
        Batch,             // a batch, which names no module
    };
    // The raw photo saved through the saver on a route; empty when a file failed.
    QList<QImage> savedBySaver(bool corrections, ERoute route);
    // A preset's settings made ready for the raw photo's kind and flags, as
    // the batch dialog makes them.
    Qov::Dictionary readyForRawPhoto(const Qov::Dictionary& preset) const;

    QString m_input;
    QString m_rawInput;
    QString m_outputs;
    Qov::CAFList::Entry m_entry;
    Qov::CAFList::Entry m_rawEntry;
    Qov::CAFList::Entry m_otherLens;
    std::unique_ptr<CBackgroundSaver> m_saver;
};

void TestSaverCalibrationModule::initTestCase()
{
    // The saver reads the default preferences and the settings store of
    // this test's private home.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    useSaverModulesFolder();
    QVERIFY(QDir().mkpath(saverModulesFolder()));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "EF70-200mm f/4L IS USM", m_entry));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "Canon EF 50mm f/1.8 II", m_otherLens));
    QVERIFY(writeModule(saverModulePath(m_entry.cid), m_entry));
    QVERIFY(writeModule(saverModulePath(m_otherLens.cid), m_otherLens));
    const QString inputs = QovTest::scratchFolder(QStringLiteral("inputs"));
    m_input = inputs + QStringLiteral("/photo.jpg");
    QVERIFY(QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kPhoto), m_input));
    m_rawInput = inputs + QStringLiteral("/raw.dng");
    QVERIFY(QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kRawPhoto), m_rawInput));
    m_outputs = QovTest::scratchFolder(QStringLiteral("outputs"));
    // Two files at once, whatever the machine: a batch's second file goes
    // to a helper process (a raw photo's size is not read ahead, so it
    // counts as a large picture against the memory cap).
    qputenv("QOV_SAVER_FILES_AT_ONCE", "2");
    qputenv("QOV_SAVER_MEMORY_CAP_MIB", "4096");
    m_saver = std::make_unique<CBackgroundSaver>(QovBuildTree::qPath(QOV_SAVER_PROGRAM));

    // This process's engine (with the saver's settings) and calibration
    // manager, as the window has them: a list naming the lenses and the raw
    // photo's module installed.
    CeUtils::EngineResourcePaths engineFiles;
    engineFiles.featureToggles = QFileInfo(QovBuildTree::qPath(QOV_SAVER_PROGRAM)).dir().filePath(QStringLiteral("HN7.lua"));
    QVERIFY(CeUtils::initializeQovEngine(engineFiles));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "EF24-105mm f/4L IS USM", m_rawEntry));
    const std::vector<Qov::CAFList::Entry> listed{m_entry, m_otherLens, m_rawEntry};
    QVERIFY(Qov::CAFList::WriteDB(
        QFile::encodeName(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent()).toStdString(), "1.0.0.0", listed));
    QVERIFY(writeModule(saverModulePath(m_rawEntry.cid), m_rawEntry));
    QVERIFY(CAFModulesManager::init(CAFModulesManager::RestartMode));
}

void TestSaverCalibrationModule::cleanupTestCase()
{
    if (m_saver && m_saver->isSaverRunning()) {
        m_saver->closeDaemon();
        QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), 20000);
    }
    m_saver.reset();
    CAFModulesManager::shutdown();
    CeUtils::releaseQovEngine();
}

bool TestSaverCalibrationModule::save(const QString& output, const QString& cafPath)
{
    QSignalSpy saved(m_saver.get(), &CBackgroundSaver::imageSaveComplete);
    QSignalSpy failed(m_saver.get(), &CBackgroundSaver::imageSaveError);
    m_saver->saveImage(m_input, output, Qov::Dictionary(), 90, false, false, cafPath,
                       *Qov::sourceIdentityOf(m_input.toStdString()));
    if (!QTest::qWaitFor([&] { return saved.count() + failed.count() > 0; }, kSaveWaitMs))
        return false;
    return saved.count() == 1 && QFileInfo::exists(output);
}

void TestSaverCalibrationModule::savesWithTheNamedModule_data()
{
    QTest::addColumn<QString>("cafPath");
    QTest::addColumn<bool>("saved");
    const QString cid = QString::fromStdString(m_entry.cid);
    QTest::newRow("the photo's installed module") << saverModulePath(m_entry.cid) << true;
    QTest::newRow("an installed module of another lens") << saverModulePath(m_otherLens.cid) << false;
    QTest::newRow("a module outside the modules folder")
        << QovTest::scratchFolder(QStringLiteral("elsewhere")) + QLatin1Char('/') + cid + QStringLiteral(".caf")
        << false;
    QTest::newRow("a name leading out of the folder")
        << saverModulesFolder() + QStringLiteral("/../") + cid + QStringLiteral(".caf") << false;
    QTest::newRow("a module that is not installed") << saverModulePath("L1lf_001") << false;
}

void TestSaverCalibrationModule::savesWithTheNamedModule()
{
    QFETCH(QString, cafPath);
    QFETCH(bool, saved);
    // A copy of the right module stands wherever a row points outside the folder.
    if (!cafPath.startsWith(saverModulesFolder()))
        QVERIFY(writeModule(cafPath, m_entry));
    const QString output = m_outputs + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()) + ".jpg";
    QCOMPARE(save(output, cafPath), saved);
    if (!saved) {
        QVERIFY(!QFileInfo::exists(output));
        return;
    }
}

bool TestSaverCalibrationModule::openInEngine(CProcessEngine& engine, bool corrections)
{
    engine.resetBeforeOpen();
    QString error;
    if (!engine.openFile(m_rawInput, false, Qov::Dictionary(), &error))
        return false;
    if (!corrections)
        engine.onCEPropertyBoolChanged(CorrectionEngineKeys::kDCVCustomActive.stdString(), false);
    return CAFModulesManager::instance().currentCafId() == QString::fromStdString(m_rawEntry.cid);
}

QImage TestSaverCalibrationModule::savedInProcess(bool corrections)
{
    CProcessEngine engine;
    if (!openInEngine(engine, corrections))
        return {};
    const QString output = m_outputs + QStringLiteral("/inProcess-%1.jpg").arg(corrections);
    if (!engine.saveOpenedFileSync(output, 90, false, false, Qov::kFileFormatJPEG, false))
        return {};
    return QImage(output);
}

Qov::Dictionary TestSaverCalibrationModule::readyForRawPhoto(const Qov::Dictionary& preset) const
{
    int format = Qov::kFileFormatUnknown;
    CeUtils::LoadImageParams load;
    load.fileFormat = &format;
    Qov::Image* image = CeUtils::loadQovImage(m_rawInput, CeUtils::LoadInfoWithSidecar, load);
    if (!image)
        return {};
    const CeUtils::MetadataPtr metadata = image->GetMetadata();
    const CeUtils::ImageKind kind = CeUtils::readRawInfo(metadata.get());
    const uint32_t flags = CeUtils::describeImageFlags(format, metadata);
    image->Release();
    return CeUtils::enableVQCorrections(preset, kind, flags, ImageOrientation(1));
}

QList<QImage> TestSaverCalibrationModule::savedBySaver(bool corrections, ERoute route)
{
    const QString name = m_outputs + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    // A batch of the photo twice: the saver writes the second file in a
    // helper process of its own while its engine writes the first.
    const QStringList outputs = route == Batch ? QStringList{name + "-1.jpg", name + "-2.jpg"}
                                               : QStringList{name + ".jpg"};
    QSignalSpy saved(m_saver.get(), &CBackgroundSaver::imageSaveComplete);
    QSignalSpy failed(m_saver.get(), &CBackgroundSaver::imageSaveError);
    const auto written = [&] {
        QList<QImage> images;
        if (!QTest::qWaitFor([&] { return saved.count() + failed.count() == outputs.size(); }, kSaveWaitMs))
            return images;
        for (const QString& output : outputs)
            images << QImage(output);
        return images;
    };
    Qov::Dictionary preset;
    preset.SetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString(), Qov::Value(corrections));
    switch (route) {
    case WindowSave: {
        // The engine hands its edit to the saver.
        CProcessEngine engine;
        if (!openInEngine(engine, corrections))
            return {};
        engine.saveOpenedFile(outputs.first(), 90, false, false, Qov::kFileFormatJPEG, m_saver.get());
        return written();
    }
    case SaveWithoutModule:
        // A photo the window shows without a module: no module named and
        // no corrections' switch in its settings; the saver adds none.
        m_saver->saveImage(m_rawInput, outputs.first(), readyForRawPhoto(Qov::Dictionary()), 90, false, false,
                           QString(), *Qov::sourceIdentityOf(m_rawInput.toStdString()));
        return written();
    case Batch: {
        // What the batch dialog hands the saver: a preset's settings made
        // ready for the photo's kind and flags, with no calibration module named.
        const Qov::Dictionary dictionary = readyForRawPhoto(preset);
        ApplicationCommand::BatchFilesData files;
        files.inputFiles = {m_rawInput, m_rawInput};
        files.outputFiles = outputs;
        files.dictionaries = {dictionary, dictionary};
        m_saver->saveBatchAsJpeg(files, 90);
        return written();
    }
    }
    return {};
}

void TestSaverCalibrationModule::savedPixelsMatchTheInProcessSave_data()
{
    QTest::addColumn<bool>("corrections");
    QTest::addColumn<int>("route");
    QTest::newRow("save, lens corrections on") << true << int(WindowSave);
    QTest::newRow("save, lens corrections off") << false << int(WindowSave);
    QTest::newRow("save, no module in the window") << false << int(SaveWithoutModule);
    QTest::newRow("batch, lens corrections on") << true << int(Batch);
    QTest::newRow("batch, lens corrections off") << false << int(Batch);
}

void TestSaverCalibrationModule::savedPixelsMatchTheInProcessSave()
{
    QFETCH(bool, corrections);
    QFETCH(int, route);
    const QImage expected = savedInProcess(corrections);
    const QImage otherwise = savedInProcess(!corrections);
    QVERIFY(!expected.isNull() && !otherwise.isNull());
    // The photo's module really changes it, so a saver that drops the
    // corrections (or adds them) cannot pass.
    QVERIFY2(QovTest::largestDifference(expected, otherwise) > kCorrectionsVisible,
             qPrintable(QString::number(QovTest::largestDifference(expected, otherwise))));
    const QList<QImage> saved = savedBySaver(corrections, ERoute(route));
    QCOMPARE(saved.size(), route == Batch ? 2 : 1);
    for (qsizetype i = 0; i < saved.size(); ++i)
        QOV_COMPARE_NAMED_IMAGES(QStringLiteral("file %1").arg(i + 1), saved.at(i), expected, 2, 0);
}

QOV_TEST_MAIN(TestSaverCalibrationModule)
#include "tst_saverCalibrationModule.moc"
