// Calibration modules from the lensfun database: lookups by the EXIF camera and lens of real photos,
// interpolation by focal length, the same answers as lensfun over its whole database, the user's own
// database folder, and the module id format.

#include "codecTestUtil.h"
#include "lensDatabaseFiles.h"

#include <QovCodecs/lensCalibration.h>

#include <lensfun/lensfun.h>

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace Qov::Codecs;

class CLensCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void interchangeableLensFromExif();
    void answersAsTheWholeDatabase();
    void answersAsTheWholeDatabaseToExifStyleNames();
    void databaseFoldersAreLensfuns_data();
    void databaseFoldersAreLensfuns();
    void userFolderIsRead();
    void compactWithFixedLens();
    void unknownCameraOrLens_data();
    void unknownCameraOrLens();
    void moduleIds_data();
    void moduleIds();
};

namespace {

// A camera and lens of the user's own database folder, which lensfun reads after the system's.
constexpr const char* kUserDatabase = R"(<lensdatabase version="1">
    <mount><name>Tintmount</name></mount>
    <camera><maker>Tintcam</maker><model>TC-1</model><mount>Tintmount</mount><cropfactor>1.5</cropfactor></camera>
    <lens>
        <maker>Tintlux</maker><model>Tintlux 28mm f/2.8</model><mount>Tintmount</mount><cropfactor>1.5</cropfactor>
        <calibration><distortion model="poly3" focal="28" k1="-0.0125"/></calibration>
    </lens>
</lensdatabase>
)";

// While one lives, LeakSanitizer does not report what this thread loses (in sanitizer builds).
struct CLensfunLeaks
{
#if defined(__SANITIZE_ADDRESS__)
    CLensfunLeaks() { __lsan_disable(); }
    ~CLensfunLeaks() { __lsan_enable(); }
#endif
};

template <typename T>
struct CLfList
{
    const T** items;
    ~CLfList() { lf_free(items); }
};

// lensfun over its whole database, as lf_db_load reads it.
struct CWholeDatabase
{
    CWholeDatabase()
    {
        // lensfun 0.3 loses a folder name it builds while it looks for its database.
        [[maybe_unused]] const CLensfunLeaks leaks; // does something only under the leak checker
        if (!database || lf_db_load(database) != LF_NO_ERROR)
            return;
        cameras = lf_db_get_cameras(database);
        lenses = lf_db_get_lenses(database);
        while (cameras && cameras[cameraCount])
            ++cameraCount;
        while (lenses && lenses[lensCount])
            ++lensCount;
    }
    ~CWholeDatabase() { lf_db_destroy(database); }
    CWholeDatabase(const CWholeDatabase&) = delete;
    CWholeDatabase& operator=(const CWholeDatabase&) = delete;

    lfDatabase* database = lf_db_new();
    const lfCamera* const* cameras = nullptr;
    const lfLens* const* lenses = nullptr;
    int cameraCount = 0;
    int lensCount = 0;
};

// What the lookup answered before it read only what a camera needs: lensfun over its whole
// database. "-" when there is no module; else the lens, the camera and the distortion terms.
QString wholeDatabaseAnswer(const lfDatabase* database, const CLensQuery& query)
{
    CLfList<lfCamera> cameras{lf_db_find_cameras_ext(database, query.cameraMaker.c_str(), query.cameraModel.c_str(), 0)};
    if (!cameras.items || !cameras.items[0])
        return QStringLiteral("-");
    CLfList<lfLens> lenses{lf_db_find_lenses_hd(database, cameras.items[0], nullptr,
                                                query.lens.empty() ? nullptr : query.lens.c_str(), 0)};
    if (!lenses.items || !lenses.items[0] || (query.lens.empty() && lenses.items[1]))
        return QStringLiteral("-");
    const lfLens* lens = lenses.items[0];
    lfLensCalibDistortion distortion{};
    const float focal = query.focalMm > 0 ? query.focalMm : lens->MinFocal;
    const bool distorts = lf_lens_interpolate_distortion(lens, focal, &distortion);
    return QStringLiteral("%1 | %2 | %3 %4").arg(QString::fromUtf8(lf_mlstr_get(lens->Model)),
                                                 QString::fromUtf8(lf_mlstr_get(cameras.items[0]->Model)))
        .arg(distorts ? distortion.Terms[0] : 0.f).arg(distorts ? distortion.Terms[1] : 0.f);
}

