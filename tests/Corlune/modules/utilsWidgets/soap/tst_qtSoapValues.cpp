/*
 * Checks the value classes that SOAP messages are made of: type names, namespace prefixes, shared
 * pointers, simple values, structs, arrays and the factory that chooses among them. Two helpers
 * form the route through the tests: rootOf turns XML text into an element to parse, and
 * writtenElement lets a value write itself as an element whose attributes and text are then
 * examined. The namespace registry and the type factory are singletons, so what one test registers
 * is still there in the next. Refused array inserts show as warnings, which the tests announce
 * beforehand.
 */
#include <qovTestSupport.h>

#include <utilsWidgets/soap/qtSoapArray.h>
#include <utilsWidgets/soap/qtSoapMessage.h>
#include <utilsWidgets/soap/qtSoapTypeFactory.h>

#include <QDomDocument>
#include <QDomImplementation>

using namespace QOV_ztnv7;

namespace {

// The writer spreads its attributes over these namespaces: type belongs to the schema instance,
// arrayType to the encoding and position to the envelope. attributeNS finds an attribute only
// under its own URI.
const QString kSchemaInstanceUri = QStringLiteral("http://www.w3.org/1999/XMLSchema-instance");
const QString kEncodingUri = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kEnvelopeUri = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The root element of an XML text, parsed with namespaces.
QDomElement rootOf(const QString& xml)
{
    static QList<QDomDocument> keep; // documents must outlive their elements
    QDomDocument document;
    // QVERIFY cannot be used here, as it returns without a value from a function that has to
    // return an element. A broken fixture therefore ends the whole run.
    if (!document.setContent(xml, true))
        qFatal("bad fixture: %s", qPrintable(xml));
    // QDomDocument is a handle to a shared tree, so the stored copy keeps alive the same tree that
    // the returned element belongs to.
    keep.append(document);
    return document.documentElement();
}

// Counts destructions, to see when shared values are freed.
class CCountedValue : public QtSoapSimpleType
{
public:
    // The counter is borrowed and has to outlive the value, since the destructor writes to it.
    explicit CCountedValue(int* destroyed)
        : QtSoapSimpleType(QtSoapQName(QStringLiteral("counted")), 1)
        , m_destroyed(destroyed)
    {
    }
    // The tests hold this object through a pointer to QtSoapType. The count rises only because the
    // base destructor is virtual and deletion through it reaches this one.
    ~CCountedValue() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Gives the tests the array's size and element-type texts.
class CArrayTexts : public QtSoapArray
{
public:
    using QtSoapArray::QtSoapArray;
    using QtSoapArray::arraySizeString;
    using QtSoapArray::arrayTypeString;
};

QDomElement writtenElement(const QtSoapType& value)
{
    // The variable is not used again, but constructing a message registers the standard prefixes.
    // Without it the output would depend on what an earlier test registered, such as env for the
    // envelope namespace.
    QtSoapMessage registerDefaultPrefixes;
    QDomDocument document = QDomImplementation().createDocument(QString(), QStringLiteral("placeholder"),
                                                                QDomDocumentType());
    // A document can have one root element only, so the placeholder has to go before the value's
    // element is appended.
    document.removeChild(document.firstChild());
    // The value creates its element for this document but does not insert it; the append below
    // does that.
    QDomElement element = value.toDomElement(document);
    document.appendChild(element);
    return element;
}

} // namespace

class CQtSoapValuesTest : public QObject
{
    Q_OBJECT
private slots:
    // Every written type name maps back to its kind; odd names and numbers give Other / "other".
    void typeNameTable()
    {
        // The loop steps through the enum by number, so it covers the kinds from Duration to
        // UnsignedByte in order of declaration. Array and Struct have to stay outside this range,
        // because their names do not map back.
        for (int i = QtSoapType::Duration; i <= QtSoapType::UnsignedByte; ++i) {
            const auto type = static_cast<QtSoapType::Type>(i);
            QCOMPARE(QtSoapType::nameToType(QtSoapType::typeToName(type)), type);
        }
        // The written form has its own capitals, while reading ignores case and surrounding
        // blanks, so both spellings lead to the same kind.
        QCOMPARE(QtSoapType::typeToName(QtSoapType::NMTOKEN), QStringLiteral("NMToken"));
        QCOMPARE(QtSoapType::nameToType(QStringLiteral("  NMTOKEN ")), QtSoapType::NMTOKEN);
        QCOMPARE(QtSoapType::nameToType(QStringLiteral("hexBinary")), QtSoapType::HexBinary);
        QCOMPARE(QtSoapType::nameToType(QStringLiteral("nonPositiveInteger")), QtSoapType::NonPositiveInteger);
        // Structs and arrays are recognised by other means than the name table, so these names
        // read as Other although Struct does have a written name.
        QCOMPARE(QtSoapType::nameToType(QStringLiteral("array")), QtSoapType::Other);
        QCOMPARE(QtSoapType::nameToType(QStringLiteral("struct")), QtSoapType::Other);
        QCOMPARE(QtSoapType::typeToName(static_cast<QtSoapType::Type>(99)), QStringLiteral("other"));
        QCOMPARE(QtSoapType::typeToName(QtSoapType::Struct), QStringLiteral("struct"));
    }

