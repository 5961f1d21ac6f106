/*
 * Pins down how Qov::Value converts between kinds, compares, and turns into text and back. Samples
 * are read through the As... methods with their ok flags, compared by kind and content, and sent
 * through StringRepr and ComputeCast, which must return an equal value. sampleDictionary feeds
 * several of these tests, so a change to its entries also changes the exact text that
 * stringReprIsStable expects. The toString overloads serve the failure output of QCOMPARE.
 */
#include <qovTestSupport.h>

#include <Qov/Value.h>

#include <cmath>
#include <limits>

// QtTest needs the metatype to store a Value in a data column and fetch it again.
Q_DECLARE_METATYPE(Qov::Value)

using Qov::Value;
using Qov::ValueType;

namespace Qov {
// Readable failure messages for QCOMPARE.
char* toString(const Value& value)
{
    // QCOMPARE frees the returned text with delete[], so it has to be a separate qstrdup copy and
    // not a pointer into a std::string.
    return qstrdup(value.StringRepr().c_str());
}
char* toString(const Dictionary& dictionary)
{
    return qstrdup(dictionary.StringRepr().c_str());
}
} // namespace Qov

namespace {

// The keys are set out of alphabetical order, so the fixed text in stringReprIsStable also shows
// that output is sorted. "odd key" is no identifier, and its text needs escapes.
Qov::Dictionary sampleDictionary()
{
    Qov::Dictionary inner;
    inner.SetValueForKey("Hue", 12);
    inner.SetValueForKey("Label", "Red");
    Qov::Dictionary d;
    d.SetValueForKey("ExposureBias", 0.5);
    d.SetValueForKey("HSLActive", true);
    d.SetValueForKey("Seed", 7u);
    d.SetValueForKey("CropRect", Qov::ValueArray{0.0, 0.0, 1.0, 1.0});
    d.SetValueForKey("Slice", inner);
    d.SetValueForKey("odd key", "say \"hi\"\n");
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    d.SetValueForKey("Counts", Qov::ByteArray(bytes, sizeof bytes));
    return d;
}

} // namespace

