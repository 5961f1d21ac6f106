// The camera's film simulation: the table of engine values, what the maker-note
// tags of a real camera JPEG give (fixtures written into copies of it), damaged
// files, the dictionary and open-preset merges with the setting on and off, and
// the image-loading task's dictionary.

#include <cameraFilmFixture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CELoader.h>
#include <correctionEngine/cameraFilmSimulation.h>
#include <keys/settingsKeys.h>
#include <processEngine/QovImageLoaderTask.h>
#include <utilsDll/settings/settings.h>

#include <Qov/Dictionary.h>
#include <Qov/CameraRendering.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

using Parameters = QSharedPointer<QHash<QString, QString>>;

// A loader that only needs to be built: its constructor reads the file's film.
class CLoader : public CQovImageLoaderTask
{
public:
    using CQovImageLoaderTask::CQovImageLoaderTask;
    // The tests build this task and read parameters() but never start it, so neither the type nor
    // the empty sendResult() affects a result.
    int type() const override { return HiResImageLoaderTaskType; }
    void sendResult(const PixelDataPtr&, uint32_t, uint32_t) override {}
};

// The one real photo behind the fixtures. It is also used unchanged, where it stands for a camera
// file that names no film.
QString cameraJpeg()
{
    return QovTest::testDataDir() + QStringLiteral("/photos/fujifilm_finepix_f40fd.jpg");
}

// The value outlives the test that sets it, so init() turns it back on before each test function
// and each data row.
void setFilmSetting(bool on)
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(CommonSettingsKeys::kAutoApplyFilmSimulation), on);
}

// Writes the two maker-note tags (absent when negative) into a copy of the camera JPEG.
QString writeFixture(const QString& folder, const QString& name, int colorMode, int filmMode)
{
    return QovTest::writeCameraFilmFixture(cameraJpeg(), folder, name, colorMode, filmMode);
}

// parameters({}) gives a pointer to an empty hash, which is not the same as the null Parameters().
// The open merge treats the two differently and openMerges() checks for that.
Parameters parameters(std::initializer_list<std::pair<QString, QString>> values)
{
    auto map = Parameters::create();
    for (const auto& [key, value] : values)
        map->insert(key, value);
    return map;
}

// A missing key gives a null QString, which compares equal to an empty one, so this helper cannot
// tell an absent key from an empty text. Tests that need the difference ask IsValid() themselves.
QString valueOf(const Qov::Dictionary& dictionary, const char* key)
{
    const Qov::Value value = dictionary.GetValueForKey(key);
    return value.IsValid() ? QString::fromStdString(value.AsString()) : QString();
}

} // namespace

// Needed for Parameters as a data column. The macro specialises a Qt template, so it stands
// outside the anonymous namespace, and the alias keeps the comma of the hash type out of the
// macro's argument.
Q_DECLARE_METATYPE(Parameters)

class TestFilmSimulation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { setFilmSetting(true); }

    // Qt Test pairs a test with its rows by name: renderingTable_data() runs before
    // renderingTable(). Renaming one without the other leaves the test without its rows.
    void renderingTable_data();
    void renderingTable();
    void valuesOutsideTheTableGiveNoFilm();

    void cameraJpegFilms_data();
    void cameraJpegFilms();
    void damagedFilesGiveNoFilm_data();
    void damagedFilesGiveNoFilm();

    void dictionaryFollowsTheSetting();

    void openMerges_data();
    void openMerges();

    void loaderTaskDictionaryCarriesTheFilm();

private:
    // Shared by all tests and removed with its files when the test object goes, so each fixture
    // kept for later needs a name of its own.
    QTemporaryDir m_dir;
};

void TestFilmSimulation::initTestCase()
{
    // When a check fails here Qt Test runs none of the test functions, so a missing photo shows up
    // once instead of as a wrong film in every row.
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(cameraJpeg()));
}