    // Prefixes are kept per exact URI; a new message restores the envelope prefix.
    void namespacePrefixes()
    {
        QtSoapNamespaces& registry = QtSoapNamespaces::instance();
        QCOMPARE(registry.prefixFor(QStringLiteral("urn:never")), QString());
        registry.registerNamespace(QStringLiteral("p"), QStringLiteral("urn:twice"));
        // The later registration wins: urn:twice first has p, then q.
        registry.registerNamespace(QStringLiteral("q"), QStringLiteral("urn:twice"));
        QCOMPARE(registry.prefixFor(QStringLiteral("urn:twice")), QStringLiteral("q"));
        // The registry compares URIs with their case, unlike the lookup in a struct.
        QCOMPARE(registry.prefixFor(kEnvelopeUri.toUpper()), QString());

        // The standard prefix is overwritten on purpose, so the check after the next line can only
        // pass if the message constructor registers it again.
        registry.registerNamespace(QStringLiteral("env"), kEnvelopeUri);
        QtSoapMessage message;
        QCOMPARE(registry.prefixFor(kEnvelopeUri), QStringLiteral("SOAP-ENV"));

        QtSoapQName name(QStringLiteral("Envelope"), kEnvelopeUri);
        // Assigning a plain string replaces the whole name and does not keep the old URI: Body
        // ends up in no namespace.
        name = QStringLiteral("Body");
        QCOMPARE(name.name(), QStringLiteral("Body"));
        QCOMPARE(name.uri(), QString());
    }

    // Shared pointers free their value with the last copy; a null one frees nothing.
    void sharedPointers()
    {
        int destroyed = 0;
        {
            QtSmartPtr<QtSoapType> first(new CCountedValue(&destroyed));
            {
                QtSmartPtr<QtSoapType> second = first;
                QtSmartPtr<QtSoapType> third;
                third = second;
                // The count goes from 1 for first to 2 with the copy and to 3 with the assignment.
                // Leaving the block brings it back to 1, so nothing is destroyed yet.
                QCOMPARE(first.useCount(), 3);
            }
            QCOMPARE(destroyed, 0);
        }
        // The last pointer is gone, and the value was freed once and not once per copy.
        QCOMPARE(destroyed, 1);

        QtSmartPtr<QtSoapType> empty;
        // Copying a null pointer has to work without a value to count, and both destructors then
        // run on null.
        QtSmartPtr<QtSoapType> copy(empty);
        QCOMPARE(copy.ptr(), nullptr);
    }

