#include <qovTestSupport.h>

#include <Qov/LuaSerializer.h>

#include <QString>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(Qov::Value)
Q_DECLARE_METATYPE(Qov::ValueType)

using Qov::Dictionary;
using Qov::LuaSerializer;
using Qov::Value;

namespace Qov {
// Readable failure messages for QCOMPARE.
char* toString(const Value& value)
{
    return qstrdup(value.StringRepr().c_str());
}
} // namespace Qov

namespace {

// A dictionary holding every kind of value, awkward texts and awkward keys.
Dictionary everyKind()
{
    Dictionary slice;
    slice.SetValueForKey("Hue", -12);
    slice.SetValueForKey("Label", "Red");
    Qov::ValueArray slices{slice, slice};
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);

    Dictionary d;
    d.SetValueForKey("BoolTrue", true);
    d.SetValueForKey("BoolFalse", false);
    d.SetValueForKey("IntMin", std::numeric_limits<int32_t>::min());
    d.SetValueForKey("IntMax", std::numeric_limits<int32_t>::max());
    d.SetValueForKey("UnsignedMax", std::numeric_limits<uint32_t>::max());
    d.SetValueForKey("UnsignedZero", 0u);
    d.SetValueForKey("Doubles",
                     Qov::ValueArray{0.1, -0.0, 1.0, 1e300, 5e-324, -2.5e-7, 123456789012.0,
                                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()});
    d.SetValueForKey("Quotes", "say \"hi\" and 'bye' \\ [[ ]] ]=]");
    d.SetValueForKey("Newlines", "line1\nline2\r\nend\t!");
    d.SetValueForKey("Utf8", "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    d.SetValueForKey("AllBytes", allBytes);
    d.SetValueForKey("Empty", "");
    d.SetValueForKey("EmptyArray", Qov::ValueArray());
    d.SetValueForKey("EmptyDictionary", Dictionary());
    d.SetValueForKey("Bytes", Qov::ByteArray(allBytes.data(), allBytes.size()));
    d.SetValueForKey("EmptyBytes", Qov::ByteArray());
    d.SetValueForKey("Slices", slices);
    d.SetValueForKey("NestedArrays", Qov::ValueArray{Qov::ValueArray{1, 2}, Qov::ValueArray()});
    d.SetValueForKey("Missing", Value());
    d.SetValueForKey("with space", 1);
    d.SetValueForKey("end", 2);
    d.SetValueForKey("", 3);
    d.SetValueForKey("1abc", 4);
    d.SetValueForKey("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", 5);
    d.SetValueForKey(std::string("\xFF\x00", 2), 6);
    return d;
}

std::string nested(int depth)
{
    return std::string(size_t(depth), '{') + std::string(size_t(depth), '}');
}

} // namespace

class CLuaSerializerTest : public QObject
{
    Q_OBJECT
private slots:
    // A dictionary with every kind and awkward texts reads back equal, also
    // after the text went through a QString (as the program stores it).
    void roundTripEveryKind()
    {
        const Dictionary original = everyKind();
        LuaSerializer serializer(0);
        std::string text;
        QVERIFY(serializer.Write("value", Value(original), text));
        QVERIFY(text.find("value") != std::string::npos);
        const QString stored = QString::fromStdString(text);
        QCOMPARE(stored.toStdString(), text); // valid UTF-8 throughout

        const std::unique_ptr<Value> read = serializer.Read("value", stored.toStdString());
        QVERIFY2(read, serializer.LastError().c_str());
        QCOMPARE(read->Type(), Qov::ValueType::kDictionary);
        QVERIFY(read->AsDictionary() == original);
        QCOMPARE(read->StringRepr(), Value(original).StringRepr());
        QVERIFY(std::isnan(read->AsDictionary()["Doubles"].AsValueArray()[9].AsDouble()));
        QCOMPARE(read->AsDictionary()["UnsignedMax"].Type(), Qov::ValueType::kUnsignedInt);
    }

