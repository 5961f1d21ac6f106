// The one parameter reader's rule, case by case on rows of the real table: a missing key, or a value
// of the wrong kind, reads as the table's default (the caller's fallback only where the table has
// none); clamped() holds a number to the table's range.

#include <qovTestSupport.h>

#include <QovParameterTable/parameterTable.h>
#include <QovPixelOperation/parameterReader.h>

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Expected values that stand for the table's own, so the cases state the rule, not the numbers.
const QString kTableDefault = QStringLiteral("<table default>");
const QString kTableMinimum = QStringLiteral("<table minimum>");
const QString kTableMaximum = QStringLiteral("<table maximum>");

// A dictionary holding `value` under `key`; an invalid QVariant leaves the key out.
Qov::Dictionary holding(const QString& key, const QVariant& value)
{
    // Keeps the type of the QVariant in the stored value, so that each case decides whether the
    // reader meets a bool, an integer, a double, a text or a list.
    Qov::Dictionary params;
    const std::string name = key.toStdString();
    switch (value.typeId()) {
    // A default-constructed QVariant has this type; the dictionary stays empty, which is how a
    // case says the key is missing.
    case QMetaType::UnknownType:
        break;
    case QMetaType::Bool:
        params.SetValueForKey(name, Qov::Value(value.toBool()));
        break;
    // Stored as an integer rather than widened to double, so the reader's own conversion is put to
    // the test.
    case QMetaType::Int:
        params.SetValueForKey(name, Qov::Value(int32_t(value.toInt())));
        break;
    case QMetaType::Double:
        params.SetValueForKey(name, Qov::Value(value.toDouble()));
        break;
    case QMetaType::QString:
        params.SetValueForKey(name, Qov::Value(value.toString().toStdString()));
        break;
    case QMetaType::QVariantList: {
        // Every item goes in as a double whatever its type in the list, so these cases cannot test
        // arrays of mixed kinds.
        Qov::ValueArray array;
        for (const QVariant& item : value.toList())
            array.Append(Qov::Value(item.toDouble()));
        params.SetValueForKey(name, Qov::Value(array));
        break;
    }
    default:
        // Aborts instead of returning an empty dictionary, which would quietly turn the case into
        // one for a missing key.
        qFatal("unsupported value in a test case");
    }
    return params;
}

// Returns the table's own row, not a copy. A key without a row ends the program, so callers need
// no null check; a mistyped key in a case shows up at once.
const Qov::CParameterRow& rowOf(const QString& key)
{
    const Qov::CParameterRow* tableRow = Qov::findParameter(key.toStdString());
    if (!tableRow)
        qFatal("%s has no row in the table", qPrintable(key));
    return *tableRow;
}

// Turns the expected column into a number. A QString there is one of the three marks above and is
// looked up in the key's row; another type is taken as the number itself.
double expectedNumber(const QString& key, const QVariant& expected)
{
    if (expected.typeId() != QMetaType::QString)
        return expected.toDouble();
    const Qov::CParameterRow& tableRow = rowOf(key);
    if (expected == kTableDefault) {
        // Without this check a row lacking a numeric default would lend the comparison a number
        // that is not its default.
        if (tableRow.defaultKind != Qov::EDefaultKind::Number)
            qFatal("%s has no numeric default", qPrintable(key));
        return tableRow.numberDefault;
    }
    if (expected == kTableMinimum || expected == kTableMaximum) {
        // A mark for a bound makes sense only for a row that has a range, so a wrong case stops
        // here with the key's name.
        if (!tableRow.hasRange())
            qFatal("%s has no range", qPrintable(key));
        return expected == kTableMinimum ? tableRow.minimum : tableRow.maximum;
    }
    // qFatal() does not return, so the function needs no return value on this path.
    qFatal("unknown expectation %s", qPrintable(expected.toString()));
}

} // namespace

class CParameterReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        // Qt Test wants each streamed value to have exactly its column's type, hence 0.0 for the
        // double fallback and the explicit QVariant around values and expectations.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QVariant>("expected");
        const QVariant missing;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // number(): the value as it is, else the table's default, else the fallback.
        QTest::newRow("present") << "ExposureBias" << QVariant(1.5) << 0.0 << false << QVariant(1.5);
        QTest::newRow("present int") << "ColorModeContrast" << QVariant(-30) << 0.0 << false << QVariant(-30.0);
        // number() does not hold the value to the range: 7.0 comes back as 7.0. The clamped case
        // with 9.0 on the same key comes back as the maximum.
        QTest::newRow("present beyond the range") << "ExposureBias" << QVariant(7.0) << 0.0 << false << QVariant(7.0);
        QTest::newRow("missing: default, not fallback")
            << "ColorModeFilterIntensity" << missing << 7.0 << false << QVariant(kTableDefault);
        QTest::newRow("missing, no fallback given")
            << "LightingV3Intensity" << missing << 0.0 << false << QVariant(kTableDefault);
        // This key does have a row, but one without a default, so the caller's 42.0 is used. The
        // next case reaches the fallback because there is no row at all.
        QTest::newRow("missing, no default: fallback")
            << "VignettingIntensity" << missing << 42.0 << false << QVariant(42.0);
        QTest::newRow("not in the table: fallback") << "Opacity" << missing << 100.0 << false << QVariant(100.0);
        // "150" would parse as a number, yet text is not converted here; it counts as the wrong
        // kind and gives the default.
        QTest::newRow("text instead of a number")
            << "GrainIntensity" << QVariant(QStringLiteral("150")) << 3.0 << false << QVariant(kTableDefault);
        // NaN has the right type but is no usable number, so it is treated like a value of the
        // wrong kind.
        QTest::newRow("NaN") << "ExposureBias" << QVariant(nan) << 3.0 << false << QVariant(kTableDefault);
        // A bool is accepted as a number: true reads as 1.0 instead of falling back to the
        // default.
        QTest::newRow("switch as a number") << "ChannelMixerRed" << QVariant(true) << 0.0 << false << QVariant(1.0);
        // clamped(): the same, held to the table's range.
        QTest::newRow("clamped, inside") << "ExposureBias" << QVariant(2.5) << 0.0 << true << QVariant(2.5);
        QTest::newRow("clamped, above") << "ExposureBias" << QVariant(9.0) << 0.0 << true << QVariant(kTableMaximum);
        QTest::newRow("clamped, below") << "VignettedBlurRadius" << QVariant(-3) << 0.0 << true
                                        << QVariant(kTableMinimum);
        // 0.5 is positive, so a reader that merely cut off negative values would let it through;
        // the result must be the table's minimum.
        QTest::newRow("clamped, below a minimum above 0")
            << "GrainSize" << QVariant(0.5) << 0.0 << true << QVariant(kTableMinimum);
        QTest::newRow("clamped, missing")
            << "ArtisticVignettingRoundness" << missing << 0.0 << true << QVariant(kTableDefault);
        // NaN has to be replaced before the range is applied: comparisons with it are false, so it
        // would pass a plain clamp unchanged. The default is expected, not a bound.
        QTest::newRow("clamped, NaN") << "HighlighsLowlightsSeparation" << QVariant(nan) << 0.0 << true
                                      << QVariant(kTableDefault);
        QTest::newRow("clamped, no range in the table")
            << "VignettingIntensity" << QVariant(250.0) << 0.0 << true << QVariant(250.0);
    }
    void numbers()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(double, fallback);
        QFETCH(bool, clamp);
        QFETCH(QVariant, expected);
        const Qov::Dictionary params = holding(key, value);
        const std::string name = key.toStdString();
        // Both functions take the same arguments, so one set of columns serves both and `clamp`
        // picks which one is called.
        const double read = clamp ? Qov::Parameters::clamped(params, name, fallback)
                                  : Qov::Parameters::number(params, name, fallback);
        // The comparison of doubles is relative, so small rounding passes, but an expected 0 is
        // matched by 0 alone.
        QCOMPARE(read, expectedNumber(key, expected));
    }

    // A value read elsewhere (a nested dictionary) is held to the range of the key it stands for.
    void heldToRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("inside") << "HSLMasterHue" << -120.0 << QVariant(-120.0);
        // heldToRange() gets a bare number and no dictionary: the key serves only to find the
        // range. 150.0 is cut to the maximum, while keys without a range or a row leave the number
        // as it is.
        QTest::newRow("above") << "HSLMasterSaturation" << 150.0 << QVariant(kTableMaximum);
        QTest::newRow("below") << "HSLMasterHue" << -400.0 << QVariant(kTableMinimum);
        QTest::newRow("no range") << "VignettingClipping" << -400.0 << QVariant(-400.0);
        QTest::newRow("not in the table") << "Uniformity" << 7.0 << QVariant(7.0);
    }
    void heldToRange()
    {
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(QVariant, expected);
        QCOMPARE(Qov::Parameters::heldToRange(key.toStdString(), value), expectedNumber(key, expected));
    }

    void switches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fallback");
        // `expected` is what flag() returns, `writtenOff` what switchedOff() returns and
        // `writtenOn` what explicitlyOn() returns. Except for HistogramActive, the fallback is the
        // opposite of the expected answer, so a reader that wrongly used it would fail.
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("writtenOff");
        QTest::addColumn<bool>("writtenOn");
        const QVariant missing;
        // switchedOff() and explicitlyOn() answer for a written switch only, never for the default.
        QTest::newRow("missing: default true")
            << "ArtisticVignettingActive" << missing << false << true << false << false;
        // flag() answers false from the table, but switchedOff() stays false too: off by default
        // is not the same as written off.
        QTest::newRow("missing: default false, not fallback")
            << "BlackAndWhiteActive" << missing << true << false << false << false;
        QTest::newRow("missing, no default: fallback")
            << "HistogramActive" << missing << true << true << false << false;
        QTest::newRow("true") << "HazeRemovalActive" << QVariant(true) << false << true << false << true;
        QTest::newRow("false") << "GrainActive" << QVariant(false) << true << false << true << false;
        QTest::newRow("number 0") << "GrainActive" << QVariant(0) << true << false << true << false;
        // Unlike number(), flag() does read text: "false" counts as a written off, and "1" in the
        // next case as a written on.
        QTest::newRow("text false") << "GrainActive" << QVariant(QStringLiteral("false")) << true << false << true
                                    << false;
        QTest::newRow("text 1") << "BlackAndWhiteActive" << QVariant(QStringLiteral("1")) << false << true << false
                                << true;
        // Text that is neither on nor off is treated as not written, so the default answers and
        // both strict questions say no.
        QTest::newRow("other text: default")
            << "FramingOutside" << QVariant(QStringLiteral("maybe")) << true << false << false << false;
        QTest::newRow("list: default") << "TexturingActive" << QVariant(QVariantList{1.0}) << false << true << false
                                       << false;
    }
    void switches()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QFETCH(bool, writtenOff);
        QFETCH(bool, writtenOn);
        const Qov::Dictionary params = holding(key, value);
        const std::string name = key.toStdString();
        // The three functions read the same dictionary. For a readable switch exactly one of the
        // last two is true; for a missing or unreadable one both are false.
        QCOMPARE(Qov::Parameters::flag(params, name, fallback), expected);
        QCOMPARE(Qov::Parameters::switchedOff(params, name), writtenOff);
        QCOMPARE(Qov::Parameters::explicitlyOn(params, name), writtenOn);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("present") << "EdgeTexturingPosition" << QVariant(QStringLiteral("Left")) << "Top"
                                 << "Left";
        // "Random" is the table's default written out, unlike the marks used for numbers, so
        // changing that default in the table means changing this case as well.
        QTest::newRow("missing: default, not fallback") << "EdgeTexturingPosition" << QVariant() << "Top"
                                                        << "Random";
        // An empty text in the table is still a default and beats the fallback "x"; it must not be
        // mistaken for having none.
        QTest::newRow("missing: empty default") << "TextureID" << QVariant() << "x"
                                                << "";
        QTest::newRow("missing, no default: fallback") << "OutputSizeUnit" << QVariant() << "px"
                                                       << "px";
        // The number is not turned into the text "3"; it is the wrong kind, and the default is
        // read instead.
        QTest::newRow("a number: default") << "VignettedBlurMode" << QVariant(3) << ""
                                           << "Vignette";
    }
    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        const std::string read = Qov::Parameters::text(holding(key, value), key.toStdString(), fallback.toStdString());
        QCOMPARE(QString::fromStdString(read), expected);
    }

    void arrays_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // There is no fallback column because numbers() takes none: a key without a default reads
        // as an empty list.
        QTest::addColumn<QVariantList>("expected");
        QTest::newRow("present") << "ArtisticVignettingCenterPoint" << QVariant(QVariantList{0.25, 0.75})
                                 << QVariantList{0.25, 0.75};
        QTest::newRow("missing: default") << "ToneCurveMasterPoints" << QVariant() << QVariantList{0.0, 0.0, 1.0, 1.0};
        QTest::newRow("missing, no default: empty") << "KeystoningPoints" << QVariant() << QVariantList{};
        // A single 0.5 is not taken as a list of one item; the whole default point is read
        // instead.
        QTest::newRow("a number: default") << "VignettedBlurCenterPoint" << QVariant(0.5) << QVariantList{0.5, 0.5};
    }
    void arrays()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariantList, expected);
        const std::vector<double> read = Qov::Parameters::numbers(holding(key, value), key.toStdString());
        // Copied into a QVariantList so that both sides of the comparison have the same type.
        QVariantList got;
        for (const double number : read)
            got << number;
        QCOMPARE(got, expected);
    }
};

QOV_TEST_GUILESS_MAIN(CParameterReaderTest)
#include "tst_parameterReader.moc"
