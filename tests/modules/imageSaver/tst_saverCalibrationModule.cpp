// The calibration module a save request names is the one the real saver
// program renders with: it is checked against the photo (a module of another
// lens fails the save), and one that is not an installed module is refused
// instead of being read from wherever the request points.

#include <backgroundSaver/backgroundSaver.h>
#include <interprocessApi/linkConstants.h>
#include <storageLocation/storageLocation.h>

#include <qovTestSupport.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

constexpr char kPhoto[] = "canon_eos_6d_adobergb_small.jpg";
constexpr int kSaveWaitMs = 120000;

bool writeModule(const QString& path, const Qov::CAFList::Entry& entry)
{
    return Qov::CalibrationModule::WriteModuleFile(QFile::encodeName(path).toStdString(), entry.cid, entry.maker,
                                                   entry.model, entry.lensMaker, entry.lens);
}

// The saver runs outside Qt's test mode: its data folder is the real one
// under the private home, not the test's.
QString saverModulesFolder()
{
    const QString testData = QDir::homePath() + QStringLiteral("/.qttest/share");
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/")
                           + QDir(testData).relativeFilePath(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()));
}

QString saverModulePath(const std::string& cid)
{
    return saverModulesFolder() + QLatin1Char('/') + QString::fromStdString(cid) + QStringLiteral(".caf");
}

} // namespace

class TestSaverCalibrationModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savesWithTheNamedModule_data();
    void savesWithTheNamedModule();
    void cleanupTestCase();

private:
    // Saves the photo through the saver program; true when it was written.
    bool save(const QString& output, const QString& cafPath);

    QString m_input;
    QString m_outputs;
    Qov::CAFList::Entry m_entry;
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
    QVERIFY(QDir().mkpath(saverModulesFolder()));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "EF70-200mm f/4L IS USM", m_entry));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "Canon EF 50mm f/1.8 II", m_otherLens));
    QVERIFY(writeModule(saverModulePath(m_entry.cid), m_entry));
    QVERIFY(writeModule(saverModulePath(m_otherLens.cid), m_otherLens));
    m_input = QovTest::scratchFolder(QStringLiteral("inputs")) + QStringLiteral("/photo.jpg");
    QVERIFY(QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kPhoto), m_input));
    m_outputs = QovTest::scratchFolder(QStringLiteral("outputs"));
    m_saver = std::make_unique<CBackgroundSaver>(QStringLiteral(QOV_SAVER_PROGRAM));
}

void TestSaverCalibrationModule::cleanupTestCase()
{
    if (m_saver && m_saver->isSaverRunning()) {
        m_saver->closeDaemon();
        QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), 20000);
    }
    m_saver.reset();
}

bool TestSaverCalibrationModule::save(const QString& output, const QString& cafPath)
{
    QSignalSpy saved(m_saver.get(), &CBackgroundSaver::imageSaveComplete);
    QSignalSpy failed(m_saver.get(), &CBackgroundSaver::imageSaveError);
    m_saver->saveImage(m_input, output, Qov::Dictionary(), 90, false, false, cafPath);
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

QOV_TEST_MAIN(TestSaverCalibrationModule)
#include "tst_saverCalibrationModule.moc"