    // Several assignments in one text: each name gives its own value, the
    // last assignment of a name wins (a leading byte-order mark is skipped),
    // and an unassigned name gives null.
    void readsOneVariableAmongSeveral()
    {
        LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
        Dictionary initial;
        initial.SetValueForKey("Exposure", 0.5);
        Dictionary result;
        result.SetValueForKey("Exposure", 1.5);
        std::string buffer;
        QVERIFY(serializer.Write("initial", Value(initial), buffer));
        QVERIFY(serializer.Write("result", Value(result), buffer));

        std::unique_ptr<Value> read = serializer.Read("initial", buffer);
        QVERIFY(read);
        QVERIFY(read->AsDictionary() == initial);
        read = serializer.Read("result", buffer);
        QVERIFY(read);
        QVERIFY(read->AsDictionary() == result);

        QVERIFY(!serializer.Read("Dictionary", buffer));
        QVERIFY(!serializer.LastError().empty());

        read = serializer.Read("x", "\xEF\xBB\xBFx = 1; local x = 2 x=3\n");
        QVERIFY(read);
        QCOMPARE(*read, Value(3));
        QVERIFY(serializer.LastError().empty());
    }

    // A hand-written file in the dialect (comments, both quotes, long
    // strings, escapes, trailing separators) reads as written.
    void readsHandWrittenFile()
    {
        const std::string text = R"lua(-- Feature toggles
--[[ a block comment
     over two lines ]]
settings = {
    EnableGrain = true;   -- trailing comment
    Threads = 8,
    ['Odd Key'] = 'single \'quoted\'',
    Escapes = "\65\x42\u{43}\z
               D\
E",
    Long = [==[
first line
]] still inside]==],
    Curve = { 0.0, .5, 5., 1e3, -0x0 == nil and 1 or 2 },
}
)lua";
        LuaSerializer serializer;
        // The "expression" inside Curve makes this text invalid...
        QVERIFY(!serializer.Read("settings", text));
        QVERIFY(serializer.LastError().find("line 14") != std::string::npos);

        // ...and without it the file reads.
        std::string valid = text;
        valid.replace(valid.find(", -0x0 == nil and 1 or 2"), std::string(", -0x0 == nil and 1 or 2").size(), ",");
        const std::unique_ptr<Value> read = serializer.Read("settings", valid);
        QVERIFY2(read, serializer.LastError().c_str());
        const Dictionary settings = read->AsDictionary();
        QCOMPARE(settings.Count(), 6);
        QCOMPARE(settings["EnableGrain"], Value(true));
        QCOMPARE(settings["Threads"], Value(8));
        QCOMPARE(settings["Odd Key"], Value("single 'quoted'"));
        QCOMPARE(settings["Escapes"], Value("ABCD\nE"));
        QCOMPARE(settings["Long"], Value("first line\n]] still inside"));
        QCOMPARE(settings["Curve"], Value(Qov::ValueArray{0.0, 0.5, 5.0, 1000.0}));
    }

    // Number literals take the kind their form says.
    void numbersReadByKind_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<Value>("expected");
        QTest::newRow("int") << QByteArray("42") << Value(42);
        QTest::newRow("int min") << QByteArray("-2147483648") << Value(std::numeric_limits<int32_t>::min());
        QTest::newRow("above int is unsigned") << QByteArray("2147483648") << Value(2147483648u);
        QTest::newRow("above unsigned is double") << QByteArray("4294967296") << Value(4294967296.0);
        QTest::newRow("below int is double") << QByteArray("-2147483649") << Value(-2147483649.0);
        QTest::newRow("hexadecimal is unsigned") << QByteArray("0xFF") << Value(255u);
        QTest::newRow("fraction") << QByteArray("-1.25") << Value(-1.25);
        QTest::newRow("exponent") << QByteArray("1e3") << Value(1000.0);
        QTest::newRow("huge is infinity") << QByteArray("1e999") << Value(std::numeric_limits<double>::infinity());
        QTest::newRow("tiny is zero") << QByteArray("-1e-999") << Value(0.0);
        QTest::newRow("many digits") << QByteArray("123456789012345678901234567890") << Value(1.2345678901234568e29);
    }
    void numbersReadByKind()
    {
        QFETCH(QByteArray, literal);
        QFETCH(Value, expected);
        LuaSerializer serializer;
        const std::unique_ptr<Value> read = serializer.Read("value", "value = " + literal.toStdString());
        QVERIFY2(read, serializer.LastError().c_str());
        QCOMPARE(*read, expected);
        QCOMPARE(read->Type(), expected.Type());
    }

    // Texts outside the data dialect fail cleanly with a reason, never run
    // anything and never crash.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        std::string written;
        Dictionary d = everyKind();
        LuaSerializer().Write("value", Value(d), written);
        QTest::newRow("truncated text") << QByteArray::fromStdString(written.substr(0, written.size() / 2));
        QTest::newRow("truncated string") << QByteArray("value = \"abc");
        QTest::newRow("truncated long comment") << QByteArray("--[[ value = 1");
        QTest::newRow("function call") << QByteArray("value = os.execute(\"rm -rf /\")");
        QTest::newRow("statement call") << QByteArray("print(\"x\") value = 1");
        QTest::newRow("call with table") << QByteArray("value = f{1}");
        QTest::newRow("method call") << QByteArray("value = x:y()");
        QTest::newRow("arithmetic") << QByteArray("value = 1 + 2");
        QTest::newRow("concatenation") << QByteArray("value = \"a\" .. \"b\"");
        QTest::newRow("variable") << QByteArray("other = 1 value = other");
        QTest::newRow("field assignment") << QByteArray("value.x = 1");
        QTest::newRow("function definition") << QByteArray("value = function() end");
        QTest::newRow("deep nesting") << QByteArray::fromStdString("value = " + nested(100000));
        QTest::newRow("one level too deep")
            << QByteArray::fromStdString("value = " + nested(LuaSerializer::kMaxDepth + 1));
        QTest::newRow("keys and positions mixed") << QByteArray("value = {1, a = 2}");
        QTest::newRow("unknown tag") << QByteArray("value = {[0] = \"set\"}");
        QTest::newRow("integer key") << QByteArray("value = {[1] = 2}");
        QTest::newRow("odd hexadecimal bytes") << QByteArray("value = {[0] = \"bytes\", \"abc\"}");
        QTest::newRow("hexadecimal too large") << QByteArray("value = 0x100000000");
        QTest::newRow("malformed number") << QByteArray("value = 1e");
        QTest::newRow("invalid escape") << QByteArray("value = \"\\q\"");
        QTest::newRow("escape too large") << QByteArray("value = \"\\256\"");
        QTest::newRow("reserved word as name") << QByteArray("end = 1");
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\x01value = 1", 12);
    }
    void refusals()
    {
        QFETCH(QByteArray, text);
        LuaSerializer serializer;
        QVERIFY(!serializer.Read("value", text.toStdString()));
        QVERIFY(!serializer.LastError().empty());
    }

    // The depth limit itself still reads; a name that is not assigned in a
    // valid text is refused with its own reason.
    void limitsAndWrongName()
    {
        LuaSerializer serializer;
        QVERIFY2(serializer.Read("value", "value = " + nested(LuaSerializer::kMaxDepth)),
                 serializer.LastError().c_str());
        QVERIFY(!serializer.Read("other", "value = 1"));
        QVERIFY(serializer.LastError().find("other") != std::string::npos);
    }

    // A 100 MB text (one string literal) is refused before parsing.
    void refusesHugeText()
    {
        std::string text = "value = \"";
        text.append(size_t(100) * 1024 * 1024, 'a');
        text += '"';
        LuaSerializer serializer;
        QVERIFY(!serializer.Read("value", text));
        QVERIFY(serializer.LastError().find("limit") != std::string::npos);
    }

    // Write refuses names that are not Lua identifiers and values nested
    // deeper than the reader accepts, leaving the output as it was.
    void writeRefusals()
    {
        LuaSerializer serializer;
        std::string text = "kept";
        for (const char* name : {"", "1abc", "end", "a b", "a.b"}) {
            QVERIFY2(!serializer.Write(name, Value(1), text), name);
            QVERIFY(!serializer.LastError().empty());
        }
        Value deep(1);
        for (int i = 0; i < LuaSerializer::kMaxDepth + 1; ++i)
            deep = Value(Qov::ValueArray{deep});
        QVERIFY(!serializer.Write("value", deep, text));
        QCOMPARE(text, std::string("kept"));
    }
};

QOV_TEST_GUILESS_MAIN(CLuaSerializerTest)
#include "tst_luaSerializer.moc"