class CValueTest : public QObject
{
    Q_OBJECT
private slots:
    // Every reader accepts every kind: numbers convert among themselves with
    // truncation and saturation, texts are never parsed, missing reads as 0.
    void readsAcrossKinds_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<uint>("asUnsigned");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<QByteArray>("asString");
        // True only where AsInt and AsUnsignedInt both report success; a value that fits just one
        // of them has false here.
        QTest::addColumn<bool>("numberOk");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("invalid") << Value() << false << 0 << 0u << 0.0 << QByteArray() << false;
        QTest::newRow("bool true") << Value(true) << true << 1 << 1u << 1.0 << QByteArray() << true;
        // -7 fits an int but no unsigned, where it reads as 0, so numberOk is false.
        QTest::newRow("int -7") << Value(-7) << true << -7 << 0u << -7.0 << QByteArray() << false;
        QTest::newRow("int 0") << Value(0) << false << 0 << 0u << 0.0 << QByteArray() << true;
        // 4000000000 is above the largest int, 2147483647, so AsInt stops there while
        // AsUnsignedInt gives the full value.
        QTest::newRow("unsigned above int range") << Value(4000000000u) << true << std::numeric_limits<int>::max()
                                                  << 4000000000u << 4e9 << QByteArray() << false;
        // Losing the fraction does not count as a failure: 2.9 reads as 2 and ok stays true.
        QTest::newRow("double 2.9 truncates") << Value(2.9) << true << 2 << 2u << 2.9 << QByteArray() << true;
        QTest::newRow("double -2.9 truncates") << Value(-2.9) << true << -2 << 0u << -2.9 << QByteArray() << false;
        QTest::newRow("double 1e20 saturates") << Value(1e20) << true << std::numeric_limits<int>::max()
                                               << std::numeric_limits<uint>::max() << 1e20 << QByteArray() << false;
        QTest::newRow("double -1e20 saturates")
            << Value(-1e20) << true << std::numeric_limits<int>::min() << 0u << -1e20 << QByteArray() << false;
        // NaN reads as false and as 0, although a plain C++ conversion of NaN to bool gives true.
        QTest::newRow("double NaN") << Value(nan) << false << 0 << 0u << nan << QByteArray() << false;
        QTest::newRow("text true is not a bool")
            << Value("true") << false << 0 << 0u << 0.0 << QByteArray("true") << false;
        QTest::newRow("text 12 is not a number") << Value("12") << false << 0 << 0u << 0.0 << QByteArray("12") << false;
        QTest::newRow("dictionary") << Value(sampleDictionary()) << false << 0 << 0u << 0.0 << QByteArray() << false;
        QTest::newRow("array") << Value(Qov::ValueArray{1.0}) << false << 0 << 0u << 0.0 << QByteArray() << false;
    }
    void readsAcrossKinds()
    {
        QFETCH(Value, value);
        QFETCH(bool, asBool);
        QFETCH(int, asInt);
        QFETCH(uint, asUnsigned);
        QFETCH(double, asDouble);
        QFETCH(QByteArray, asString);
        QFETCH(bool, numberOk);

        QCOMPARE(value.AsBool(), asBool);
        QCOMPARE(value.AsInt(), asInt);
        QCOMPARE(value.AsUnsignedInt(), asUnsigned);
        // NaN is unequal to itself under ==, so it is recognised with isnan instead of being
        // compared.
        if (std::isnan(asDouble))
            QVERIFY(std::isnan(value.AsDouble()));
        else
            QCOMPARE(value.AsDouble(), asDouble);
        QCOMPARE(QByteArray::fromStdString(value.AsString()), asString);
        const bool isText = value.Type() == ValueType::kString;
        QCOMPARE(value.AsCStr() != nullptr, isText);
        // In rows that expect success both flags start false, so each reader has to set its own
        // flag to true. In the other rows one reader reporting failure is enough.
        bool ok = !numberOk;
        value.AsInt(&ok);
        bool unsignedOk = false;
        value.AsUnsignedInt(&unsignedOk);
        QCOMPARE(ok && unsignedOk, numberOk);
        // Starts as the opposite of the expected result, so AsString must write the flag on
        // success and on failure.
        bool textOk = !isText;
        value.AsString(&textOk);
        QCOMPARE(textOk, isText);
        // Structured readers give empty containers for other kinds.
        if (value.Type() != ValueType::kDictionary)
            QCOMPARE(value.AsDictionary().Count(), 0);
        if (value.Type() != ValueType::kValueArray)
            QCOMPARE(value.AsValueArray().Count(), 0);
        // No row holds a byte array, so this needs no check of the kind; a text does not read as
        // bytes either.
        QCOMPARE(value.AsByteArray().Count(), size_t(0));
    }

    // Equality needs the same kind: 1, 1u, 1.0 and true are four different
    // values; NaN equals NaN and -0.0 equals 0.0 with the same text.
    void equalityIsByKindAndContent()
    {
        // Each value is compared with all five, itself included, so only the pairs with i == j may
        // be equal.
        const Value kinds[] = {Value(1), Value(1u), Value(1.0), Value(true), Value("1")};
        for (size_t i = 0; i < std::size(kinds); ++i) {
            for (size_t j = 0; j < std::size(kinds); ++j) {
                QCOMPARE(kinds[i] == kinds[j], i == j);
                // The texts have to differ as well, or ComputeCast could not restore the kind: an
                // unsigned is written in hexadecimal (7u gives 0x7) and a whole double keeps its
                // point (1.0).
                QCOMPARE(kinds[i].StringRepr() == kinds[j].StringRepr(), i == j);
            }
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(Value(nan) == Value(nan));
        QVERIFY(Value(-0.0) == Value(0.0));
        QCOMPARE(Value(-0.0).StringRepr(), Value(0.0).StringRepr());
        QVERIFY(Value(sampleDictionary()) == Value(sampleDictionary()));
        // Both containers are empty, so the kind is the only difference left.
        QVERIFY(Value(Qov::ValueArray()) != Value(Qov::Dictionary()));
        QVERIFY(Value(Qov::ValueArray{1.0, 2.0}) != Value(Qov::ValueArray{2.0, 1.0}));
    }

    // The text form is fixed: the same dictionary gives this exact text in
    // every run and every build, whatever order its keys were set in.
    void stringReprIsStable()
    {
        // Keys come in byte order, capitals before small letters, which puts "odd key" last. It is
        // also the one key written in brackets and quotes. The byte array becomes a table tagged
        // with [0] = "bytes", followed by its hexadecimal digits: 0x00, 0xAB, 0xFF give 00abff.
        const std::string expected =
            "{Counts = {[0] = \"bytes\", \"00abff\"}, CropRect = {0.0, 0.0, 1.0, 1.0}, ExposureBias = 0.5, "
            "HSLActive = true, Seed = 0x7, Slice = {Hue = 12, Label = \"Red\"}, [\"odd key\"] = \"say \\\"hi\\\"\\n\"}";
        QCOMPARE(QByteArray::fromStdString(Value(sampleDictionary()).StringRepr()),
                 QByteArray::fromStdString(expected));

        Qov::Dictionary reversed;
        const Qov::Dictionary original = sampleDictionary();
        const std::vector<std::string> keys = original.GetKeys();
        // Setting the same entries from the last key to the first changes the insertion order but
        // not the content.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            reversed.SetValueForKey(*it, original.GetValueForKey(*it));
        QCOMPARE(reversed.StringRepr(), original.StringRepr());
    }

    // ComputeCast reads back every text StringRepr writes; other text fails.
    void computeCastReadsStringRepr_data()
    {
        QTest::addColumn<Value>("value");
        // A missing value has a text of its own that reads back with ok true, so callers must tell
        // failure by ok and not by the kind of the result.
        QTest::newRow("invalid") << Value();
        QTest::newRow("false") << Value(false);
        QTest::newRow("int min") << Value(std::numeric_limits<int32_t>::min());
        QTest::newRow("unsigned max") << Value(std::numeric_limits<uint32_t>::max());
        QTest::newRow("double 0.1") << Value(0.1);
        // Written without its decimal part, 3.0 would read back as an int and fail the comparison
        // of kinds.
        QTest::newRow("double whole") << Value(3.0);
        QTest::newRow("double tiny") << Value(5e-324);
        QTest::newRow("double infinity") << Value(-std::numeric_limits<double>::infinity());
        // The explicit length of 7 keeps what follows the NUL: a, NUL, b, a quote, a backslash,
        // 0x01 and 0xFF.
        QTest::newRow("text") << Value(std::string("a\0b\"\\\x01\xff", 7));
        QTest::newRow("dictionary") << Value(sampleDictionary());
        QTest::newRow("empty array") << Value(Qov::ValueArray());
        QTest::newRow("empty bytes") << Value(Qov::ByteArray());
    }
    void computeCastReadsStringRepr()
    {
        QFETCH(Value, value);
        bool ok = false;
        const Value cast = Value::ComputeCast(value.StringRepr(), &ok);
        QVERIFY(ok);
        QVERIFY(cast == value);
        QCOMPARE(cast.Type(), value.Type());
    }

    // Text that is not one literal gives an invalid value and ok false.
    void computeCastRefusesOtherText()
    {
        // In order: nothing at all, a bare name, a second literal after the first, an unclosed
        // table, a call and arithmetic.
        for (const char* text : {"", "abc", "1 2", "{", "f()", "1 + 2"}) {
            bool ok = true;
            const Value cast = Value::ComputeCast(text, &ok);
            QVERIFY2(!ok, text);
            QVERIFY(!cast.IsValid());
        }
    }

    // Texts keep every byte (NUL included); a null C string is an empty text.
    void textKeepsItsBytes()
    {
        // Without the length the constructor would stop at the NUL and keep only "a".
        const std::string withNul("a\0b", 3);
        const Value text(withNul);
        QCOMPARE(text.AsString().size(), size_t(3));
        QCOMPARE(text.AsStringView(), std::string_view(withNul));
        // The C string view of the same text ends at the first NUL, so code that needs all three
        // bytes has to use AsString or AsStringView.
        QCOMPARE(std::string(text.AsCStr()), std::string("a"));
        // C++ prefers converting a pointer to bool over building a std::string from it, so the
        // check of the kind makes sure that a const char* is taken as text.
        const char* null = nullptr;
        QCOMPARE(Value(null).Type(), ValueType::kString);
        QCOMPARE(Value(null).AsString(), std::string());
    }
};

QOV_TEST_GUILESS_MAIN(CValueTest)
#include "tst_value.moc"
