/*
 * Checks the parameter descriptors, both the program's ready-made ranges and ones built inside the
 * tests, by reading the log their assertions write to. One capture object serves the whole run:
 * initTestCase starts it, and tests that count messages first call newLines so that earlier output
 * is left out. A failed descriptor check leaves only a log line, so a test can go on to examine
 * the values the descriptor kept. Tables come from the _data slots, and Qt Test runs the slot of
 * the matching name once per row.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <keys/CEParameters.h>
#include <keys/correctionEngineKeys.h>

#include <QCoreApplication>

#include <limits>

using namespace QOV_ztnv7;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

class CCeParamTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the first test, so the logger is running before a test
    // reads or counts lines.
    void initTestCase()
    {
        // Lines of static initialisation wait in the early buffer and are
        // written when the logger starts.
        m_log.start();
        QVERIFY(loggerInstance());
    }

    // The ten program descriptors were built at start-up without an assertion.
    void programDescriptorsPass()
    {
        QCOMPARE(CorrectionEngineKeys::allRanges().size(), size_t(10));
        // Takes the whole captured text, not just new lines, because the messages of interest were
        // produced before this test began.
        const QStringList lines = m_log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Without this check the loop below would pass on an empty capture.
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QStringLiteral("CeParamT")), qPrintable(line));
        for (const auto& range : CorrectionEngineKeys::allRanges()) {
            QVERIFY(range.minimum < range.maximum);
            // Must stay ahead of the next line, which dereferences the default; QVERIFY leaves the
            // test when there is none.
            QVERIFY(range.defaultValue);
            QVERIFY(range.minimum <= *range.defaultValue && *range.defaultValue <= range.maximum);
        }
    }

    // Descriptor checks: a good one logs nothing; a bad range or default logs and keeps the values.
    void descriptorChecks_data()
    {
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<float>("defaultValue");
        QTest::addColumn<int>("assertions");
        QTest::newRow("good") << 2000.f << 50000.f << 5400.f << 0;
        QTest::newRow("default at a bound") << -4.f << 4.f << 4.f << 0;
        QTest::newRow("default above") << 2000.f << 50000.f << 60000.f << 1;
        // The range must be strictly ascending, so 5 to 5 fails that check, while the default 5
        // still lies on both bounds: one assertion.
        QTest::newRow("minimum equals maximum") << 5.f << 5.f << 5.f << 1;
        // The two checks are independent. 10 to -10 fails the range check and 20 lies above the
        // maximum of -10, which makes two assertions.
        QTest::newRow("inverted, default outside") << 10.f << -10.f << 20.f << 2;
        // NaN compares false with both bounds, so it counts as outside a range that is itself
        // good.
        QTest::newRow("NaN default") << 0.f << 1.f << kNaN << 1;
    }
    void descriptorChecks()
    {
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(float, defaultValue);
        QFETCH(int, assertions);
        // Leaves out the lines of earlier rows, so the count belongs to this descriptor alone.
        m_log.newLines();
        const CeParamT<float> descriptor("LocalWhiteBalanceRawTemperature", minimum, maximum, defaultValue);
        QCOMPARE(m_log.countNew(QStringLiteral("CeParamT<float>::CeParamT: ASSERT in "
                                               "modules/keys/CEParameters")),
                 assertions);
        QCOMPARE(descriptor.key().qString(), QStringLiteral("LocalWhiteBalanceRawTemperature"));
        QCOMPARE(descriptor.minimum(), minimum);
        QCOMPARE(descriptor.maximum(), maximum);
        QVERIFY(descriptor.defaultValue());
        // NaN is not equal to itself, so the NaN row passes only through the second half of the
        // condition.
        QVERIFY(*descriptor.defaultValue() == defaultValue
                || (qIsNaN(defaultValue) && qIsNaN(*descriptor.defaultValue())));
    }

    // The int form logs under its own name; without a default only the range is checked.
    void intDescriptor()
    {
        m_log.newLines();
        const CeParamT<int> noDefault("ColorModeContrast", -100, 100);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
        QVERIFY(!noDefault.defaultValue());
        // With no default given, the start value falls back to the minimum.
        QCOMPARE(noDefault.startValue(), -100);
        // No default is passed, so the inverted range gives exactly one assertion and not two.
        const CeParamT<int> inverted("ColorModeContrast", 100, -100);
        QCOMPARE(m_log.countNew(QStringLiteral("CeParamT<int>::CeParamT: ASSERT in ")), 1);
    }

    // Both bounds are in range; a NaN never is.
    void isInRange_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("minimum") << -4.f << true;
        QTest::newRow("maximum") << 4.f << true;
        QTest::newRow("inside") << 0.1f << true;
        QTest::newRow("below") << -4.001f << false;
        QTest::newRow("above") << 4.5f << false;
        QTest::newRow("NaN") << kNaN << false;
    }
    void isInRange()
    {
        QFETCH(float, value);
        QFETCH(bool, inRange);
        QCOMPARE(CorrectionEngineKeys::kExposureBias.isInRange(value), inRange);
    }

    // Linear mapping between ranges, without clamping; the mask exposure -100..100 onto -4..4.
    void map_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expected");
        QTest::newRow("source minimum") << -100.f << -4.f;
        QTest::newRow("source maximum") << 100.f << 4.f;
        QTest::newRow("middle") << 0.f << 0.f;
        // 50 lies 150/200 = 0.75 of the way through the source, and 0.75 of the target width 8 is
        // 6, which from -4 gives 2.
        QTest::newRow("quarter") << 50.f << 2.f;
        // 150 lies at 250/200 = 1.25, so the result is 1.25 * 8 - 4 = 6, past the target maximum
        // of 4.
        QTest::newRow("beyond, not clamped") << 150.f << 6.f;
    }
    void map()
    {
        QFETCH(float, value);
        QFETCH(float, expected);
        m_log.newLines();
        QCOMPARE(CeParamT<float>::map(value, -100.f, 100.f, -4.f, 4.f), expected);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    }

    // An empty source range logs the map assertion.
    void mapEmptySourceRange()
    {
        m_log.newLines();
        // The source width is 5 - 5 = 0, so there is no meaningful result to compare; only the log
        // line counts.
        CeParamT<float>::map(1.f, 5.f, 5.f, 0.f, 1.f);
        QCOMPARE(m_log.countNew(QStringLiteral("CeParamT<float>::map: ASSERT in ")), 1);
    }

private:
    // Shared by the slots and constructed with the test object, so it exists before initTestCase
    // starts it.
    QovTest::CLogCapture m_log{QStringLiteral("tst_ceParameters")};
};

QOV_TEST_GUILESS_MAIN(CCeParamTest)
#include "tst_ceParameters.moc"
