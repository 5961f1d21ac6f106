// Calibration modules from the lensfun database: lookups by the EXIF camera and lens of real photos,
// interpolation by focal length, and the module id format.

#include "codecTestUtil.h"

#include <QovCodecs/lensCalibration.h>

using namespace Qov::Codecs;

class CLensCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void interchangeableLensFromExif();
    void compactWithFixedLens();
    void unknownCameraOrLens_data();
    void unknownCameraOrLens();
    void moduleIds_data();
    void moduleIds();
};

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
