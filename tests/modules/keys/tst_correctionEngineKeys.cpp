/*
 * Checks that the key constants, their range descriptors and the shared parameter table describe
 * the same parameters. The first tests look at object identity and use counts of the string blocks
 * behind the constants. The later ones walk one registry and look each parameter up in the other,
 * so a key present on one side only makes a test fail. Use counts are compared exactly, so a copy
 * of a counted key that outlives its test would upset the others.
 */
#include <qovTestSupport.h>

#include <QovParameterTable/parameterTable.h>
#include <keys/correctionEngineKeys.h>

#include <QCoreApplication>
#include <QSet>

#include <cmath>

using namespace CorrectionEngineKeys;

namespace {

QString textOf(std::string_view text)
{
    // A string view need not end in a zero byte, so the length is passed along with the pointer.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class CCorrectionEngineKeysTest : public QObject
{
    Q_OBJECT
private slots:
    // The two "Custom" and the two "Original" constants are distinct objects equal by text.
    void twinTextsAreDistinctObjects_data()
    {
        QTest::addColumn<const CCEDualString*>("first");
        QTest::addColumn<const CCEDualString*>("second");
        QTest::newRow("Custom") << &kOutputICCProfileCustom << &kDisplayICCProfileCustom;
        QTest::newRow("Original") << &kOutputICCProfileOriginal << &kGrainTypeOriginal;
    }
    void twinTextsAreDistinctObjects()
    {
        QFETCH(const CCEDualString*, first);
        QFETCH(const CCEDualString*, second);
        QVERIFY(first != second);
        // Separate addresses are not enough, since two handles can share one block; the blocks
        // must differ as well.
        QVERIFY(!first->sharesDataWith(*second));
        // Equality goes by text, so it holds although neither the object nor the block is the
        // same.
        QVERIFY(*first == *second);
    }

    // The film-emulation handles share the blocks of "LightingMode" and "V3Custom", which
    // survive every control's copy being released.
    void secondHandlesShareBlocks()
    {
        QVERIFY(kFilmEmulationLightingMode.sharesDataWith(kLightingMode));
        QVERIFY(kFilmEmulationV3Custom.sharesDataWith(kV3Custom));
        // One use is the constant itself, the other its film-emulation handle.
        QCOMPARE(kLightingMode.useCount(), 2);
        QCOMPARE(kV3Custom.useCount(), 2);
        {
            // Five copies add five uses to the two standing ones, 2 + 5 = 7, and all of them refer
            // to the same block.
            const QList<CCEDualString> controls(5, kLightingMode);
            QCOMPARE(kLightingMode.useCount(), 7);
        }
        // The list was destroyed at the end of the scope, which gave back its five uses and left
        // the two constants holding the block.
        QCOMPARE(kLightingMode.useCount(), 2);
    }

    // Every constant is its own block; parameter texts are unique and named by their identifier.
    void registryIsConsistent()
    {
        QSet<const CCEDualStringData*> blocks;
        QSet<QString> parameterTexts;
        int parameters = 0;
        for (const CKeyEntry& entry : allKeys()) {
            QVERIFY2(!entry.key->qString().isEmpty(), "empty constant");
            // Compares addresses, not texts: just these two constants have a second handle, and
            // any other key must be the sole user of its block.
            QCOMPARE(entry.key->useCount(), entry.key == &kLightingMode || entry.key == &kV3Custom ? 2 : 1);
            // Uniqueness is asked of parameters alone, because other constants, such as the two
            // "Custom" ones, may repeat a text.
            if (entry.kind == EKeyKind::Parameter) {
                ++parameters;
                // Has to run before the insert below, or each text would be found as its own
                // duplicate.
                QVERIFY2(!parameterTexts.contains(entry.key->qString()), qPrintable(entry.key->qString()));
                parameterTexts.insert(entry.key->qString());
                // The lookup must return the address of this very constant, not just one with an
                // equal text.
                QCOMPARE(findParameterKey(entry.key->qString()), entry.key);
            }
        }
        // Equal counts, together with unique texts and the two-way lookup in
        // tableKeysAreConstants, make the match one to one.
        QCOMPARE(std::size_t(parameters), Qov::parameterTable().size());
        // The lookup respects case, so a key spelt in lower case finds nothing.
        QCOMPARE(findParameterKey(QStringLiteral("exposurebias")), nullptr);
        QCOMPARE(findParameterKey(QStringLiteral("Auto")), nullptr); // a value, not a parameter
    }

    // The shared parameter table and the key constants name the same parameters, both ways.
    void tableKeysAreConstants()
    {
        for (const Qov::CParameterRow& tableRow : Qov::parameterTable())
            QVERIFY2(findParameterKey(textOf(tableRow.key)), qPrintable(textOf(tableRow.key)));
        for (const CKeyEntry& entry : allKeys()) {
            // Constants of other kinds, such as values, are passed over because only parameters
            // are expected to have a row.
            if (entry.kind != EKeyKind::Parameter)
                continue;
            QVERIFY2(Qov::findParameter(entry.key->stdString()), qPrintable(entry.key->qString()));
        }
    }

    // Every range descriptor agrees with the table: numeric type, range and default.
    void rangesMatchTable()
    {
        for (const CRangeInfo& range : allRanges()) {
            const QString key = range.key->qString();
            const Qov::CParameterRow* tableRow = Qov::findParameter(range.key->stdString());
            // Stops the test before a null row is dereferenced below; the message names the key at
            // fault.
            QVERIFY2(tableRow, qPrintable(key));
            // Descriptors are either integer or not, and those that are not must appear in the
            // table as Double.
            QCOMPARE(tableRow->type, range.isInteger ? Qov::EParameterType::Int : Qov::EParameterType::Double);
            QVERIFY2(tableRow->hasRange(), qPrintable(key));
            QCOMPARE(tableRow->minimum, range.minimum);
            QCOMPARE(tableRow->maximum, range.maximum);
            // Guards the dereference of the default two lines down.
            QVERIFY2(range.defaultValue, qPrintable(key));
            QCOMPARE(tableRow->defaultKind, Qov::EDefaultKind::Number);
            QCOMPARE(tableRow->numberDefault, *range.defaultValue);
        }
    }

    // Defaults in the table are usable values: inside their range and of their type.
    void tableDefaultsFitTheirRanges()
    {
        for (const Qov::CParameterRow& tableRow : Qov::parameterTable()) {
            const QString key = textOf(tableRow.key);
            if (tableRow.defaultKind == Qov::EDefaultKind::Number) {
                QVERIFY2(tableRow.type == Qov::EParameterType::Int || tableRow.type == Qov::EParameterType::Double,
                         qPrintable(key));
                // A row may have a numeric default and no range; then there are no bounds to hold
                // it to.
                if (tableRow.hasRange())
                    QVERIFY2(tableRow.isInRange(tableRow.numberDefault), qPrintable(key));
                // Integer defaults are stored as floating-point numbers too, so a fraction could
                // slip in: 2.5 would differ from its floor 2 and fail.
                if (tableRow.type == Qov::EParameterType::Int)
                    QVERIFY2(tableRow.numberDefault == std::floor(tableRow.numberDefault), qPrintable(key));
            }
            // The rule runs one way only: a Bool default needs a Bool row, but a Bool row may do
            // without a default. The same holds for the two checks below.
            if (tableRow.defaultKind == Qov::EDefaultKind::Bool)
                QCOMPARE(tableRow.type, Qov::EParameterType::Bool);
            if (tableRow.defaultKind == Qov::EDefaultKind::String)
                QCOMPARE(tableRow.type, Qov::EParameterType::String);
            if (tableRow.defaultKind == Qov::EDefaultKind::Array)
                QCOMPARE(tableRow.type, Qov::EParameterType::Array);
        }
    }

    // A few rows checked against the controls: mapped slider defaults and "not given" markers.
    void tableSamples()
    {
        // The second argument comes back when the key is unknown. Here -1 differs from each
        // expected value, so a missing row cannot pass unnoticed.
        QCOMPARE(Qov::numberDefault("GrainSize", -1), 1.0);
        QCOMPARE(Qov::numberDefault("HighlightToningCustomHue", -1), 180.0);
        QCOMPARE(Qov::numberDefault("VignettedBlurVignetteSize", -1), 100.0);
        QCOMPARE(Qov::numberDefault("FramingScaleFactor", -1), 0.25);
        // The fallback is the opposite of the expected value, for the same reason.
        QCOMPARE(Qov::boolDefault("ContrastEnhancementActive", true), false);
        const Qov::CParameterRow* temperature = Qov::findParameter("WhiteBalanceRawTemperature");
        QVERIFY(temperature);
        // A parameter can have a range and still no default; the minimum checked next is present
        // all the same.
        QVERIFY(!temperature->hasDefault());
        QCOMPARE(temperature->minimum, 2000.0);
        const Qov::CParameterRow* curve = Qov::findParameter("ToneCurveMasterPoints");
        QVERIFY(curve);
        // Both sides become vectors so that the elements are compared, whatever container the
        // table uses.
        QCOMPARE(std::vector<double>(curve->arrayDefault.begin(), curve->arrayDefault.end()),
                 std::vector<double>({0, 0, 1, 1}));
        QCOMPARE(Qov::findParameter("GrainFilmFormat")->stringDefault, std::string_view("24x36"));
        QCOMPARE(Qov::findParameter("Unknown"), nullptr);
        // An unknown key hands back the caller's fallback unchanged.
        QCOMPARE(Qov::numberDefault("Unknown", 7.5), 7.5);
    }
};

QOV_TEST_GUILESS_MAIN(CCorrectionEngineKeysTest)
#include "tst_correctionEngineKeys.moc"
