#include "qtSoapType.h"

#include "qtSoapTypeFactory.h"
#include "soapInternal.h"

#include <array>

namespace QOV_ztnv7 {

using namespace SoapInternal;

namespace {

// Written names, indexed by QtSoapType::Type.
const std::array<const char*, 44> kTypeNames = {"duration",
                                                "dateTime",
                                                "time",
                                                "date",
                                                "gYearMonth",
                                                "gYear",
                                                "gMonthDay",
                                                "gDay",
                                                "gMonth",
                                                "boolean",
                                                "base64Binary",
                                                "hexBinary",
                                                "float",
                                                "double",
                                                "anyURI",
                                                "QName",
                                                "NOTATION",
                                                "string",
                                                "normalizedString",
                                                "token",
                                                "language",
                                                "name",
                                                "NMToken",
                                                "NCName",
                                                "ID",
                                                "IDREF",
                                                "ENTITY",
                                                "decimal",
                                                "integer",
                                                "nonPositiveInteger",
                                                "negativeInteger",
                                                "long",
                                                "int",
                                                "short",
                                                "byte",
                                                "nonNegativeInteger",
                                                "unsignedLong",
                                                "positiveInteger",
                                                "unsignedInt",
                                                "unsignedShort",
                                                "unsignedByte",
                                                "array",
                                                "struct",
                                                "other"};

// One shared invalid value per failing lookup; nothing writes to them.
template <int Slot>
QtSoapType& invalidValue()
{
    // Later misses of the same slot return this same object, so callers must test isValid() before
    // changing what a non-const lookup gave them.
    static QtSoapType value;
    return value;
}

// Relies on the enum order: whatever kind stands between Decimal and UnsignedByte is parsed as an
// integer.
bool isIntegerKind(QtSoapType::Type type)
{
    return type >= QtSoapType::Decimal && type <= QtSoapType::UnsignedByte;
}

// Kinds whose values fit a 32-bit int; the others are read in 64 bits.
bool isNarrowIntegerKind(QtSoapType::Type type)
{
    // UnsignedInt is not listed because its upper half, up to 4294967295, does not fit a 32-bit
    // int.
    switch (type) {
    case QtSoapType::Int:
    case QtSoapType::Short:
    case QtSoapType::Byte:
    case QtSoapType::UnsignedShort:
    case QtSoapType::UnsignedByte:
        return true;
    default:
        return false;
    }
}

// Text that cannot be read as a number gives 0 rather than an error; parse() does its own check
// beforehand.
QVariant integerValue(QtSoapType::Type type, const QString& text)
{
    if (isNarrowIntegerKind(type))
        return text.toInt(nullptr, 10);
    // The signed read comes first, so negative values work and the variant holds a qlonglong
    // wherever possible. "18446744073709551615" overflows that read and is then delivered by the
    // unsigned one as a qulonglong.
    bool ok = false;
    const qlonglong signedValue = text.toLongLong(&ok, 10);
    if (ok)
        return signedValue;
    const qulonglong unsignedValue = text.toULongLong(&ok, 10);
    if (ok)
        return unsignedValue;
    return qlonglong(0);
}

} // namespace

// ---------------------------------------------------------------- QtSoapType

QtSoapType::QtSoapType()
    : m_errorString(QStringLiteral("Unknown error"))
{
}

QtSoapType::QtSoapType(const QtSoapQName& name, Type type)
    : m_type(type)
    , m_errorString(QStringLiteral("Unknown error"))
    , m_name(name)
{
}

QtSoapType::QtSoapType(const QtSoapType& other) = default;
QtSoapType& QtSoapType::operator=(const QtSoapType& other) = default;
QtSoapType::~QtSoapType() = default;

// The base holds no content, so there is nothing to drop; id, href and name are not touched.
void QtSoapType::clear()
{
}

bool QtSoapType::parse(QDomNode)
{
    return false;
}

// This false is the mark of a failed lookup. Together with the neutral defaults around it, it lets
// lookups be chained: indexing an invalid value gives another invalid value, with count 0 and an
// empty value().
bool QtSoapType::isValid() const
{
    return false;
}

qsizetype QtSoapType::count() const
{
    return 0;
}

QVariant QtSoapType::value() const
{
    return QVariant();
}

const QtSoapType& QtSoapType::operator[](const QString&) const
{
    return invalidValue<0>();
}

const QtSoapType& QtSoapType::operator[](const QtSoapQName&) const
{
    return invalidValue<1>();
}

const QtSoapType& QtSoapType::operator[](int) const
{
    return invalidValue<2>();
}

QtSoapType& QtSoapType::operator[](const QString&)
{
    return invalidValue<3>();
}

QtSoapType& QtSoapType::operator[](const QtSoapQName&)
{
    return invalidValue<4>();
}

QtSoapType& QtSoapType::operator[](int)
{
    return invalidValue<5>();
}

QDomElement QtSoapType::toDomElement(QDomDocument) const
{
    return QDomElement();
}

QtSoapType::Type QtSoapType::type() const
{
    return m_type;
}

QString QtSoapType::id() const
{
    return m_id;
}

QString QtSoapType::href() const
{
    return m_href;
}

QString QtSoapType::typeName() const
{
    return typeToName(type());
}

QtSoapQName QtSoapType::name() const
{
    return m_name;
}

QString QtSoapType::toString() const
{
    return QString();
}

int QtSoapType::toInt() const
{
    return 0;
}

bool QtSoapType::toBool() const
{
    return false;
}

void QtSoapType::setName(const QtSoapQName& name)
{
    m_name = name;
}

void QtSoapType::setId(const QString& id)
{
    m_id = id;
}

void QtSoapType::setHref(const QString& href)
{
    m_href = href;
}

QString QtSoapType::errorString() const
{
    return m_errorString;
}

QString QtSoapType::typeToName(Type type)
{
    // Guards the table access: Other and values outside the enum never reach the index.
    if (type < Duration || type > Struct)
        return QStringLiteral("other");
    return QString::fromLatin1(kTypeNames[static_cast<size_t>(type)]);
}

// Searches the simple kinds only, so "array" and "struct" come back as Other even though
// typeToName() can write them.
QtSoapType::Type QtSoapType::nameToType(const QString& name)
{
    // Both sides are lowered because the table holds mixed case: " DATETIME " becomes "datetime"
    // and matches the entry "dateTime".
    const QString wanted = name.trimmed().toLower();
    for (int i = Duration; i <= UnsignedByte; ++i) {
        if (QString::fromLatin1(kTypeNames[static_cast<size_t>(i)]).toLower() == wanted)
            return static_cast<Type>(i);
    }
    return Other;
}

// ---------------------------------------------------------- QtSoapSimpleType

QtSoapSimpleType::QtSoapSimpleType() = default;

// The value stays a null QVariant until parse() fills it, so toString() is empty and toInt() is 0.
QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName& name)
    : QtSoapType(name, Other)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName& name, int value)
    : QtSoapType(name, Int)
    , m_value(value)
{
}