QString answer(const CLensQuery& query)
{
    const auto found = CLensDatabase::instance().find(query);
    if (!found)
        return QStringLiteral("-");
    return QStringLiteral("%1 | %2 | %3 %4").arg(QString::fromStdString(found->lensModel),
                                                 QString::fromStdString(found->cameraModel))
        .arg(found->distortionModel != EDistortionModel::None ? found->distortion[0] : 0.f)
        .arg(found->distortionModel != EDistortionModel::None ? found->distortion[1] : 0.f);
}

QStringList wholeDatabaseCandidates(const lfDatabase* database, const CLensQuery& query)
{
    QStringList names;
    CLfList<lfCamera> cameras{lf_db_find_cameras_ext(database, query.cameraMaker.c_str(), query.cameraModel.c_str(), 0)};
    if (!cameras.items || !cameras.items[0])
        return names;
    CLfList<lfLens> lenses{lf_db_find_lenses_hd(database, cameras.items[0], nullptr,
                                                query.lens.empty() ? nullptr : query.lens.c_str(), 0)};
    for (int i = 0; lenses.items && lenses.items[i]; ++i)
        names << QString::fromUtf8(lf_mlstr_get(lenses.items[i]->Model));
    return names;
}

QStringList candidates(const CLensQuery& query)
{
    QStringList names;
    for (const std::string& name : CLensDatabase::instance().candidateLenses(query.cameraMaker, query.cameraModel, query.lens))
        names << QString::fromStdString(name);
    return names;
}

// The database's camera names as cameras write them into EXIF: the maker in capitals or as the
// database has it, the model with and without the maker's first word, in capitals.
QList<QPair<QString, QString>> exifStyleCameras(const QString& maker, const QString& model)
{
    const QString makerWord = maker.section(QLatin1Char(' '), 0, 0);
    QString bare = model;
    if (bare.startsWith(makerWord + QLatin1Char(' '), Qt::CaseInsensitive))
        bare = bare.mid(makerWord.size() + 1);
    const QString withMaker = makerWord + QLatin1Char(' ') + bare;
    return {{maker.toUpper(), model.toUpper()}, {maker, bare}, {maker.toUpper(), withMaker.toUpper()}};
}

// The database's lens names as EXIF gives them: without the maker, the mount's letters joined to
// the focal lengths ("EF24-105mm"), the aperture written "F4L" for "f/4L", only focal length and
// aperture.
QStringList exifStyleLenses(const QString& maker, const QString& model)
{
    QString bare = model;
    if (bare.startsWith(maker + QLatin1Char(' '), Qt::CaseInsensitive))
        bare = bare.mid(maker.size() + 1);
    static const QRegularExpression mountBeforeFocal(QStringLiteral("^([A-Za-z][A-Za-z-]*) (\\d)"));
    static const QRegularExpression slashAperture(QStringLiteral("\\bf/(\\d)"));
    static const QRegularExpression focalAndAperture(QStringLiteral("[\\d.]+(-[\\d.]+)?mm\\s*f/[\\d.]+(-[\\d.]+)?"));
    QString joined = bare;
    joined.replace(mountBeforeFocal, QStringLiteral("\\1\\2"));
    QString capital = bare;
    capital.replace(slashAperture, QStringLiteral("F\\1"));
    // The forms furthest from the database's first: a camera's lookups keep the lenses that
    // earlier ones read, which would answer a later form however the lookup reads.
    QStringList names;
    const QRegularExpressionMatch core = focalAndAperture.match(bare);
    if (core.hasMatch())
        names << core.captured(0);
    names << joined << capital << bare.toUpper() << bare;
    names.removeDuplicates();
    return names;
}

} // namespace

void CLensCalibrationTest::initTestCase()
{
    // Before the first lookup: the database's files are listed once per process. lensfun's own
    // folder is in the user's data folder (the test's private one).
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/lensfun";
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QovTest::writeFile(folder + "/tintcam.xml", kUserDatabase));
}