// The rows run from 1851 to 1869 without a gap: ten colour films, eight black and white ones from
// 1861 to 1868, then sepia, which counts as colour.
void TestFilmSimulation::renderingTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("film");
    QTest::addColumn<QString>("presetType");
    const char* const color = "ColorPreset";
    const char* const bw = "BWPreset";
    QTest::newRow("1851") << 1851 << "FujiClassicChrome" << color;
    QTest::newRow("1852") << 1852 << "FujiClassicChromePlus" << color;
    QTest::newRow("1853") << 1853 << "FujiProNegativeHigh" << color;
    QTest::newRow("1854") << 1854 << "FujiProNegativeStd" << color;
    QTest::newRow("1855") << 1855 << "FujiClassicNeg" << color;
    QTest::newRow("1856") << 1856 << "FujiEterna" << color;
    QTest::newRow("1857") << 1857 << "FujiAstiaSoft" << color;
    QTest::newRow("1858") << 1858 << "FujiProvia" << color;
    QTest::newRow("1859") << 1859 << "FujiVelviaVivid" << color;
    QTest::newRow("1860") << 1860 << "FujiEternaBleachBypass" << color;
    QTest::newRow("1861") << 1861 << "DigitalFujiAcros" << bw;
    QTest::newRow("1862") << 1862 << "DigitalFujiAcrosGreenFilter" << bw;
    QTest::newRow("1863") << 1863 << "DigitalFujiAcrosRedFilter" << bw;
    QTest::newRow("1864") << 1864 << "DigitalFujiAcrosYellowFilter" << bw;
    QTest::newRow("1865") << 1865 << "DigitalFujiMonochrome" << bw;
    QTest::newRow("1866") << 1866 << "DigitalFujiMonochromeGreenFilter" << bw;
    QTest::newRow("1867") << 1867 << "DigitalFujiMonochromeRedFilter" << bw;
    QTest::newRow("1868") << 1868 << "DigitalFujiMonochromeYellowFilter" << bw;
    QTest::newRow("1869 sepia is colour") << 1869 << "DigitalFujiSepia" << color;
}

void TestFilmSimulation::renderingTable()
{
    QFETCH(int, value);
    QFETCH(QString, film);
    QFETCH(QString, presetType);
    QCOMPARE(fujiFilmIdForRendering(value), film);
    // The framework's enumeration has the same values.
    QCOMPARE(int(Qov::ColorRenderingType(value)), value);

    // The dictionary starts with a type that is neither expected value, so the comparison below
    // proves that the call overwrites PresetType. The call writes only with the setting on, which
    // init() has seen to.
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("PresetType", Qov::Value("Other"));
    applyFujiRenderingToDictionary(film, dictionary);
    QCOMPARE(valueOf(dictionary, "PresetType"), presetType);
    QCOMPARE(valueOf(dictionary, "ColorRenderingType"), film);
    // The set of colour films has to agree with the written type in both directions: 1858 must be
    // in it, 1861 must not.
    QCOMPARE(fujiColorFilmIds.contains(film), presetType == QLatin1String("ColorPreset"));
}

void TestFilmSimulation::valuesOutsideTheTableGiveNoFilm()
{
    // 1850 and 1870 lie directly beside the ends of the table; -1851 would be taken for a film if
    // the sign were dropped.
    for (int value : {0, 1850, 1870, -1851})
        QCOMPARE(fujiFilmIdForRendering(value), QString());
    // Ten films from 1851 to 1860 and sepia at 1869 make eleven.
    QCOMPARE(fujiColorFilmIds.size(), 11);
    // Film ids are matched with their case, so an id in lower case is unknown.
    QVERIFY(!fujiColorFilmIds.contains(QStringLiteral("fujiprovia")));
}

