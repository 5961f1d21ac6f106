/*
 * Checks the mappers that convert between slider positions and the values they stand for, as int
 * or double, with either the same range on both sides or a separate logic range. One helper
 * creates a mapper from a kind and its bounds, so most tests are tables of inputs and expected
 * results. The tables cover rounding, clamping and ranges of zero width in both directions; the
 * rest looks at equality, validators and the log line for a text that is no number.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <uiControls/RangeMapper.h>

#include <QDoubleValidator>
#include <QIntValidator>

#include <memory>

namespace {

// Names the mapper class for a data row: value type first, then whether positions and values share
// one range (linear) or the values have their own (custom).
enum class Kind
{
    IntLinear,
    DoubleLinear,
    IntCustom,
    DoubleCustom
};

// The linear kinds ignore the logic bounds, so rows for them pass 0.0. The caller owns the mapper
// through its base class.
std::unique_ptr<CAbstractRangeMapper> makeMapper(Kind kind, int visualFrom, int visualTo, double logicFrom = 0,
                                                 double logicTo = 0)
{
    std::unique_ptr<CAbstractRangeMapper> mapper;
    switch (kind) {
    case Kind::IntLinear:
        mapper = std::make_unique<CIntLinearRangeMapper>();
        break;
    case Kind::DoubleLinear:
        mapper = std::make_unique<CDoubleLinearRangeMapper>();
        break;
    case Kind::IntCustom:
        // The tables hold the bounds as double for both value types; the conversion cuts off any
        // fraction.
        mapper = std::make_unique<CIntCustomRangeMapper>(int(logicFrom), int(logicTo));
        break;
    case Kind::DoubleCustom:
        mapper = std::make_unique<CDoubleCustomRangeMapper>(logicFrom, logicTo);
        break;
    }
    mapper->setVisualRange(visualFrom, visualTo);
    return mapper;
}

} // namespace

// Lets the enum travel in a QVariant, which QFETCH needs. The macro specialises a Qt template and
// so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class CRangeMapperTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    void visualRangeAndDefault()
    {
        CIntLinearRangeMapper mapper;
        // The bounds may come in falling order: minimum and maximum are sorted, and the direction
        // is kept separately as inverted.
        mapper.setVisualRange(100, 0);
        QCOMPARE(mapper.visualMinimum(), 0);
        QCOMPARE(mapper.visualMaximum(), 100);
        QVERIFY(mapper.isInverted());
        // The default is limited to the range, so 150 becomes 100 and -5 becomes 0.
        mapper.setDefaultVisualValue(150);
        QCOMPARE(mapper.defaultVisualValue(), 100);
        mapper.setDefaultVisualValue(-5);
        QCOMPARE(mapper.defaultVisualValue(), 0);
        mapper.setVisualRange(0, 0);
        // Equal bounds have no direction and count as not inverted.
        QVERIFY(!mapper.isInverted());
    }

    void toLogic_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("visualFrom");
        QTest::addColumn<int>("visualTo");
        QTest::addColumn<double>("logicFrom");
        QTest::addColumn<double>("logicTo");
        QTest::addColumn<int>("position");
        QTest::addColumn<QVariant>("logic");
        QTest::newRow("linear int clamps") << Kind::IntLinear << 0 << 100 << 0.0 << 0.0 << 120 << QVariant(100);
        QTest::newRow("linear double gives int") << Kind::DoubleLinear << 0 << 100 << 0.0 << 0.0 << 7 << QVariant(7);
        // A quarter of the way from -50 to 50: -50 + 25 / 100 * 100 = -25.
        QTest::newRow("custom int") << Kind::IntCustom << 0 << 100 << -50.0 << 50.0 << 25 << QVariant(-25);
        // Same result as the row above, so the logic bounds are sorted; taken as given they would
        // lead to 50 - 25 = 25.
        QTest::newRow("custom int bounds swapped")
            << Kind::IntCustom << 0 << 100 << 50.0 << -50.0 << 25 << QVariant(-25);
        // 100 of 200 lies at 0.5, which an int mapper rounds up to 1.
        QTest::newRow("custom int rounds half away") << Kind::IntCustom << 0 << 200 << 0.0 << 1.0 << 100 << QVariant(1);
        QTest::newRow("custom double unrounded")
            << Kind::DoubleCustom << 0 << 200 << 0.0 << 1.0 << 50 << QVariant(0.25);
        // The position 130 is limited to 100 first and so yields the upper bound 50.
        QTest::newRow("custom clamps the position")
            << Kind::IntCustom << 0 << 100 << -50.0 << 50.0 << 130 << QVariant(50);
        // A visual range of zero width would mean a division by zero, so the lower logic bound is
        // returned.
        QTest::newRow("equal visual bounds: lower logic bound")
            << Kind::DoubleCustom << 10 << 10 << 2.0 << 8.0 << 10 << QVariant(2.0);
        QTest::newRow("equal logic bounds") << Kind::IntCustom << 0 << 100 << 3.0 << 3.0 << 60 << QVariant(3);
    }
    void toLogic()
    {
        QFETCH(Kind, kind);
        QFETCH(int, visualFrom);
        QFETCH(int, visualTo);
        QFETCH(double, logicFrom);
        QFETCH(double, logicTo);
        QFETCH(int, position);
        QFETCH(QVariant, logic);
        const auto mapper = makeMapper(kind, visualFrom, visualTo, logicFrom, logicTo);
        const QVariant result = mapper->mapToLogic(position);
        // Compared separately because QVariant treats an int and a double of equal value as equal,
        // and the type is part of the contract.
        QCOMPARE(result.typeId(), logic.typeId());
        QCOMPARE(result, logic);
    }

    void toVisual_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("visualFrom");
        QTest::addColumn<int>("visualTo");
        QTest::addColumn<double>("logicFrom");
        QTest::addColumn<double>("logicTo");
        QTest::addColumn<QVariant>("logic");
        QTest::addColumn<int>("position");
        QTest::newRow("linear int clamps") << Kind::IntLinear << 0 << 100 << 0.0 << 0.0 << QVariant(-3) << 0;
        // Positions are whole numbers: 2.5 rounds to 3.
        QTest::newRow("linear double rounds") << Kind::DoubleLinear << 0 << 100 << 0.0 << 0.0 << QVariant(2.5) << 3;
        QTest::newRow("linear double clamps") << Kind::DoubleLinear << 0 << 100 << 0.0 << 0.0 << QVariant(-2.5) << 0;
        QTest::newRow("custom int") << Kind::IntCustom << 0 << 100 << -50.0 << 50.0 << QVariant(-25) << 25;
        // A custom mapper does not limit the position: (80 + 50) / 100 * 100 = 130 lies beyond the
        // maximum of 100. In the other direction it does clamp.
        QTest::newRow("custom not clamped") << Kind::IntCustom << 0 << 100 << -50.0 << 50.0 << QVariant(80) << 130;
        QTest::newRow("custom double") << Kind::DoubleCustom << 0 << 200 << 0.0 << 1.0 << QVariant(0.5) << 100;
        // With equal logic bounds there is nothing to divide by, so the lower visual bound 20 is
        // used whatever the value.
        QTest::newRow("equal logic bounds: lower visual bound")
            << Kind::IntCustom << 20 << 80 << 5.0 << 5.0 << QVariant(9) << 20;
    }
    void toVisual()
    {
        QFETCH(Kind, kind);
        QFETCH(int, visualFrom);
        QFETCH(int, visualTo);
        QFETCH(double, logicFrom);
        QFETCH(double, logicTo);
        QFETCH(QVariant, logic);
        QFETCH(int, position);
        const auto mapper = makeMapper(kind, visualFrom, visualTo, logicFrom, logicTo);
        QCOMPARE(mapper->mapToVisual(logic), position);
    }

    // A text that is no number logs the plain assertion and maps as 0.0.
    void customMapperLogsATextThatIsNoNumber()
    {
        const auto mapper = makeMapper(Kind::DoubleCustom, 0, 100, -1.0, 1.0);
        // Reads away the lines logged so far, so the count below covers this one call.
        m_log.newLines();
        // The text counts as 0.0, the middle of -1 to 1, and so lands at 50 of 100.
        QCOMPARE(mapper->mapToVisual(QVariant(QStringLiteral("x1"))), 50);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QStringLiteral("mapToVisual")));
        QVERIFY(lines.first().contains(QStringLiteral("ASSERT in")));
    }

    void equality_data()
    {
        QTest::addColumn<Kind>("firstKind");
        QTest::addColumn<double>("firstLogicTo");
        QTest::addColumn<Kind>("secondKind");
        QTest::addColumn<double>("secondLogicTo");
        QTest::addColumn<int>("secondVisualTo");
        QTest::addColumn<bool>("equal");
        // A custom and a linear mapper are equal if value type and visual range agree; the logic
        // range is compared only between two custom ones. The next row checks the same pair the
        // other way round.
        QTest::newRow("custom and linear") << Kind::IntCustom << 10.0 << Kind::IntLinear << 0.0 << 100 << true;
        QTest::newRow("linear and custom") << Kind::IntLinear << 0.0 << Kind::IntCustom << 10.0 << 100 << true;
        QTest::newRow("logic ranges differ") << Kind::DoubleCustom << 1.0 << Kind::DoubleCustom << 2.0 << 100 << false;
        QTest::newRow("same logic range") << Kind::DoubleCustom << 1.0 << Kind::DoubleCustom << 1.0 << 100 << true;
        QTest::newRow("value types differ") << Kind::IntLinear << 0.0 << Kind::DoubleLinear << 0.0 << 100 << false;
        QTest::newRow("visual ranges differ") << Kind::IntLinear << 0.0 << Kind::IntLinear << 0.0 << 50 << false;
    }
    void equality()
    {
        QFETCH(Kind, firstKind);
        QFETCH(double, firstLogicTo);
        QFETCH(Kind, secondKind);
        QFETCH(double, secondLogicTo);
        QFETCH(int, secondVisualTo);
        QFETCH(bool, equal);
        const auto first = makeMapper(firstKind, 0, 100, 0.0, firstLogicTo);
        const auto second = makeMapper(secondKind, 0, secondVisualTo, 0.0, secondLogicTo);
        second->setDefaultVisualValue(40); // the default is not compared
        QCOMPARE(first->isEqual(second.get()), equal);
        // A null pointer is a valid argument and is equal to no mapper.
        QVERIFY(!first->isEqual(nullptr));
    }

    void validators()
    {
        // Owns the validators created below, which the caller would otherwise have to delete.
        QObject parent;
        const auto custom = makeMapper(Kind::DoubleCustom, 0, 200, -1.0, 1.0);
        // true asks for a validator of the logic value, here a double from -1 to 1 with one
        // decimal; false asks for one of the position, which is an int even for a double mapper.
        auto* logic = qobject_cast<QDoubleValidator*>(custom->createValidator(true, &parent));
        QVERIFY(logic);
        QCOMPARE(logic->bottom(), -1.0);
        QCOMPARE(logic->top(), 1.0);
        QCOMPARE(logic->decimals(), 1);
        auto* visual = qobject_cast<QIntValidator*>(custom->createValidator(false, &parent));
        QVERIFY(visual);
        QCOMPARE(visual->top(), 200);
        const auto linear = makeMapper(Kind::IntLinear, 0, 30);
        // The linear int mapper validates its logic value as an int too.
        auto* linearLogic = qobject_cast<QIntValidator*>(linear->createValidator(true, &parent));
        QVERIFY(linearLogic);
        QCOMPARE(linearLogic->parent(), &parent);
    }

private:
    // Captures the log for the whole run; started in initTestCase() and read by the test of the
    // unreadable text.
    QovTest::CLogCapture m_log{QStringLiteral("tst_rangeMapper")};
};

QOV_TEST_MAIN(CRangeMapperTest)
#include "tst_rangeMapper.moc"