// The unnamed int is ignored; it only tells this constructor apart from the others.
QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName& name, bool value, int)
    : QtSoapType(name, Boolean)
    , m_value(value)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapQName& name, const QString& value)
    : QtSoapType(name, String)
    , m_value(value)
{
}

QtSoapSimpleType::QtSoapSimpleType(const QtSoapSimpleType& other) = default;
QtSoapSimpleType& QtSoapSimpleType::operator=(const QtSoapSimpleType& other) = default;
QtSoapSimpleType::~QtSoapSimpleType() = default;

// Only the value goes; kind and name stay.
void QtSoapSimpleType::clear()
{
    m_value = QVariant();
}

// The kind is set before the value is checked and the name comes last, so an integer element that
// is refused leaves the new kind beside the old value and name.
bool QtSoapSimpleType::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();

    const QString attribute = typeAttribute(element);
    // An absent attribute means string. One that names no known kind gives Other, and the text is
    // then stored unchanged.
    const QString typeName = attribute.isNull() ? QStringLiteral("string") : localPart(attribute).toLower();
    m_type = nameToType(typeName);

    const QString text = element.text();
    if (m_type == Boolean) {
        const QString flag = text.trimmed().toLower();
        if (flag == QLatin1String("false"))
            m_value = false;
        else if (flag == QLatin1String("true"))
            m_value = true;
    } else if (m_type == Float) {
        m_value = text.toFloat();
    } else if (m_type == Double) {
        m_value = text.toDouble();
    } else if (isIntegerKind(m_type)) {
        // Only the first character decides: "-5" and "12" pass, "abc" is refused, and empty text
        // passes and is stored as 0.
        const bool accepted = text.isEmpty() || text.at(0).isNumber() || text.at(0) == QLatin1Char('-');
        if (!accepted) {
            m_errorString = QStringLiteral("Type error at element \"%1\"").arg(element.tagName());
            return false;
        }
        m_value = integerValue(m_type, text);
    } else {
        m_value = text;
    }

    // The sender's prefix is dropped and the namespace URI kept, so lookups do not depend on which
    // prefix was used.
    m_name = QtSoapQName(localPart(element.tagName()), element.namespaceURI());
    return true;
}