// The same number means different films in the two columns: 0x501 is FujiProNegativeHigh as a film
// mode and DigitalFujiAcrosRedFilter as a colour mode. Keep the column order in mind when adding
// rows.
void TestFilmSimulation::cameraJpegFilms_data()
{
    QTest::addColumn<int>("colorMode"); // -1: no tag
    QTest::addColumn<int>("filmMode");
    QTest::addColumn<QString>("film");
    // The camera's own notes: a colour mode of 0 and no film mode.
    QTest::newRow("as the camera wrote it") << 0 << -1 << "";
    QTest::newRow("no maker tags") << -1 << -1 << "";
    // A film mode of 0 is a film of its own, unlike an absent one: colour mode 0 with film mode -1
    // gives no film in the first row, and with film mode 0 it gives FujiProvia.
    QTest::newRow("standard") << 0 << 0x000 << "FujiProvia";
    QTest::newRow("classic chrome") << 0 << 0x600 << "FujiClassicChrome";
    QTest::newRow("pro neg hi") << 0 << 0x501 << "FujiProNegativeHigh";
    QTest::newRow("pro neg std") << 0 << 0x500 << "FujiProNegativeStd";
    QTest::newRow("velvia") << 0 << 0x200 << "FujiVelviaVivid";
    QTest::newRow("astia") << 0 << 0x120 << "FujiAstiaSoft";
    QTest::newRow("eterna") << 0 << 0x700 << "FujiEterna";
    QTest::newRow("classic neg") << 0 << 0x800 << "FujiClassicNeg";
    QTest::newRow("bleach bypass") << 0 << 0x900 << "FujiEternaBleachBypass";
    // This colour mode names no film itself and leaves the choice to the film mode.
    QTest::newRow("colour tag says film simulation") << 0x8000 << 0x700 << "FujiEterna";
    // Film mode 0x000 alone would give FujiProvia, so the row shows that a black and white film in
    // the colour mode is taken first.
    QTest::newRow("acros wins over film mode") << 0x500 << 0x000 << "DigitalFujiAcros";
    QTest::newRow("acros red") << 0x501 << -1 << "DigitalFujiAcrosRedFilter";
    QTest::newRow("acros yellow") << 0x502 << -1 << "DigitalFujiAcrosYellowFilter";
    QTest::newRow("acros green") << 0x503 << -1 << "DigitalFujiAcrosGreenFilter";
    QTest::newRow("monochrome") << 0x300 << -1 << "DigitalFujiMonochrome";
    QTest::newRow("monochrome green") << 0x303 << -1 << "DigitalFujiMonochromeGreenFilter";
    QTest::newRow("sepia") << 0x310 << -1 << "DigitalFujiSepia";
    // 0x300 is a known value only as a colour mode, where it means DigitalFujiMonochrome; as a
    // film mode it gives an empty id.
    QTest::newRow("a mode no film stands for") << 0 << 0x300 << "";
}

void TestFilmSimulation::cameraJpegFilms()
{
    QFETCH(int, colorMode);
    QFETCH(int, filmMode);
    QFETCH(QString, film);
    // The row name becomes the file name with its spaces replaced, so each row gets a file of its
    // own as long as the row names differ.
    const QString path = writeFixture(m_dir.path(), QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'),
                                      colorMode, filmMode);
    // An empty path means the fixture was not written; without this check the rows that expect no
    // film could pass on a missing file.
    QVERIFY(!path.isEmpty());
    QCOMPARE(fujiRenderingPresetIdForImage(path), film);

    // The full metadata read agrees with the light one.
    Qov::ImageStatus status;
    const auto metadata = Qov::Metadata::LoadMetadata(path.toStdString(), status);
    QVERIFY(metadata);
    const auto rendering = Qov::Metadata::GetNativeCameraRendering(*metadata);
    // A file without a rendering gives a null QString here, which equals the empty text in the
    // row.
    QCOMPARE(rendering ? fujiFilmIdForRendering(int(*rendering)) : QString(), film);
}

void TestFilmSimulation::damagedFilesGiveNoFilm_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray jpeg = QovTest::readFile(cameraJpeg());
    // The cut and the scrambling below index up to byte 19999, so a photo that was not read, or is
    // too short, has to stop here.
    QVERIFY(jpeg.size() > 100000);
    QByteArray scrambled = jpeg;
    // Overwrite the whole EXIF segment (and so the maker note) with noise.
    for (int at = 20; at < 20000; at += 7)
        scrambled[at] = char(at * 31);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an image") << QByteArray("just some text, no picture");
    // The first 3000 bytes keep a valid start, so the reader begins on the EXIF data and runs out
    // of bytes inside it.
    QTest::newRow("cut inside the EXIF") << jpeg.left(3000);
    // The bytes at 20, 27, 34 and so on were replaced by their position times 31, cut to one byte:
    // 20 gives 620, stored as 108. The first 20 bytes keep the JPEG start, so the reader gets as
    // far as the damaged part.
    QTest::newRow("scrambled EXIF") << scrambled;
    // A JPEG start, an APP1 marker and a segment length of 0xffff: 65535 bytes are announced and
    // none follow.
    QTest::newRow("JPEG start only") << QByteArray("\xff\xd8\xff\xe1\xff\xff", 6);
}