    // Simple values write their namespace, an xsi type attribute and their text.
    void simpleValueWriting()
    {
        // The prefix is registered first so that the writer can use a instead of having none for
        // urn:a.
        QtSoapNamespaces::instance().registerNamespace(QStringLiteral("a"), QStringLiteral("urn:a"));
        const QDomElement text = writtenElement(
            QtSoapSimpleType(QtSoapQName(QStringLiteral("platform"), QStringLiteral("urn:a")), QStringLiteral("Win")));
        QCOMPARE(text.namespaceURI(), QStringLiteral("urn:a"));
        QCOMPARE(text.prefix(), QStringLiteral("a"));
        QCOMPARE(text.localName(), QStringLiteral("platform"));
        QCOMPARE(text.attributeNS(kSchemaInstanceUri, QStringLiteral("type")), QStringLiteral("xsd:string"));
        QCOMPARE(text.text(), QStringLiteral("Win"));

        // The extra argument 42 leaves no trace in the checked type or text.
        const QDomElement flag = writtenElement(QtSoapSimpleType(QtSoapQName(QStringLiteral("f")), true, 42));
        QCOMPARE(flag.attributeNS(kSchemaInstanceUri, QStringLiteral("type")), QStringLiteral("xsd:boolean"));
        QCOMPARE(flag.text(), QStringLiteral("true"));
        // A name without a URI is written as an element in no namespace.
        QCOMPARE(flag.namespaceURI(), QString());

        const QDomElement number = writtenElement(QtSoapSimpleType(QtSoapQName(QStringLiteral("n")), 7));
        QCOMPARE(number.attributeNS(kSchemaInstanceUri, QStringLiteral("type")), QStringLiteral("xsd:int"));
        QCOMPARE(number.text(), QStringLiteral("7"));
    }