// True even without a value, so an element that is present but empty differs from one that was not
// found.
bool QtSoapSimpleType::isValid() const
{
    return true;
}

QVariant QtSoapSimpleType::value() const
{
    return m_value;
}

QDomElement QtSoapSimpleType::toDomElement(QDomDocument document) const
{
    QDomElement element = createElement(document, m_name);
    // Lets parse() recover the kind: an Int is written with type "xsd:int" and read back as Int.
    // The "xsd" prefix is literal text and relies on the declaration that
    // QtSoapMessage::toXmlString() puts on the envelope.
    element.setAttributeNS(kSchemaInstanceUri, qualifiedName(kSchemaInstanceUri, QStringLiteral("type")),
                           QStringLiteral("xsd:") + typeName());
    element.appendChild(document.createTextNode(m_value.toString()));
    return element;
}

QString QtSoapSimpleType::toString() const
{
    return m_value.toString();
}

// QVariant does the conversion: a String value "42" gives 42, and text that is not a number gives
// 0.
int QtSoapSimpleType::toInt() const
{
    return m_value.toInt();
}

bool QtSoapSimpleType::toBool() const
{
    return m_value.toBool();
}

// -------------------------------------------------------------- QtSoapStruct

QtSoapStruct::QtSoapStruct()
    : QtSoapType(QtSoapQName(), Struct)
{
}

QtSoapStruct::QtSoapStruct(const QtSoapQName& name)
    : QtSoapType(name, Struct)
{
}

// Copies the list of shared pointers, not the values. Both structs then refer to the same
// children, so a change inside a child is seen through both, while insert() and clear() affect
// only the struct they are called on.
QtSoapStruct::QtSoapStruct(const QtSoapStruct& other) = default;
QtSoapStruct& QtSoapStruct::operator=(const QtSoapStruct& other) = default;
QtSoapStruct::~QtSoapStruct() = default;

// Takes ownership. The item must not belong to another struct already, because a new QtSmartPtr
// starts its own count and the item would be deleted twice. Equal names are allowed: at() finds
// the first, and later ones are reached by position or iterator.
void QtSoapStruct::insert(QtSoapType* item)
{
    m_items.append(QtSmartPtr<QtSoapType>(item));
}

// Releases this struct's share of each child; a child also held by a copy of the struct lives on.
void QtSoapStruct::clear()
{
    m_items.clear();
}

// All or nothing: a child that cannot be read empties the struct again and sets the error text, so
// no partly filled struct is left behind.
bool QtSoapStruct::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();
    // Comes after the element check, so a null or non-element node leaves the old content in
    // place.
    clear();

    const QDomNodeList children = element.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode child = children.item(i);
        // Skipped comments still count in `i`, so the number in an error text is the child's
        // position in the DOM, starting at 0.
        if (child.isComment())
            continue;
        // Text directly inside the element ends up here, so an element with plain text content is
        // refused as a struct.
        if (!child.isElement()) {
            clear();
            m_errorString = QStringLiteral("In the struct element ") + element.tagName() + QStringLiteral(", the ")
                            + QString::number(i) + QStringLiteral("th child ") + QStringLiteral("is not an element.");
            return false;
        }
        QtSmartPtr<QtSoapType> value = QtSoapTypeFactory::instance().soapType(child);
        if (!value.ptr()) {
            clear();
            m_errorString = QStringLiteral("In the struct element ") + element.tagName() + QStringLiteral(", child #")
                            + QString::number(i) + QStringLiteral(", ") + child.toElement().tagName()
                            + QStringLiteral(", was not recognized as a SOAP type.");
            return false;
        }
        m_items.append(value);
    }

    // Set only on success; after a failed parse the struct keeps its earlier name.
    m_name = QtSoapQName(localPart(element.tagName()), element.namespaceURI());
    return true;
}