void TestFilmSimulation::damagedFilesGiveNoFilm()
{
    QFETCH(QByteArray, content);
    // Each row overwrites the same file, which is fine because it is read again straight after
    // writing.
    const QString path = m_dir.path() + QStringLiteral("/damaged.jpg");
    QVERIFY(QovTest::writeFile(path, content));
    QCOMPARE(fujiRenderingPresetIdForImage(path), QString());
    // A file that does not exist gives the same empty id as a damaged one.
    QCOMPARE(fujiRenderingPresetIdForImage(m_dir.path() + QStringLiteral("/missing.jpg")), QString());
}

// The three steps share one dictionary and build on each other: the first two must leave
// KodakPortra400 in place, the first because the setting is off and the second because the film is
// empty. Only then does the last step show a real change.
void TestFilmSimulation::dictionaryFollowsTheSetting()
{
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("ColorRenderingType", Qov::Value("KodakPortra400"));
    dictionary.SetValueForKey("PresetType", Qov::Value("ColorPreset"));

    setFilmSetting(false);
    applyFujiRenderingToDictionary(QStringLiteral("DigitalFujiAcros"), dictionary);
    QCOMPARE(valueOf(dictionary, "ColorRenderingType"), QStringLiteral("KodakPortra400"));
    QCOMPARE(valueOf(dictionary, "PresetType"), QStringLiteral("ColorPreset"));

    setFilmSetting(true);
    applyFujiRenderingToDictionary(QString(), dictionary);
    QCOMPARE(valueOf(dictionary, "ColorRenderingType"), QStringLiteral("KodakPortra400"));

    applyFujiRenderingToDictionary(QStringLiteral("DigitalFujiAcros"), dictionary);
    QCOMPARE(valueOf(dictionary, "ColorRenderingType"), QStringLiteral("DigitalFujiAcros"));
    QCOMPARE(valueOf(dictionary, "PresetType"), QStringLiteral("BWPreset"));
}

void TestFilmSimulation::openMerges_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("film");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<Parameters>("params");
    // True only where the film took the place of the preset id. Parameters that were dropped or
    // changed do not count, so several rows change something and still expect false.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("presetIdAfter");
    QTest::addColumn<Parameters>("paramsAfter"); // null: dropped

    const QString chrome = QStringLiteral("FujiClassicChrome");
    const QString acros = QStringLiteral("DigitalFujiAcros");
    // A function and not one shared value: the merge writes into the hash behind the pointer, so
    // if the input and the expected column shared a hash, the comparison would always hold.
    const auto bwPreset = [] {
        return parameters({{"ColorRenderingType", "KodakTriX400"}, {"PresetType", "BWPreset"}});
    };
    const auto colourPreset = [] {
        return parameters({{"ColorRenderingType", "KodakPortra400"}, {"PresetType", "ColorPreset"}});
    };

    // A named preset: the camera's film replaces it; its parameters go either way.
    QTest::newRow("named preset, film") << true << chrome << "Vintage" << colourPreset() << true << chrome
                                        << Parameters();
    // The parameters of a named preset are dropped even without a film to replace it, while the id
    // stays and the result is false.
    QTest::newRow("named preset, no film") << true << ""
                                           << "Vintage" << colourPreset() << false << "Vintage" << Parameters();
    // Nothing named and no parameters: the film becomes the preset.
    QTest::newRow("nothing, film") << true << chrome << "" << Parameters() << true << chrome << Parameters();
    // Parameters that exist but are empty count as none for the choice of branch, and the empty
    // hash is kept instead of becoming null.
    QTest::newRow("empty parameters, film") << true << acros << "" << parameters({}) << true << acros << parameters({});
    // An empty film sets an empty preset id, and that is no replacement.
    QTest::newRow("nothing, no film") << true << ""
                                      << "" << Parameters() << false << "" << Parameters();
    // Parameters only: the film goes into them; a colour film turns a B&W preset to colour.
    QTest::newRow("b&w parameters, colour film")
        << true << chrome << "" << bwPreset() << false << ""
        << parameters({{"ColorRenderingType", chrome}, {"PresetType", "ColorPreset"}});
    // The other direction does not change the type: a black and white film written into colour
    // parameters leaves ColorPreset as it was.
    QTest::newRow("colour parameters, b&w film")
        << true << acros << "" << colourPreset() << false << ""
        << parameters({{"ColorRenderingType", acros}, {"PresetType", "ColorPreset"}});
    // Without a PresetType in the parameters none is added, and unrelated keys such as Exposure
    // are kept.
    QTest::newRow("parameters without type, colour film")
        << true << chrome << "" << parameters({{"Exposure", "1"}}) << false << ""
        << parameters({{"Exposure", "1"}, {"ColorRenderingType", chrome}});
    QTest::newRow("parameters, no film") << true << ""
                                         << "" << bwPreset() << false << "" << bwPreset();
    // Setting off: nothing changes in any branch.
    QTest::newRow("off, named preset") << false << chrome << "Vintage" << colourPreset() << false << "Vintage"
                                       << colourPreset();
    QTest::newRow("off, nothing") << false << chrome << "" << Parameters() << false << "" << Parameters();
    QTest::newRow("off, parameters") << false << chrome << "" << bwPreset() << false << "" << bwPreset();
}