void CLensCalibrationTest::answersAsTheWholeDatabase()
{
    // A lookup reads only the entries a camera and lens can match: over a sample of the database's
    // cameras, each with no lens name and with the names of lenses it takes and of others, it finds
    // the module and the candidate lenses that lensfun finds over the whole database.
    const CWholeDatabase whole;
    QVERIFY(whole.cameraCount > 100 && whole.lensCount > 100);
    QStringList differences;
    int modules = 0;
    for (int c = 0; c < whole.cameraCount; c += 23) {
        const lfCamera* camera = whole.cameras[c];
        const std::string maker = lf_mlstr_get(camera->Maker);
        const std::string model = lf_mlstr_get(camera->Model);
        std::vector<std::string> names{""};
        // Lenses of the camera's own mount first, then any.
        for (int l = 0; l < whole.lensCount && names.size() < 4; ++l) {
            for (int m = 0; whole.lenses[l]->Mounts && whole.lenses[l]->Mounts[m]; ++m) {
                if (camera->Mount && std::strcmp(whole.lenses[l]->Mounts[m], camera->Mount) == 0) {
                    names.push_back(lf_mlstr_get(whole.lenses[l]->Model));
                    break;
                }
            }
        }
        names.push_back(lf_mlstr_get(whole.lenses[(c * 7) % whole.lensCount]->Model));
        for (const std::string& lens : names) {
            const CLensQuery query{maker, model, lens, 0.f, 0.f, 1000.f};
            const QString expected = wholeDatabaseAnswer(whole.database, query);
            const QString found = answer(query);
            modules += expected != QLatin1String("-");
            if (found != expected)
                differences << QStringLiteral("%1 %2 / %3: %4, whole database %5")
                                   .arg(QString::fromStdString(maker), QString::fromStdString(model),
                                        QString::fromStdString(lens), found, expected);
            if (candidates(query) != wholeDatabaseCandidates(whole.database, query))
                differences << QStringLiteral("%1 %2 / %3: other candidate lenses")
                                   .arg(QString::fromStdString(maker), QString::fromStdString(model),
                                        QString::fromStdString(lens));
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // The sample is worth something: most of its lookups find a module.
    QVERIFY2(modules > 50, qPrintable(QString::number(modules)));
}

void CLensCalibrationTest::answersAsTheWholeDatabaseToExifStyleNames()
{
    // The names a lookup gets come from a photo's EXIF, not from the database: makers in
    // capitals, models with or without the maker, lenses without the maker, with the mount joined
    // to the focal lengths or the aperture as "F4". Over a sample of the database's cameras and
    // lenses, each such lookup finds what lensfun finds over its whole database.
    const CWholeDatabase whole;
    QVERIFY(whole.cameraCount > 100 && whole.lensCount > 100);
    QStringList differences;
    int lookups = 0;
    int modules = 0;
    for (int c = 0; c < whole.cameraCount; c += 29) {
        const lfCamera* camera = whole.cameras[c];
        std::vector<const lfLens*> sample;
        for (int l = 0; l < whole.lensCount && sample.size() < 3; ++l) {
            for (int m = 0; whole.lenses[l]->Mounts && whole.lenses[l]->Mounts[m]; ++m) {
                if (camera->Mount && std::strcmp(whole.lenses[l]->Mounts[m], camera->Mount) == 0) {
                    sample.push_back(whole.lenses[l]);
                    break;
                }
            }
        }
        for (const auto& [maker, model] : exifStyleCameras(QString::fromUtf8(lf_mlstr_get(camera->Maker)),
                                                           QString::fromUtf8(lf_mlstr_get(camera->Model)))) {
            // No lookup without a lens name: it reads every lens of the camera's mounts, which
            // would answer the lookups after it however they read.
            QStringList lensNames;
            for (const lfLens* lens : sample)
                lensNames << exifStyleLenses(QString::fromUtf8(lf_mlstr_get(lens->Maker)),
                                             QString::fromUtf8(lf_mlstr_get(lens->Model)));
            for (const QString& lens : lensNames) {
                const CLensQuery query{maker.toStdString(), model.toStdString(), lens.toStdString(), 0.f, 0.f, 1000.f};
                const QString expected = wholeDatabaseAnswer(whole.database, query);
                ++lookups;
                modules += expected != QLatin1String("-");
                const QString found = answer(query);
                if (found != expected)
                    differences << QStringLiteral("%1 / %2 / %3: %4, whole database %5").arg(maker, model, lens, found, expected);
                else if (candidates(query) != wholeDatabaseCandidates(whole.database, query))
                    differences << QStringLiteral("%1 / %2 / %3: other candidate lenses").arg(maker, model, lens);
            }
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 of %2 lookups differ:\n").arg(differences.size()).arg(lookups)
                                               + differences.mid(0, 30).join(QLatin1Char('\n'))));
    // The sample is worth something: many of its lookups find a module.
    QVERIFY2(modules > 100, qPrintable(QStringLiteral("%1 modules in %2 lookups").arg(modules).arg(lookups)));
}

void CLensCalibrationTest::databaseFoldersAreLensfuns_data()
{
    QTest::addColumn<QString>("userUpdates");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("systemUpdates");
    const QString updates = QStringLiteral("/home/u/.local/share/lensfun/updates/");
    QTest::newRow("database version 1") << updates + "version_1"
                                        << "/usr/share/lensfun/version_1"
                                        << "/var/lib/lensfun-updates/version_1";
    QTest::newRow("a lensfun of database version 2") << updates + "version_2"
                                                     << "/usr/share/lensfun/version_2"
                                                     << "/var/lib/lensfun-updates/version_2";
    QTest::newRow("the folder named with a slash") << updates + "version_2/"
                                                   << "/usr/share/lensfun/version_2"
                                                   << "/var/lib/lensfun-updates/version_2";
}

void CLensCalibrationTest::databaseFoldersAreLensfuns()
{
    // The databases' folders are named after the database version lensfun names its user updates
    // folder after, below the folders lensfun was built with.
    QFETCH(QString, userUpdates);
    QFETCH(QString, system);
    QFETCH(QString, systemUpdates);
    const Internal::CLensDatabaseFolders folders = Internal::lensfunFolders(
        "/usr/share/lensfun", "/var/lib/lensfun-updates", "/home/u/.local/share/lensfun", userUpdates.toStdString());
    QCOMPARE(QString::fromStdString(folders.system), system);
    QCOMPARE(QString::fromStdString(folders.systemUpdates), systemUpdates);
    QCOMPARE(QString::fromStdString(folders.userUpdates), userUpdates);
    QCOMPARE(folders.home, std::string("/home/u/.local/share/lensfun"));
    // This machine's lensfun names a version whose system folder is there.
    lfDatabase* database = lf_db_new();
    QVERIFY(database && database->UserUpdatesDir);
    const std::string own = Internal::lensfunFolders("/usr/share/lensfun", "", "", database->UserUpdatesDir).system;
    lf_db_destroy(database);
    QVERIFY2(QDir(QString::fromStdString(own)).entryList({QStringLiteral("*.xml")}).size() > 10, own.c_str());
}

void CLensCalibrationTest::userFolderIsRead()
{
    // The user's own database folder is read beside the system's, as lensfun reads it.
    const auto module = CLensDatabase::instance().find({"Tintcam", "TC-1", "Tintlux 28mm f/2.8", 28.f, 2.8f, 1000.f});
    QVERIFY(module.has_value());
    QCOMPARE(module->lensModel, std::string("Tintlux 28mm f/2.8"));
    QCOMPARE(module->distortionModel, EDistortionModel::Poly3);
    QCOMPARE(module->distortion[0], -0.0125f);
    QCOMPARE(module->cropFactor, 1.5f);
    // Without a lens name the body's only lens is its module.
    QVERIFY(CLensDatabase::instance().find({"Tintcam", "TC-1", "", 0.f, 0.f, 1000.f}).has_value());
}

void CLensCalibrationTest::interchangeableLensFromExif()
{
    // The DNG's camera and lens EXIF find a module whose distortion depends on the focal length.
    CMetadata metadata;
    QVERIFY(loadInfo(CodecTest::photo("canon_eos_6d_linear.dng"), {}, metadata).ok());
    const CLensDatabase& database = CLensDatabase::instance();
    QVERIFY(database.isLoaded());
    CLensQuery query{metadata.make, metadata.model, metadata.lens, 24.f, 4.f, 10.f};
    const auto wide = database.find(query);
    QVERIFY(wide.has_value());
    QVERIFY2(wide->lensModel.find("24-105") != std::string::npos, wide->lensModel.c_str());
    QVERIFY(std::abs(wide->cropFactor - 1.f) < 0.05f);
    QVERIFY(wide->distortionModel != EDistortionModel::None);
    query.focalMm = 105.f;
    const auto tele = database.find(query);
    QVERIFY(tele.has_value());
    QCOMPARE(tele->moduleId, wide->moduleId);
    QVERIFY(tele->distortion != wide->distortion);
    uint32_t number = 0;
    uint32_t revision = 0;
    std::string text;
    QVERIFY(parseModuleId(wide->moduleId, number, text, revision));
    QCOMPARE(text, std::string("lf"));
    QCOMPARE(revision, 1u);
    const auto candidates = database.candidateLenses(metadata.make, metadata.model, metadata.lens);
    QVERIFY(!candidates.empty());
    QCOMPARE(candidates.front(), wide->lensModel);
}

void CLensCalibrationTest::compactWithFixedLens()
{
    // A compact's EXIF has no lens name; its single fixed lens is found from the camera alone.
    CMetadata metadata;
    QVERIFY(loadInfo(CodecTest::photo("canon_powershot_a85_orient8.jpg"), {}, metadata).ok());
    const auto module =
        CLensDatabase::instance().find({metadata.make, metadata.model, metadata.lens, 0.f, 0.f, 1000.f});
    QVERIFY(module.has_value());
    QVERIFY(module->cropFactor > 5.f);
    QVERIFY(module->focalMm > 0.f);
}

void CLensCalibrationTest::unknownCameraOrLens_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("lens");
    QTest::newRow("unknown camera") << "Qovcam"
                                    << "QX-1"
                                    << "Qov 35mm f/2";
    QTest::newRow("no camera") << ""
                               << ""
                               << "EF24-105mm f/4L IS USM";
    QTest::newRow("interchangeable body without lens name") << "Canon"
                                                            << "Canon EOS 6D"
                                                            << "";
}

void CLensCalibrationTest::unknownCameraOrLens()
{
    // Without a known camera, or without a lens name for a body that takes many lenses, there is no module.
    QFETCH(QString, maker);
    QFETCH(QString, model);
    QFETCH(QString, lens);
    QVERIFY(!CLensDatabase::instance().find(
        {maker.toStdString(), model.toStdString(), lens.toStdString(), 35.f, 4.f, 10.f}));
}

void CLensCalibrationTest::moduleIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("revision");
    QTest::newRow("ours") << "L2748139201lf_001" << true << 2748139201u << "lf" << 1u;
    QTest::newRow("other source") << "C33759b_023" << true << 33759u << "b" << 23u;
    QTest::newRow("no number") << "Llf_001" << false << 0u << "" << 0u;
    QTest::newRow("no text") << "L12_001" << false << 0u << "" << 0u;
    QTest::newRow("no revision") << "L12lf_" << false << 0u << "" << 0u;
    QTest::newRow("revision zero") << "L12lf_000" << false << 0u << "" << 0u;
    QTest::newRow("trailing text") << "L12lf_001.caf" << false << 0u << "" << 0u;
    QTest::newRow("number overflow") << "L99999999999lf_001" << false << 0u << "" << 0u;
    QTest::newRow("path") << "../L12lf_001" << false << 0u << "" << 0u;
    QTest::newRow("lower-case prefix") << "l12lf_001" << false << 0u << "" << 0u;
}

void CLensCalibrationTest::moduleIds()
{
    // Ids split into number, text and revision and rebuild to themselves; paths, suffixes and overflow are refused.
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QFETCH(uint, number);
    QFETCH(QString, text);
    QFETCH(uint, revision);
    uint32_t parsedNumber = 0;
    uint32_t parsedRevision = 0;
    std::string parsedText;
    QCOMPARE(parseModuleId(id.toStdString(), parsedNumber, parsedText, parsedRevision), valid);
    if (!valid) {
        return;
    }
    QCOMPARE(parsedNumber, number);
    QCOMPARE(QString::fromStdString(parsedText), text);
    QCOMPARE(parsedRevision, revision);
    std::string rebuilt;
    QVERIFY(makeModuleId(parsedNumber, parsedText, parsedRevision, rebuilt));
    QCOMPARE(QString::fromStdString(rebuilt).mid(1), id.mid(1));
}

QOV_TEST_GUILESS_MAIN(CLensCalibrationTest)
#include "tst_lensCalibration.moc"
