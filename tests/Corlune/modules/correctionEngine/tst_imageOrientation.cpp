#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/ImageOrientation.h>
#include <keys/correctionEngineKeys.h>

#include <QPolygonF>

#include <cmath>

namespace {

// Metadata that reports a fixed engine orientation name, or none.
class CFakeOrientationMetadata final : public IOrientationMetadata
{
public:
    explicit CFakeOrientationMetadata(std::optional<std::string> name)
        : m_name(std::move(name))
    {
    }
    std::optional<std::string> outputOrientationName() const override { return m_name; }

private:
    std::optional<std::string> m_name;
};

bool fuzzyEqual(const QRectF& a, const QRectF& b)
{
    constexpr double kTolerance = 1e-9;
    return std::abs(a.x() - b.x()) < kTolerance && std::abs(a.y() - b.y()) < kTolerance
           && std::abs(a.width() - b.width()) < kTolerance && std::abs(a.height() - b.height()) < kTolerance;
}

// The rectangle `crop` of the unit square covers after `transform`, with the
// transformed unit square moved back into the unit square.
QRectF transformedCrop(const QTransform& transform, const QRectF& crop)
{
    const QRectF square = transform.mapRect(QRectF(0, 0, 1, 1));
    return transform.mapRect(crop).translated(-square.topLeft());
}

const char* kOutputOrientationKey = "OutputOrientation";

} // namespace

class CImageOrientationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // Numbers outside 1 to 8 become 1; inside they are kept.
    void construction()
    {
        QCOMPARE(ImageOrientation(0).value(), 1);
        QCOMPARE(ImageOrientation(9).value(), 1);
        QCOMPARE(ImageOrientation(-1).value(), 1);
        QCOMPARE(ImageOrientation().value(), 1);
        for (int value = 1; value <= 8; ++value)
            QCOMPARE(ImageOrientation(value).value(), value);
    }

    void transformed_data()
    {
        // The four changes from each of the eight orientations.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("counterClockwise");
        QTest::addColumn<int>("clockwise");
        QTest::addColumn<int>("flipHorizontal");
        QTest::addColumn<int>("flipVertical");
        QTest::newRow("1") << 1 << 8 << 6 << 2 << 4;
        QTest::newRow("2") << 2 << 7 << 5 << 1 << 3;
        QTest::newRow("3") << 3 << 6 << 8 << 4 << 2;
        QTest::newRow("4") << 4 << 5 << 7 << 3 << 1;
        QTest::newRow("5") << 5 << 2 << 4 << 8 << 6;
        QTest::newRow("6") << 6 << 1 << 3 << 7 << 5;
        QTest::newRow("7") << 7 << 4 << 2 << 6 << 8;
        QTest::newRow("8") << 8 << 3 << 1 << 5 << 7;
    }

    // Each of the four changes from each orientation gives the table's
    // orientation, and the changes undo each other.
    void transformed()
    {
        QFETCH(int, orientation);
        QFETCH(int, counterClockwise);
        QFETCH(int, clockwise);
        QFETCH(int, flipHorizontal);
        QFETCH(int, flipVertical);
        const ImageOrientation start(orientation);
        QCOMPARE(start.transformed(RotateCounterClockwise).value(), counterClockwise);
        QCOMPARE(start.transformed(RotateClockwise).value(), clockwise);
        QCOMPARE(start.transformed(FlipHorizontal).value(), flipHorizontal);
        QCOMPARE(start.transformed(FlipVertical).value(), flipVertical);

        ImageOrientation turned = start;
        for (int step = 0; step < 4; ++step)
            turned.transform(RotateClockwise);
        QCOMPARE(turned, start);
        QCOMPARE(start.rotated(true).rotated(false), start);
        QCOMPARE(start.flipped(true).flipped(true), start);
        QCOMPARE(start.flipped(false).flipped(false), start);
        // A change seen on screen is the same change of the shown transform.
        const QTransform shown = start.toTransform();
        const QTransform turnedShown = start.transformed(RotateClockwise).toTransform();
        QCOMPARE(turnedShown, shown * QTransform().rotate(90));
    }

    // An action outside the four logs and keeps the orientation.
    void unknownActionLogs()
    {
        m_log.newLines();
        QCOMPARE(ImageOrientation(3).transformed(static_cast<OrientationChangeAction>(4)).value(), 3);
        QCOMPARE(m_log.countNew(QStringLiteral("Unknown orientation change action")), 1);
    }

    void properties_data()
    {
        // Modifiers, angles and inverse of each orientation.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("quarterTurns");
        QTest::addColumn<bool>("horizontalFlip");
        QTest::addColumn<bool>("verticalFlip");
        QTest::addColumn<bool>("swaps");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("undoAngle");
        QTest::addColumn<int>("inverted");
        QTest::newRow("1") << 1 << 0 << false << false << false << 0 << 0 << 1;
        QTest::newRow("2") << 2 << 0 << true << false << false << 0 << 0 << 2;
        QTest::newRow("3") << 3 << 2 << false << false << false << 180 << -180 << 3;
        QTest::newRow("4") << 4 << 0 << false << true << false << 0 << 0 << 4;
        QTest::newRow("5") << 5 << 3 << true << false << true << 90 << -90 << 5;
        QTest::newRow("6") << 6 << 1 << false << false << true << 90 << -90 << 8;
        QTest::newRow("7") << 7 << 1 << true << false << true << 270 << 90 << 7;
        QTest::newRow("8") << 8 << 3 << false << false << true << 270 << 90 << 6;
    }

    // Modifiers, flags, angles and the inverse of each orientation; the
    // inverse's transform undoes the orientation's own.
    void properties()
    {
        QFETCH(int, orientation);
        QFETCH(int, quarterTurns);
        QFETCH(bool, horizontalFlip);
        QFETCH(bool, verticalFlip);
        QFETCH(bool, swaps);
        QFETCH(int, angle);
        QFETCH(int, undoAngle);
        QFETCH(int, inverted);
        const ImageOrientation value(orientation);
        QCOMPARE(value.modifiers(), (OrientationModifiers{quarterTurns, horizontalFlip, verticalFlip}));
        QCOMPARE(value.hasHorizontalFlip(), horizontalFlip);
        QCOMPARE(value.hasVerticalFlip(), verticalFlip);
        QCOMPARE(value.isMirrored(), horizontalFlip || verticalFlip);
        QCOMPARE(value.swapsWidthAndHeight(), swaps);
        QCOMPARE(value.angle(), angle);
        QCOMPARE(value.undoAngle(), undoAngle);
        QCOMPARE(value.inverted().value(), inverted);
        QVERIFY((value.toTransform() * value.inverted().toTransform()).isIdentity());
    }

    // The transform turns about the origin after the mirror.
    void toTransform()
    {
        QVERIFY(ImageOrientation(1).toTransform().isIdentity());
        QCOMPARE(ImageOrientation(6).toTransform().map(QPointF(1, 0)), QPointF(0, 1));
        QCOMPARE(ImageOrientation(5).toTransform().map(QPointF(1, 0)), QPointF(0, -1));
        QCOMPARE(ImageOrientation(2).toTransform().map(QPointF(1, 2)), QPointF(-1, 2));
        QCOMPARE(ImageOrientation(4).toTransform().map(QPointF(1, 2)), QPointF(1, -2));
    }

    void engineNames_data()
    {
        // The engine name of each orientation.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "None";
        QTest::newRow("2") << 2 << "HorizontalFlip";
        QTest::newRow("3") << 3 << "180CW";
        QTest::newRow("4") << 4 << "VerticalFlip";
        QTest::newRow("5") << 5 << "270CWAndHorizontalFlip";
        QTest::newRow("6") << 6 << "90CW";
        QTest::newRow("7") << 7 << "90CWAndHorizontalFlip";
        QTest::newRow("8") << 8 << "270CW";
    }

    // Every orientation writes its name and reads back from it, through both
    // string types, through the output orientation entry and through
    // metadata; the mirrored quarter turns use one table both ways.
    void engineNames()
    {
        QFETCH(int, orientation);
        QFETCH(QString, name);
        const ImageOrientation value(orientation);
        QCOMPARE(QString::fromStdString(value.toEngineString()), name);
        QCOMPARE(value.toEngineString<QString>(), name);
        QCOMPARE(ImageOrientation::fromEngineString(name.toStdString()), std::optional(value));
        QCOMPARE(ImageOrientation::fromEngineString(name), std::optional(value));
        QCOMPARE(ImageOrientation::fromEngineString(name.toLower()), std::nullopt);

        const auto metadata = std::make_shared<CFakeOrientationMetadata>(name.toStdString());
        QCOMPARE(ImageOrientation::fromMetadata(metadata), value);

        Qov::Dictionary parameters;
        parameters.SetValueForKey("ExposureBias", Qov::Value(0.5));
        CeUtils::setOutputOrientation(parameters, value);
        QCOMPARE(CeUtils::outputOrientation(parameters), value);
        QCOMPARE(parameters.Count(), 2);
        QCOMPARE(CeUtils::outputOrientationValue(parameters), Qov::Value(name.toStdString()));
    }

    // Metadata without a pointer, without a name or with a foreign name
    // gives 1.
    void fromMetadataFallsBackToOne()
    {
        QCOMPARE(ImageOrientation::fromMetadata(nullptr).value(), 1);
        QCOMPARE(ImageOrientation::fromMetadata(std::make_shared<CFakeOrientationMetadata>(std::nullopt)).value(), 1);
        QCOMPARE(ImageOrientation::fromMetadata(std::make_shared<CFakeOrientationMetadata>("Sideways")).value(), 1);
    }

    // Every orientation is written, 1 too (the engine reads a missing entry
    // as the file's own orientation); a missing or foreign entry reads as 1.
    void outputOrientationEntry()
    {
        Qov::Dictionary parameters;
        QCOMPARE(CeUtils::outputOrientation(parameters).value(), 1);
        QVERIFY(!CeUtils::outputOrientationValue(parameters).IsValid());
        const Qov::Value one(ImageOrientation(1).toEngineString());
        CeUtils::setOutputOrientation(parameters, ImageOrientation(1));
        QCOMPARE(parameters.GetValueForKey(kOutputOrientationKey), one);

        CeUtils::setOutputOrientation(parameters, ImageOrientation(6));
        QCOMPARE(parameters.GetValueForKey(kOutputOrientationKey), Qov::Value("90CW"));
        CeUtils::setOutputOrientation(parameters, ImageOrientation(3));
        QCOMPARE(parameters.GetValueForKey(kOutputOrientationKey), Qov::Value("180CW"));
        CeUtils::setOutputOrientation(parameters, ImageOrientation(1));
        QCOMPARE(parameters.GetValueForKey(kOutputOrientationKey), one);
        QCOMPARE(parameters.Count(), 1);

        parameters.SetValueForKey(kOutputOrientationKey, Qov::Value("90cw"));
        QCOMPARE(CeUtils::outputOrientation(parameters).value(), 1);
        parameters.SetValueForKey(kOutputOrientationKey, Qov::Value(int32_t{6}));
        QCOMPARE(CeUtils::outputOrientation(parameters).value(), 1);
    }

    void fromAngle_data()
    {
        // Angles beyond one turn, negative angles and angles that are no quarter turn.
        QTest::addColumn<int>("degrees");
        QTest::addColumn<int>("orientation");
        QTest::newRow("-90") << -90 << 8;
        QTest::newRow("270") << 270 << 8;
        QTest::newRow("630") << 630 << 8;
        QTest::newRow("450") << 450 << 6;
        QTest::newRow("90") << 90 << 6;
        QTest::newRow("-180") << -180 << 3;
        QTest::newRow("540") << 540 << 3;
        QTest::newRow("360") << 360 << 1;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("45") << 45 << 1;
        QTest::newRow("-360") << -360 << 1;
        QTest::newRow("int max") << std::numeric_limits<int>::max() << 1;
        QTest::newRow("int min") << std::numeric_limits<int>::min() << 1;
    }

    // Angles fold into one turn; only the three quarter turns name an
    // orientation other than 1.
    void fromAngle()
    {
        QFETCH(int, degrees);
        QFETCH(int, orientation);
        QCOMPARE(ImageOrientation::fromAngle(degrees).value(), orientation);
    }

    void normalizedRealAngle_data()
    {
        // Real angles around the ends of one turn.
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("expected");
        QTest::newRow("-720") << -720.0 << 0.0;
        QTest::newRow("360") << 360.0 << 0.0;
        QTest::newRow("725") << 725.0 << 5.0;
        QTest::newRow("-30") << -30.0 << 330.0;
        QTest::newRow("-0") << -0.0 << 0.0;
        QTest::newRow("just below 360") << 360.0 - 1e-12 << 0.0;
        QTest::newRow("tiny negative") << -1e-14 << 0.0;
        QTest::newRow("359.5") << 359.5 << 359.5;
    }

    // Real angles fold into [0, 360) and zero is always +0.
    void normalizedRealAngle()
    {
        QFETCH(double, degrees);
        QFETCH(double, expected);
        ImageOrientation::normalizedAngle(degrees);
        QCOMPARE(degrees, expected);
        QVERIFY(!std::signbit(degrees));
    }

    // A non-finite angle is left alone instead of looping for ever.
    void normalizedRealAngleNotFinite()
    {
        double infinite = std::numeric_limits<double>::infinity();
        ImageOrientation::normalizedAngle(infinite);
        QVERIFY(std::isinf(infinite));
        double notANumber = std::numeric_limits<double>::quiet_NaN();
        ImageOrientation::normalizedAngle(notANumber);
        QVERIFY(std::isnan(notANumber));
    }

    // Integer angles fold into [0, 360]; 360 stays, the result is also
    // written back.
    void normalizedIntegerAngle()
    {
        const QList<QPair<int, int>> cases = {{360, 360}, {720, 360}, {361, 1}, {-30, 330},
                                              {-360, 0},  {0, 0},     {90, 90}};
        for (const auto& [degrees, expected] : cases) {
            int angle = degrees;
            QCOMPARE(ImageOrientation::normalizedAngle(angle), expected);
            QCOMPARE(angle, expected);
        }
    }

    void rotateCropRect_data()
    {
        // Each of the eight orientations.
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("%d", orientation) << orientation;
    }

    // Forward maps a crop the way the orientation's transform shows the
    // image; backward undoes forward for every orientation, mirrored
    // quarter turns included.
    void rotateCropRect()
    {
        QFETCH(int, orientation);
        const QRectF crop(0.1, 0.2, 0.3, 0.4);
        const QRectF forward = CeUtils::rotateCropRect(crop, orientation, true);
        QVERIFY2(fuzzyEqual(forward, transformedCrop(ImageOrientation(orientation).toTransform(), crop)),
                 qPrintable(QStringLiteral("forward %1,%2 %3x%4")
                                .arg(forward.x())
                                .arg(forward.y())
                                .arg(forward.width())
                                .arg(forward.height())));
        QVERIFY(fuzzyEqual(CeUtils::rotateCropRect(forward, orientation, false), crop));
        QVERIFY(fuzzyEqual(
            CeUtils::rotateCropRect(CeUtils::rotateCropRect(crop, orientation, false), orientation, true), crop));

        const Qov::ValueArray asValue = CeUtils::qRectFToQovCrop(crop);
        const Qov::ValueArray there = CeUtils::rotateCropRect(asValue, orientation, true);
        QCOMPARE(there.Count(), 4);
        QVERIFY(fuzzyEqual(CeUtils::qovCropToQRectF(CeUtils::rotateCropRect(there, orientation, false)), crop));
    }

    // The quarter turn's known values; an array that is no rectangle gives an
    // empty array; an orientation outside 1 to 8 keeps the crop and logs.
    void rotateCropRectEdges()
    {
        const QRectF crop(0.1, 0.2, 0.3, 0.4);
        QVERIFY(fuzzyEqual(CeUtils::rotateCropRect(crop, 6, true), QRectF(0.4, 0.1, 0.4, 0.3)));
        QVERIFY(fuzzyEqual(CeUtils::rotateCropRect(crop, 6, false), QRectF(0.2, 0.6, 0.4, 0.3)));
        QVERIFY(CeUtils::rotateCropRect(Qov::ValueArray{Qov::Value(0.1), Qov::Value(0.2)}, 6, true).IsEmpty());
        m_log.newLines();
        QCOMPARE(CeUtils::rotateCropRect(crop, 9, true), crop);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 1);
    }

    // Both metatypes are registered under their names.
    void metaTypes()
    {
        registerImageOrientationMetaTypes();
        QVERIFY(QMetaType::fromName("ImageOrientation").isValid());
        QVERIFY(QMetaType::fromName("OrientationChangeAction").isValid());
        const QVariant carried = QVariant::fromValue(ImageOrientation(7));
        QCOMPARE(carried.value<ImageOrientation>().value(), 7);
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_imageOrientation")};
};

QOV_TEST_GUILESS_MAIN(CImageOrientationTest)
#include "tst_imageOrientation.moc"