    // Simple values parse by their type attribute, with the exact type-error text.
    void simpleValueParsing_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        const QString noError = QStringLiteral("Unknown error");
        QTest::newRow("int") << "<n type=\"int\">-12</n>" << true << int(QtSoapType::Int) << QVariant(-12) << noError;
        // When parsing fails, the test stops after the error text, so the type and value of this
        // row are not compared.
        QTest::newRow("int not a number") << "<n type=\"int\">abc</n>" << false << int(QtSoapType::Int) << QVariant()
                                          << "Type error at element \"n\"";
        // Empty content is no type error but counts as 0. The xsd prefix of the type plays no
        // part.
        QTest::newRow("int empty") << "<n type=\"xsd:int\"></n>" << true << int(QtSoapType::Int) << QVariant(0)
                                   << noError;
        // A number with a fraction is accepted for an int, but its value is 0 and not 3, so
        // success alone does not prove that the number was an integer.
        QTest::newRow("int with fraction")
            << "<n type=\"int\">3.5</n>" << true << int(QtSoapType::Int) << QVariant(0) << noError;
        QTest::newRow("boolean blanks and case")
            << "<b type=\"boolean\"> TRUE </b>" << true << int(QtSoapType::Boolean) << QVariant(true) << noError;
        // Text that is neither true nor false does not fail the parse; the value is merely
        // invalid. Callers have to look at the value and not only at the result of parse.
        QTest::newRow("boolean other text")
            << "<b type=\"boolean\">yes</b>" << true << int(QtSoapType::Boolean) << QVariant() << noError;
        // Without a type attribute the kind is String, and 12 stays text.
        QTest::newRow("no type attribute")
            << "<s>12</s>" << true << int(QtSoapType::String) << QVariant(QStringLiteral("12")) << noError;
        // The date keeps its kind but is stored as the text received, not as a QDateTime.
        QTest::newRow("dateTime") << "<d type=\"xsd:dateTime\">2024-01-02T03:04:05</d>" << true
                                  << int(QtSoapType::DateTime) << QVariant(QStringLiteral("2024-01-02T03:04:05"))
                                  << noError;
        QTest::newRow("double") << "<d type=\"double\">2.5</d>" << true << int(QtSoapType::Double) << QVariant(2.5)
                                << noError;
        // 5000000000 is above the largest 32-bit int, 2147483647, so the value has to be held in a
        // 64-bit type.
        QTest::newRow("long beyond 32 bits") << "<l type=\"xsd:long\">5000000000</l>" << true << int(QtSoapType::Long)
                                             << QVariant(qlonglong(5000000000LL)) << noError;
        QTest::newRow("negative long") << "<l type=\"long\">-9000000000</l>" << true << int(QtSoapType::Long)
                                       << QVariant(qlonglong(-9000000000LL)) << noError;
        // This is the largest 64-bit unsigned number, which no signed type of that width can hold,
        // so the value has to stay unsigned.
        QTest::newRow("unsignedLong maximum")
            << "<u type=\"unsignedLong\">18446744073709551615</u>" << true << int(QtSoapType::UnsignedLong)
            << QVariant(qulonglong(18446744073709551615ULL)) << noError;
    }
    void simpleValueParsing()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        QtSoapSimpleType parsed;
        QCOMPARE(parsed.parse(rootOf(xml)), ok);
        // The error text is compared for successful rows too, where it still has its initial
        // wording.
        QCOMPARE(parsed.errorString(), error);
        if (!ok)
            return;
        QCOMPARE(int(parsed.type()), type);
        QCOMPARE(parsed.value(), value);
        QCOMPARE(parsed.name().name(), rootOf(xml).tagName());
    }

    // Structs skip comments and report the first child they cannot read, keeping no items.
    void structParsing_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::newRow("comment then element") << "<s><!-- note --><b>1</b></s>" << true << 1 << QString();
        QTest::newRow("text first") << "<s>text<b>1</b></s>" << false << 0
                                    << "In the struct element s, the 0th child is not an element.";
        // Children are counted from 0, so n is child 1. The first child was read without trouble,
        // yet the count is 0: a failed parse keeps nothing.
        QTest::newRow("child not a value") << "<s><a>1</a><n type=\"int\">abc</n></s>" << false << 0
                                           << "In the struct element s, child #1, n, was not recognized as a SOAP "
                                              "type.";
    }
    void structParsing()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, error);
        QtSoapStruct parsed;
        QCOMPARE(parsed.parse(rootOf(xml)), ok);
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(parsed.count(), qsizetype(count));
        if (ok)
            QCOMPARE(parsed[0].name().name(), QStringLiteral("b"));
        else
            QCOMPARE(parsed.errorString(), error);
    }

    // Struct lookups ignore case, honour a key's URI, and copies share their children.
    void structLookupAndSharing()
    {
        QtSoapStruct fault(QtSoapQName(QStringLiteral("Fault")));
        fault.insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("Faultstring")), QStringLiteral("first")));
        fault.insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("faultstring"), QStringLiteral("urn:x")),
                                          QStringLiteral("second")));
        // Both items match this name when case is ignored, and the key has no URI to tell them
        // apart, so the first one inserted is returned.
        QCOMPARE(fault[QStringLiteral("FAULTSTRING")].toString(), QStringLiteral("first"));
        // With a URI in the key, the URI has to match too, here again without regard to case,
        // which leaves only the second item.
        QCOMPARE(fault[QtSoapQName(QStringLiteral("FaultString"), QStringLiteral("URN:X"))].toString(),
                 QStringLiteral("second"));
        // A failed lookup, by name or by index, returns an invalid value and not a null pointer,
        // so callers test it with isValid.
        QVERIFY(!fault[QtSoapQName(QStringLiteral("faultstring"), QStringLiteral("urn:y"))].isValid());
        QVERIFY(!fault[-1].isValid());
        QVERIFY(!fault[int(fault.count())].isValid());

        QtSoapStruct copy(fault);
        // The copy has its own list but the same child objects, so renaming a child through the
        // copy renames it in the original as well.
        copy[0].setName(QtSoapQName(QStringLiteral("renamed")));
        QCOMPARE(fault[QStringLiteral("renamed")].toString(), QStringLiteral("first"));

        QtSoapStructIterator it(fault);
        QCOMPARE(it.key().name(), QStringLiteral("renamed"));
        // There are two items, so two steps reach the end, where data is null. A further step is
        // allowed and key then gives an empty name.
        ++it;
        ++it;
        QVERIFY(it.data() == nullptr);
        ++it;
        QCOMPARE(it.key().name(), QString());
    }

    // Two dimensions: position 5 for (1, 2); out-of-range and wrong-form inserts warn and store nothing.
    void twoDimensionalArray()
    {
        QtSoapArray array(QtSoapQName(QStringLiteral("grid")), QtSoapType::Int, 2, 3);
        // The position is row times the number of columns plus column: 1 * 3 + 2 = 5, the last of
        // the six places.
        array.insert(1, 2, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 12));
        QCOMPARE(array.at(1, 2).toInt(), 12);
        QCOMPARE(array.at(5).toInt(), 12);

        // The iterator starts at the first stored item and not at place 0, so it reports 5 at
        // once. Row and column come back as 5 / 3 = 1 and 5 % 3 = 2.
        QtSoapArrayIterator it(array);
        int row = -1;
        int column = -1;
        it.pos(&row, &column);
        QCOMPARE(it.pos(), 5);
        QCOMPARE(row, 1);
        QCOMPARE(column, 2);

        // The sizes 2 and 3 allow indexes 0 to 1 and 0 to 2, so row 2 is one too far.
        QTest::ignoreMessage(QtWarningMsg,
                             "Attempted to insert item at position (2, 0) when range of QtSoapArray is (0..1, 0..2)");
        array.insert(2, 0, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        QTest::ignoreMessage(QtWarningMsg,
                             "Attempted to insert item at position (0, 0, 0, 0) in 2-dimensional QtSoapArray.");
        // The number of indexes has to equal the number of dimensions, even where all indexes are
        // 0.
        array.insert(0, 0, 0, 0, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        QCOMPARE(array.count(), qsizetype(1));

        const QDomElement written = writtenElement(array);
        const QDomElement item = written.firstChildElement();
        // Items are written under the tag item; the name v that the value was given does not
        // appear.
        QCOMPARE(item.tagName(), QStringLiteral("item"));
        // Only occupied places are written, so each item has to state its own position.
        QCOMPARE(item.attributeNS(kEnvelopeUri, QStringLiteral("position")), QStringLiteral("[1,2]"));
        QCOMPARE(written.attributeNS(kSchemaInstanceUri, QStringLiteral("type")), QStringLiteral("xsd:Array"));
        // For simple items arrayType gives the type without the sizes.
        QCOMPARE(written.attributeNS(kEncodingUri, QStringLiteral("arrayType")), QStringLiteral("xsd:int"));
    }

    // Five dimensions: (1, 1, 1, 2, 3) combines to 95 and comes back from 95.
    void fiveDimensionalArray()
    {
        QtSoapArray array(QtSoapQName(QStringLiteral("cube")), QtSoapType::String, 2, 2, 2, 3, 4);
        // Each step multiplies by the next size and adds the next index: 1, then 1 * 2 + 1 = 3, 3
        // * 2 + 1 = 7, 7 * 3 + 2 = 23 and 23 * 4 + 3 = 95, the last of 96 places.
        array.insert(1, 1, 1, 2, 3, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), QStringLiteral("x")));
        QtSoapArrayIterator it(array);
        QCOMPARE(it.pos(), 95);
        // The start value -1 is no legal index, so a coordinate that pos did not fill in would
        // show up.
        int c[5] = {-1, -1, -1, -1, -1};
        it.pos(&c[0], &c[1], &c[2], &c[3], &c[4]);
        QCOMPARE(QList<int>(c, c + 5), QList<int>({1, 1, 1, 2, 3}));
        QCOMPARE(array.at(1, 1, 1, 2, 3).toString(), QStringLiteral("x"));
        QCOMPARE(writtenElement(array).firstChildElement().attributeNS(kEnvelopeUri, QStringLiteral("position")),
                 QStringLiteral("[1,1,1,2,3]"));
    }

    // The first insert fixes the element type; other kinds are refused, also in a copy.
    void arrayElementType()
    {
        QtSoapArray array;
        // The array was made without a type or size; this insert makes it an array of int.
        array.insert(0, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        QTest::ignoreMessage(QtWarningMsg,
                             "Attempted to insert item of type \"string\" in QtSoapArray of type \"int\".");
        array.insert(1, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), QStringLiteral("s")));
        QCOMPARE(array.count(), qsizetype(1));

        // The element type is copied along with the items, so the copy refuses the string just as
        // the original does.
        QtSoapArray copy(array);
        QTest::ignoreMessage(QtWarningMsg,
                             "Attempted to insert item of type \"string\" in QtSoapArray of type \"int\".");
        copy.insert(1, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), QStringLiteral("s")));
        QCOMPARE(copy.count(), qsizetype(1));
    }

    // Appends go to 0, 1, 2; after clear they warn until an insert sets one dimension.
    void arrayAppendAndClear()
    {
        QtSoapArray array;
        for (int i = 0; i < 3; ++i)
            array.append(new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), i * 10));
        QCOMPARE(array.at(2).toInt(), 20);
        // This goes one place beyond the three already filled, which shows that appending
        // continues after the loop without a size being set.
        array.append(new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 30));
        QCOMPARE(array.at(3).toInt(), 30);

        array.clear();
        // Clearing also forgets the dimensions, which the warning reports as -1, so append no
        // longer has a form to follow.
        QTest::ignoreMessage(QtWarningMsg, "Attempted to insert item at position (0) in -1-dimensional QtSoapArray.");
        array.append(new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        QCOMPARE(array.count(), qsizetype(0));
        // An insert with a single index makes the array one-dimensional again, and the append
        // after it is accepted.
        array.insert(4, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 4));
        array.append(new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 5));
        // The count covers stored items and not the highest position: the item at 4 and the
        // appended one make 2.
        QCOMPARE(array.count(), qsizetype(2));
    }

    // Size and element-type texts of the writer.
    void arrayTexts()
    {
        CArrayTexts fresh;
        // An array that was given no size has the text of a single dimension of length 0.
        QCOMPARE(fresh.arraySizeString(), QStringLiteral("[0]"));
        CArrayTexts sized(QtSoapQName(QStringLiteral("a")), QtSoapType::Int, 2, 3);
        QCOMPARE(sized.arraySizeString(), QStringLiteral("[2,3]"));

        CArrayTexts strings(QtSoapQName(QStringLiteral("a")), QtSoapType::String, 4);
        strings.insert(0, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), QStringLiteral("s")));
        // The size 4 is left out because the items are simple; sizes appear in this text only for
        // arrays of arrays.
        QCOMPARE(strings.arrayTypeString(), QStringLiteral("string"));

        CArrayTexts ofEmpty(QtSoapQName(QStringLiteral("a")), QtSoapType::Array, 5);
        ofEmpty.insert(0, new QtSoapArray(QtSoapQName(QStringLiteral("inner"))));
        // The inner array has no items and no type to report, so int stands in for it, and 5 is
        // the size of the outer array.
        QCOMPARE(ofEmpty.arrayTypeString(), QStringLiteral("int[5]"));

        CArrayTexts nested(QtSoapQName(QStringLiteral("a")), QtSoapType::Array, 2);
        auto* inner = new QtSoapArray(QtSoapQName(QStringLiteral("inner")), QtSoapType::Int, 3);
        inner->insert(0, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        nested.insert(0, inner);
        // The innermost element type comes first, then the outer size 2, then the inner size 3.
        QCOMPARE(nested.arrayTypeString(), QStringLiteral("int[2][3]"));
        QCOMPARE(writtenElement(nested).attributeNS(kEncodingUri, QStringLiteral("arrayType")),
                 QStringLiteral("xsd:int[2][3]"));
    }

    // Parsed items go to running positions, moved by position attributes.
    void arrayParsing_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("no positions") << "<a><v>x</v><v>y</v><v>z</v></a>" << true << QList<int>{0, 1, 2};
        // A position attribute also moves the running position: x goes to 0, y to 7, and z follows
        // at 8.
        QTest::newRow("second at 7") << "<a><v>x</v><v position=\"7\">y</v><v>z</v></a>" << true << QList<int>{0, 7, 8};
        // Brackets around the number are optional: [2] is read as 2, and the next item goes to 3.
        QTest::newRow("bracketed position") << "<a><v position=\"[2]\">x</v><v>y</v></a>" << true << QList<int>{2, 3};
        // A position that is no number is ignored, so the item takes the running place 1 and the
        // parse still succeeds.
        QTest::newRow("unreadable position") << "<a><v>x</v><v position=\"[z]\">y</v></a>" << true << QList<int>{0, 1};
        // The prefix stands inside an attribute value, where XML does not require it to be
        // declared.
        QTest::newRow("encoding Array type") << "<a type=\"SOAP-ENC:Array\"><v>x</v></a>" << true << QList<int>{0};
        QTest::newRow("string type") << "<a type=\"xsd:string\"><v>x</v></a>" << false << QList<int>{};
        // Loose text between items fails the whole array, although the first item is fine.
        QTest::newRow("text child") << "<a><v>x</v>loose</a>" << false << QList<int>{};
    }
    void arrayParsing()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(QList<int>, positions);
        QtSoapArray array;
        QCOMPARE(array.parse(rootOf(xml)), ok);
        if (!ok)
            return;
        // The count is checked along with the places, so a surplus item at a position not listed
        // would be noticed too.
        QCOMPARE(array.count(), positions.size());
        for (int pos : positions)
            QVERIFY2(array.at(pos).isValid(), qPrintable(QString::number(pos)));
    }

    // A written two-dimensional array parses back with every item at its place.
    void arrayRoundTrip()
    {
        QtSoapArray grid(QtSoapQName(QStringLiteral("grid")), QtSoapType::Int, 2, 3);
        grid.insert(0, 1, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
        grid.insert(1, 2, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 12));
        // The receiving array gets the same shape beforehand, since the written text names the
        // element type and the item positions but not the sizes 2 and 3.
        QtSoapArray parsed(QtSoapQName(QStringLiteral("grid")), QtSoapType::Int, 2, 3);
        QVERIFY(parsed.parse(writtenElement(grid)));
        QCOMPARE(parsed.count(), qsizetype(2));
        QCOMPARE(parsed.at(0, 1).toInt(), 1);
        QCOMPARE(parsed.at(1, 2).toInt(), 12);
    }

    // The factory picks a class by type attribute, else by shape.
    void factoryChoice_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::newRow("xsd:int") << "<n type=\"xsd:int\">5</n>"
                                 << "simple" << int(QtSoapType::Int);
        // No handler is registered under this type name, so a simple value is made, and it still
        // keeps the kind DateTime.
        QTest::newRow("dateTime has no handler") << "<d type=\"xsd:dateTime\">2024</d>"
                                                 << "simple" << int(QtSoapType::DateTime);
        QTest::newRow("element child") << "<s><a>1</a></s>"
                                       << "struct" << int(QtSoapType::Struct);
        // There is no type attribute, so the element's own name marks it as an array; by its child
        // alone it would be a struct.
        QTest::newRow("encoding array") << "<SOAP-ENC:Array xmlns:SOAP-ENC=\"" + kEncodingUri
                                               + "\"><a>1</a></SOAP-ENC:Array>"
                                        << "array" << int(QtSoapType::Array);
        QTest::newRow("array any case") << "<ARRAY><a>1</a></ARRAY>"
                                        << "array" << int(QtSoapType::Array);
        QTest::newRow("text only") << "<t>text</t>"
                                   << "simple" << int(QtSoapType::String);
        QTest::newRow("no children") << "<t/>"
                                     << "simple" << int(QtSoapType::String);
        // The shape is judged by the first child node. That is a comment here, so the value is
        // simple even though an element follows.
        QTest::newRow("comment first") << "<t><!-- c --><a/></t>"
                                       << "simple" << int(QtSoapType::String);
        // The type other says nothing about the content, so the shape decides as if the attribute
        // were absent, and the element child makes it a struct.
        QTest::newRow("type other") << "<o type=\"other\"><a>1</a></o>"
                                    << "struct" << int(QtSoapType::Struct);
    }
    void factoryChoice()
    {
        QFETCH(QString, xml);
        QFETCH(QString, kind);
        QFETCH(int, type);
        const QtSmartPtr<QtSoapType> value = QtSoapTypeFactory::instance().soapType(rootOf(xml));
        QVERIFY(value.ptr());
        QCOMPARE(int(value->type()), type);
        // The reported kind and the C++ class are separate facts, so the cast checks that the
        // object really is of the class the kind suggests.
        if (kind == QLatin1String("simple"))
            QVERIFY(dynamic_cast<QtSoapSimpleType*>(value.ptr()));
        else if (kind == QLatin1String("struct"))
            QVERIFY(dynamic_cast<QtSoapStruct*>(value.ptr()));
        else
            QVERIFY(dynamic_cast<QtSoapArray*>(value.ptr()));
    }

    // Factory failures: a value that does not parse, and a name registered twice.
    void factoryFailures()
    {
        QtSoapTypeFactory& factory = QtSoapTypeFactory::instance();
        // A failed parse gives a null pointer and not a half-filled value, and the factory passes
        // on the value's own error text.
        QVERIFY(!factory.soapType(rootOf(QStringLiteral("<n type=\"int\">abc</n>"))).ptr());
        QCOMPARE(factory.errorString(), QStringLiteral("Type error at element \"n\""));

        QtSoapTypeConstructor<QtSoapSimpleType> constructor;
        // The shared factory already knows string, so the second registration returns false and
        // the error text now names the reason.
        QVERIFY(!factory.registerHandler(QStringLiteral("string"), &constructor));
        QCOMPARE(factory.errorString(), QStringLiteral("A handler for string is already registered."));
    }
};

QOV_TEST_GUILESS_MAIN(CQtSoapValuesTest)
#include "tst_qtSoapValues.moc"