void TestFilmSimulation::openMerges()
{
    QFETCH(bool, setting);
    QFETCH(QString, film);
    QFETCH(QString, presetId);
    QFETCH(Parameters, params);
    QFETCH(bool, result);
    QFETCH(QString, presetIdAfter);
    QFETCH(Parameters, paramsAfter);
    // The merge reads the setting when it is called, so the setting has to be written first.
    // presetId and params are this row's local copies and are changed in place.
    setFilmSetting(setting);
    QCOMPARE(applyFujiRenderingOnOpen(film, presetId, params), result);
    QCOMPARE(presetId, presetIdAfter);
    // Compared before the contents, because a null pointer must not be dereferenced below and
    // because null and empty are different results.
    QCOMPARE(params.isNull(), paramsAfter.isNull());
    if (params)
        QCOMPARE(*params, *paramsAfter);
}

void TestFilmSimulation::loaderTaskDictionaryCarriesTheFilm()
{
    // Colour mode 0x502 without a film mode, which cameraJpegFilms() expects to be
    // DigitalFujiAcrosYellowFilter.
    const QString path = writeFixture(m_dir.path(), QStringLiteral("loader"), 0x502, -1);
    {
        CLoader task(path, CeUtils::LoadFull, false);
        QCOMPARE(valueOf(task.parameters(), "ColorRenderingType"), QStringLiteral("DigitalFujiAcrosYellowFilter"));
        QCOMPARE(valueOf(task.parameters(), "PresetType"), QStringLiteral("BWPreset"));
        // The film is added to the task's usual dictionary and does not replace it, so automatic
        // crop is still on.
        QVERIFY(task.parameters().GetValueForKey("CropAuto").AsBool());
    }
    {
        // The untouched photo names no film. The key has to be absent here, not merely empty, so
        // this asks IsValid() and not valueOf().
        CLoader task(cameraJpeg(), CeUtils::LoadFull, false);
        QVERIFY(!task.parameters().GetValueForKey("ColorRenderingType").IsValid());
    }
    // The constructor decides about the film, so the setting is changed before another task is
    // built from the same fixture.
    setFilmSetting(false);
    {
        CLoader task(path, CeUtils::LoadFull, false);
        QVERIFY(!task.parameters().GetValueForKey("ColorRenderingType").IsValid());
        QVERIFY(!task.parameters().GetValueForKey("PresetType").IsValid());
    }
}

QOV_TEST_MAIN(TestFilmSimulation)
#include "tst_filmSimulation.moc"