bool QtSoapStruct::isValid() const
{
    return true;
}

qsizetype QtSoapStruct::count() const
{
    return m_items.count();
}

// Searches in insertion order and returns the first match. Null entries are passed over, since
// insert() accepts a null pointer.
QtSoapType& QtSoapStruct::at(const QtSoapQName& key)
{
    for (const QtSmartPtr<QtSoapType>& item : m_items) {
        if (item.ptr() && soapNameMatches(key, item->name()))
            return *item;
    }
    return invalidValue<10>();
}

const QtSoapType& QtSoapStruct::at(const QtSoapQName& key) const
{
    for (const QtSmartPtr<QtSoapType>& item : m_items) {
        if (item.ptr() && soapNameMatches(key, item->name()))
            return *item;
    }
    return invalidValue<11>();
}

const QtSoapType& QtSoapStruct::operator[](const QString& key) const
{
    // The key has no URI, so a child of that name matches in any namespace.
    return at(QtSoapQName(key, QString()));
}

const QtSoapType& QtSoapStruct::operator[](const QtSoapQName& key) const
{
    return at(key);
}

const QtSoapType& QtSoapStruct::operator[](int pos) const
{
    // The null test belongs to the range check: without it, a stored null pointer would be
    // dereferenced below.
    if (pos < 0 || pos >= m_items.count() || !m_items.at(pos).ptr())
        return invalidValue<12>();
    return *m_items.at(pos);
}

QtSoapType& QtSoapStruct::operator[](const QString& key)
{
    return at(QtSoapQName(key, QString()));
}

QtSoapType& QtSoapStruct::operator[](const QtSoapQName& key)
{
    return at(key);
}

QtSoapType& QtSoapStruct::operator[](int pos)
{
    if (pos < 0 || pos >= m_items.count() || !m_items.at(pos).ptr())
        return invalidValue<13>();
    return *m_items[pos];
}

// Children are written in insertion order. QDomDocument is a handle, so passing it by value still
// creates parent and children in the same document.
QDomElement QtSoapStruct::toDomElement(QDomDocument document) const
{
    QDomElement element = createElement(document, m_name);
    for (const QtSmartPtr<QtSoapType>& item : m_items) {
        if (!item.ptr())
            continue;
        const QDomElement child = item->toDomElement(document);
        // A child that writes nothing, such as a plain QtSoapType, gives a null element and is
        // left out.
        if (!child.isNull())
            element.appendChild(child);
    }
    return element;
}

// ------------------------------------------------------ QtSoapStructIterator

QtSoapStructIterator::QtSoapStructIterator(QtSoapStruct& soapStruct)
    : m_it(soapStruct.m_items.begin())
    , m_end(soapStruct.m_items.end())
{
}

// At the end the name is empty instead of being read past the list. The iterator stores positions
// in the struct's own list, so the struct must outlive it and must not be changed during the walk.
QtSoapQName QtSoapStructIterator::key() const
{
    return m_it == m_end ? QtSoapQName() : (*m_it)->name();
}

// The struct keeps ownership of the returned value, so the caller must not delete it.
QtSoapType* QtSoapStructIterator::data()
{
    return m_it == m_end ? nullptr : m_it->ptr();
}

const QtSoapType* QtSoapStructIterator::current() const
{
    return m_it == m_end ? nullptr : m_it->ptr();
}

// Stays put at the end, so a surplus step does no harm.
void QtSoapStructIterator::operator++()
{
    if (m_it != m_end)
        ++m_it;
}

// Compares positions only, so it is meaningful just for iterators over the same struct.
bool QtSoapStructIterator::operator==(const QtSoapStructIterator& other) const
{
    return m_it == other.m_it;
}

bool QtSoapStructIterator::operator!=(const QtSoapStructIterator& other) const
{
    return !(*this == other);
}

} // namespace QOV_ztnv7
