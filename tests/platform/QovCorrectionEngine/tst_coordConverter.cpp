/*
 * Checks that a target's coordinate converter maps points correctly between the input picture, the
 * output and the local-correction space, through crop, turn and frame settings. Each test builds
 * an Agent on a flat buffer, adds a target and asks that target for a converter, passing it the
 * target's own output parameters. No test here renders pixels, so the buffer matters for its size
 * and not for its content.
 */
#include "engineTestUtil.h"

#include <QtTest>

using namespace EngineTest;

class CCoordConverterTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
    void knownPoints();
    void refusals();
};

void CCoordConverterTest::roundTrips_data()
{
    QTest::addColumn<Qov::Dictionary>("params");
    QTest::newRow("default") << Qov::Dictionary();
    QTest::newRow("mirrored quarter turn")
        << Qov::Dictionary::FromEntries({{"OutputOrientation", Qov::Value("90CWAndHorizontalFlip")}});
    // Several geometry steps at once, so the way back has to undo them in reverse order. CropRect
    // is left, top, width and height as fractions: on 400 x 300, these numbers taken alone mean a
    // 200 x 210 crop at (80, 30).
    QTest::newRow("crop, straighten, turn, frame, print")
        << Qov::Dictionary::FromEntries({{"CropActive", Qov::Value(true)},
                                         {"CropRect", Qov::Value(numbers({0.2, 0.1, 0.5, 0.7}))},
                                         {"KeystoningHorizon", Qov::Value(-6.0)},
                                         {"OutputOrientation", Qov::Value("270CW")},
                                         {"FrameID", Qov::Value("Classic")},
                                         {"FramingOutside", Qov::Value(true)},
                                         {"OutputSize", Qov::Value(500.0)},
                                         {"OutputSizeUnit", Qov::Value("px")}});
}

// Points taken from each space to the others and back land where they started.
void CCoordConverterTest::roundTrips()
{
    QFETCH(Qov::Dictionary, params);
    const Qov::Codecs::CImageBuffer buffer = makeBuffer(400, 300,
                                                        [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 1; });
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(buffer, {}));
    Qov::Target* target = agent.AddTarget(2, params);
    const std::unique_ptr<Qov::ICoordConverter> converter =
        target->GetCoordConverterFromOutputParams(target->GetOutputParams(0));
    QVERIFY(converter);
    const char* spaces[3] = {Qov::kInputImage, Qov::kOutputImage, Qov::kLocalCorrections};
    // The same numbers are used in each space. (0.3, 0.9) is an ordinary point for local
    // corrections, which run from 0 to 1, while (123.25, 77.5) lies far outside them. It still has
    // to come back, so Project must not clamp.
    const double points[3][2] = {{10, 20}, {123.25, 77.5}, {0.3, 0.9}};
    // 3 x 3 x 3 = 27 round trips for each data row, including those from a space to itself.
    for (const char* from : spaces)
        for (const char* to : spaces)
            for (const auto& point : points) {
                double x = 0, y = 0, backX = 0, backY = 0;
                QVERIFY(converter->Project(from, point[0], point[1], to, x, y));
                QVERIFY(converter->Project(to, x, y, from, backX, backY));
                QVERIFY2(std::abs(backX - point[0]) < 1e-6 && std::abs(backY - point[1]) < 1e-6,
                         qPrintable(QString("%1 -> %2").arg(from, to)));
            }
}

// Corners and centres land where the geometry puts them.
void CCoordConverterTest::knownPoints()
{
    const Qov::Codecs::CImageBuffer buffer = makeBuffer(400, 300,
                                                        [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 1; });
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(buffer, {}));
    Qov::Target* target =
        agent.AddTarget(2, Qov::Dictionary::FromEntries({{"OutputOrientation", Qov::Value("90CW")},
                                                         {"CropActive", Qov::Value(true)},
                                                         {"CropRect", Qov::Value(numbers({0.5, 0.0, 0.5, 1.0}))}}));
    const auto converter = target->GetCoordConverterFromOutputParams(target->GetOutputParams(0));
    QVERIFY(converter);
    double x = 0, y = 0;
    // The crop keeps the right half (200 x 300); turned clockwise, its top-left corner
    // (200, 0) becomes the output's top-right corner (300, 0).
    QVERIFY(converter->Project(Qov::kInputImage, 200, 0, Qov::kOutputImage, x, y));
    QCOMPARE(x, 300.0);
    QCOMPARE(y, 0.0);
    // The output is 300 x 200, so this is its centre. Turned back, it is (100, 150) in the crop
    // and (300, 150) in the input; 300 / 400 = 0.75 and 150 / 300 = 0.5. Local corrections are
    // therefore fractions of the whole input, not of the crop.
    QVERIFY(converter->Project(Qov::kOutputImage, 150, 100, Qov::kLocalCorrections, x, y));
    QCOMPARE(x, 0.75);
    QCOMPARE(y, 0.5);
    // Refine pulls a point into the range of its space: 1.4 becomes 1 and -0.2 becomes 0.
    QVERIFY(converter->Refine(Qov::kLocalCorrections, 1.4, -0.2, x, y));
    QCOMPARE(x, 1.0);
    QCOMPARE(y, 0.0);
}

// Unknown spaces and dictionaries without geometry are refused.
void CCoordConverterTest::refusals()
{
    const Qov::Codecs::CImageBuffer buffer = makeBuffer(40, 30,
                                                        [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 1; });
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(buffer, {}));
    Qov::Target* target = agent.AddTarget(2, {});
    // A refused dictionary gives a null converter, so callers have to test the pointer before
    // using it.
    QVERIFY(!target->GetCoordConverterFromOutputParams(Qov::Dictionary()));
    const auto converter = target->GetCoordConverterFromOutputParams(target->GetOutputParams(0));
    double x = 0, y = 0;
    QVERIFY(!converter->Project("Elsewhere", 1, 1, Qov::kOutputImage, x, y));
    // A null name is refused like an unknown one, and a bad name at either end of the projection
    // is enough.
    QVERIFY(!converter->Project(Qov::kInputImage, 1, 1, nullptr, x, y));
    QVERIFY(!converter->Refine("Elsewhere", 1, 1, x, y));
}

QOV_TEST_GUILESS_MAIN(CCoordConverterTest)
#include "tst_coordConverter.moc"
