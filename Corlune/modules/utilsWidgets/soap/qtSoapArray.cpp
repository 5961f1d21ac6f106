/*
 * Holds a SOAP array of one to five dimensions as a sparse map from one combined number to an
 * item, and converts it from and to XML. The multi-dimensional insert and at overloads compute
 * that number with combinedPosition; coordinatesOf turns it back into coordinates for the iterator
 * and the position text. Both directions depend on m_sizes and m_dimensions, so changing these
 * while items are stored would move the items to other coordinates. The insert and append methods
 * own the item from their first line, so an item they refuse is deleted.
 */
#include "qtSoapArray.h"

#include "qtSoapTypeFactory.h"
#include "soapInternal.h"

#include <QStringList>

#include <memory>

namespace QOV_ztnv7 {

using namespace SoapInternal;

namespace {

// Gives the at() overloads something to refer to when no item is stored. Each template argument
// has its own static object, and none of these objects is part of an array.
template <int Slot>
QtSoapType& invalidArrayValue()
{
    static QtSoapType value;
    return value;
}

} // namespace

QtSoapArray::QtSoapArray()
    : QtSoapType(QtSoapQName(), Array)
{
}

QtSoapArray::QtSoapArray(const QtSoapQName& name, QtSoapType::Type elementType, int size0, int size1, int size2,
                         int size3, int size4)
    : QtSoapType(name, Array)
    , m_elementType(elementType)
    , m_sizes{size0, size1, size2, size3, size4}
{
    // The last size that is not -1 sets the number of dimensions: sizes 3, 4, -1, -1, -1 give 2.
    // With no size at all the array still has one dimension.
    m_dimensions = size4 != -1 ? 5 : size3 != -1 ? 4 : size2 != -1 ? 3 : size1 != -1 ? 2 : 1;
}

QtSoapArray::QtSoapArray(const QtSoapArray& other) = default;
QtSoapArray& QtSoapArray::operator=(const QtSoapArray& other) = default;
QtSoapArray::~QtSoapArray() = default;

void QtSoapArray::append(QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (m_dimensions != 1) {
        qWarning("Attempted to insert item at position (%i) in %i-dimensional QtSoapArray.", m_lastIndex, m_dimensions);
        return;
    }
    int pos = 0;
    // The first item of an empty array goes to 0 and leaves m_lastIndex alone; later ones go one
    // past m_lastIndex. Once insert(7, item) has raised it to 7, the next append lands on 8.
    if (!m_items.isEmpty()) {
        pos = m_lastIndex + 1;
        m_lastIndex = pos;
    }
    m_items.insert(pos, QtSmartPtr<QtSoapType>(owned.release()));
}

// The other insert overloads end here once their coordinates are reduced to one number, so the
// type check below covers them too.
void QtSoapArray::insert(int pos, QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (!owned)
        return;
    // An array without an element type takes the type of the first item inserted, and later items
    // must match it.
    if (m_elementType == Other)
        m_elementType = owned->type();
    if (owned->type() != m_elementType) {
        qWarning("Attempted to insert item of type \"%s\" in QtSoapArray of type \"%s\".",
                 owned->typeName().toLatin1().constData(), typeToName(m_elementType).toLatin1().constData());
        return;
    }
    // After clear() the count is -1, and the first insert makes the array one-dimensional.
    // m_lastIndex is kept for append, which works on one dimension only.
    if (m_dimensions == -1)
        m_dimensions = 1;
    else if (m_dimensions == 1 && pos > m_lastIndex)
        m_lastIndex = pos;
    m_items.insert(pos, QtSmartPtr<QtSoapType>(owned.release()));
}

void QtSoapArray::insert(int pos0, int pos1, QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (m_dimensions != 2) {
        qWarning("Attempted to insert item at position (%i, %i) in %i-dimensional QtSoapArray.", pos0, pos1,
                 m_dimensions);
        return;
    }
    // A coordinate past its size would land on another item's number: in a 3 by 4 array (0,4)
    // combines to 0*4+4 = 4, which is also the number of (1,0).
    if (pos0 < 0 || pos0 >= m_sizes[0] || pos1 < 0 || pos1 >= m_sizes[1]) {
        qWarning("Attempted to insert item at position (%i, %i) when range of QtSoapArray is (0..%i, 0..%i)", pos0,
                 pos1, m_sizes[0] - 1, m_sizes[1] - 1);
        return;
    }
    const int coordinates[] = {pos0, pos1};
    insert(combinedPosition(coordinates, 2), owned.release());
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (m_dimensions != 3) {
        qWarning("Attempted to insert item at position (%i, %i, %i) in %i-dimensional QtSoapArray.", pos0, pos1, pos2,
                 m_dimensions);
        return;
    }
    if (pos0 < 0 || pos0 >= m_sizes[0] || pos1 < 0 || pos1 >= m_sizes[1] || pos2 < 0 || pos2 >= m_sizes[2]) {
        qWarning("Attempted to insert item at position (%i, %i, %i) when range of QtSoapArray is (0..%i, 0..%i, "
                 "0..%i)",
                 pos0, pos1, pos2, m_sizes[0] - 1, m_sizes[1] - 1, m_sizes[2] - 1);
        return;
    }
    const int coordinates[] = {pos0, pos1, pos2};
    insert(combinedPosition(coordinates, 3), owned.release());
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, int pos3, QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (m_dimensions != 4) {
        qWarning("Attempted to insert item at position (%i, %i, %i, %i) in %i-dimensional QtSoapArray.", pos0, pos1,
                 pos2, pos3, m_dimensions);
        return;
    }
    const int coordinates[] = {pos0, pos1, pos2, pos3};
    insert(combinedPosition(coordinates, 4), owned.release());
}

void QtSoapArray::insert(int pos0, int pos1, int pos2, int pos3, int pos4, QtSoapType* item)
{
    std::unique_ptr<QtSoapType> owned(item);
    if (m_dimensions != 5) {
        qWarning("Attempted to insert item at position (%i, %i, %i, %i, %i) in %i-dimensional QtSoapArray.", pos0, pos1,
                 pos2, pos3, pos4, m_dimensions);
        return;
    }
    const int coordinates[] = {pos0, pos1, pos2, pos3, pos4};
    insert(combinedPosition(coordinates, 5), owned.release());
}

// Turns the text of a position attribute into a map key, or returns runningPos when the text
// cannot be used. Both "7" and "[7]" give 7; "[1,2]" gives 1*4+2 = 6 in a 3 by 4 array but
// runningPos in a one-dimensional one.
int QtSoapArray::parsedPosition(const QString& text, int runningPos) const
{
    bool ok = false;
    const int plain = text.toInt(&ok, 10);
    if (ok)
        return plain;
    // The SOAP encoding writes positions as "[i]" or "[i,j,...]", as this
    // class does; read them back instead of piling every item onto 0.
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return runningPos;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    int coordinates[5] = {0, 0, 0, 0, 0};
    // Must precede the loop, which writes into an array of five.
    if (parts.size() > 5)
        return runningPos;
    for (qsizetype d = 0; d < parts.size(); ++d) {
        coordinates[d] = parts.at(d).trimmed().toInt(&ok, 10);
        if (!ok || coordinates[d] < 0)
            return runningPos;
    }
    if (parts.size() == 1)
        return coordinates[0];
    if (parts.size() != m_dimensions)
        return runningPos;
    // Starts at 1 because the first size plays no part in the combined number; a later coordinate
    // at or past its size would collide with another position.
    for (qsizetype d = 1; d < parts.size(); ++d) {
        if (m_sizes[d] <= 0 || coordinates[d] >= m_sizes[d])
            return runningPos;
    }
    return combinedPosition(coordinates, int(parts.size()));
}

// Numbers the positions with the last coordinate running fastest: for sizes 2, 3, 4 the
// coordinates (1,2,3) give 1*3+2 = 5, then 5*4+3 = 23. The first size is not used.
int QtSoapArray::combinedPosition(const int* coordinates, int dimensions) const
{
    int pos = coordinates[0];
    for (int d = 1; d < dimensions; ++d)
        pos = pos * m_sizes[d] + coordinates[d];
    return pos;
}

// Undoes combinedPosition from the last coordinate to the first: for sizes 2, 3, 4 the position 23
// gives 23%4 = 3 and 23/4 = 5, then 5%3 = 2 and 5/3 = 1, so (1,2,3). Entries beyond the array's
// dimensions are not written, which is why callers pass a zeroed array of five.
void QtSoapArray::coordinatesOf(int pos, int* coordinates) const
{
    const int dimensions = qBound(1, m_dimensions, 5);
    // A size of 0 or less can only come from one-dimensional inserts into a
    // multi-dimensional array; its coordinate is taken as 0 and the position
    // is not divided by it.
    for (int d = dimensions - 1; d > 0; --d) {
        if (m_sizes[d] <= 0) {
            coordinates[d] = 0;
            continue;
        }
        coordinates[d] = pos % m_sizes[d];
        pos /= m_sizes[d];
    }
    coordinates[0] = pos;
}

QString QtSoapArray::positionText(int pos) const
{
    int coordinates[5] = {0, 0, 0, 0, 0};
    coordinatesOf(pos, coordinates);
    QStringList parts;
    for (int d = 0; d < qBound(1, m_dimensions, 5); ++d)
        parts << QString::number(coordinates[d]);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QtSoapType& QtSoapArray::at(int pos)
{
    // Looking up with find() adds no entry when the key is missing. A stored null pointer is
    // treated like a missing item.
    auto it = m_items.find(pos);
    return it == m_items.end() || !it->ptr() ? invalidArrayValue<0>() : **it;
}

QtSoapType& QtSoapArray::at(int pos0, int pos1)
{
    const int c[] = {pos0, pos1};
    auto it = m_items.find(combinedPosition(c, 2));
    return it == m_items.end() || !it->ptr() ? invalidArrayValue<1>() : **it;
}

QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2)
{
    const int c[] = {pos0, pos1, pos2};
    auto it = m_items.find(combinedPosition(c, 3));
    return it == m_items.end() || !it->ptr() ? invalidArrayValue<2>() : **it;
}

QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2, int pos3)
{
    const int c[] = {pos0, pos1, pos2, pos3};
    auto it = m_items.find(combinedPosition(c, 4));
    return it == m_items.end() || !it->ptr() ? invalidArrayValue<3>() : **it;
}

QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2, int pos3, int pos4)
{
    const int c[] = {pos0, pos1, pos2, pos3, pos4};
    auto it = m_items.find(combinedPosition(c, 5));
    return it == m_items.end() || !it->ptr() ? invalidArrayValue<4>() : **it;
}

const QtSoapType& QtSoapArray::at(int pos) const
{
    auto it = m_items.constFind(pos);
    return it == m_items.cend() || !it->ptr() ? invalidArrayValue<5>() : **it;
}

const QtSoapType& QtSoapArray::at(int pos0, int pos1) const
{
    const int c[] = {pos0, pos1};
    auto it = m_items.constFind(combinedPosition(c, 2));
    return it == m_items.cend() || !it->ptr() ? invalidArrayValue<6>() : **it;
}

const QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2) const
{
    const int c[] = {pos0, pos1, pos2};
    auto it = m_items.constFind(combinedPosition(c, 3));
    return it == m_items.cend() || !it->ptr() ? invalidArrayValue<7>() : **it;
}

const QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2, int pos3) const
{
    const int c[] = {pos0, pos1, pos2, pos3};
    auto it = m_items.constFind(combinedPosition(c, 4));
    return it == m_items.cend() || !it->ptr() ? invalidArrayValue<8>() : **it;
}

const QtSoapType& QtSoapArray::at(int pos0, int pos1, int pos2, int pos3, int pos4) const
{
    const int c[] = {pos0, pos1, pos2, pos3, pos4};
    auto it = m_items.constFind(combinedPosition(c, 5));
    return it == m_items.cend() || !it->ptr() ? invalidArrayValue<9>() : **it;
}

// The int overloads of this class would hide the base class operators, so the overloads taking a
// key are declared again and forwarded.
const QtSoapType& QtSoapArray::operator[](const QString& key) const
{
    return QtSoapType::operator[](key);
}

const QtSoapType& QtSoapArray::operator[](const QtSoapQName& key) const
{
    return QtSoapType::operator[](key);
}

const QtSoapType& QtSoapArray::operator[](int pos) const
{
    return at(pos);
}

QtSoapType& QtSoapArray::operator[](const QString& key)
{
    return QtSoapType::operator[](key);
}

QtSoapType& QtSoapArray::operator[](const QtSoapQName& key)
{
    return QtSoapType::operator[](key);
}

QtSoapType& QtSoapArray::operator[](int pos)
{
    return at(pos);
}

// Element type Other and dimension count -1 let the next one-dimensional insert settle both anew.
// The array's name is kept.
void QtSoapArray::clear()
{
    m_items.clear();
    m_elementType = Other;
    m_lastIndex = 0;
    for (int& size : m_sizes)
        size = 0;
    m_dimensions = -1;
}

// Replaces the items with the element's children, stored directly and without the type check of
// insert, so children of different types can sit side by side. The dimensions and sizes are not
// read from the XML; the values already set decide how a position such as "[1,2]" is understood.
bool QtSoapArray::parse(QDomNode node)
{
    if (node.isNull() || !node.isElement())
        return false;
    const QDomElement element = node.toElement();
    const QString attribute = typeAttribute(element);
    // An element without a type attribute is accepted. A refusal up to this point leaves the
    // stored items untouched, unlike a failure further down.
    if (!attribute.isNull() && localPart(attribute).toLower() != QLatin1String("array"))
        return false;

    m_items.clear();
    int pos = 0;
    const QDomNodeList children = element.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode child = children.item(i);
        if (child.isComment())
            continue;
        // A failed parse keeps none of the items read so far.
        if (!child.isElement()) {
            m_items.clear();
            return false;
        }
        QtSmartPtr<QtSoapType> value = QtSoapTypeFactory::instance().soapType(child);
        if (!value.ptr()) {
            m_items.clear();
            return false;
        }
        const QDomAttr position = child.toElement().attributeNode(QStringLiteral("position"));
        // An explicit position also moves the running count: three children with no position, "5"
        // and no position land on 0, 5 and 6.
        if (!position.isNull())
            pos = parsedPosition(position.value(), pos);
        m_items.insert(pos, value);
        ++pos;
    }

    m_name = QtSoapQName(localPart(element.tagName()), element.namespaceURI());
    return true;
}

bool QtSoapArray::isValid() const
{
    return true;
}

qsizetype QtSoapArray::count() const
{
    return m_items.count();
}

// A first size of -1 means that no size was given and yields "[]"; sizes 3 and 4 yield "[3,4]".
QString QtSoapArray::arraySizeString() const
{
    QString text = QStringLiteral("[");
    if (m_sizes[0] != -1) {
        text += QString::number(m_sizes[0]);
        for (int d = 1; d < qBound(1, m_dimensions, 5); ++d)
            text += QLatin1Char(',') + QString::number(m_sizes[d]);
    }
    return text + QLatin1Char(']');
}

// For an array of arrays this follows the first item of each level down to one that is not an
// array, collecting sizes from the outside in. An outer array of size 2 holding arrays of size 3
// gives the innermost item's type name followed by "[2][3]".
QString QtSoapArray::arrayTypeString() const
{
    if (m_elementType != Array)
        return typeToName(m_elementType);

    const QtSoapArray* current = this;
    QString sizes;
    const QtSoapType* firstItem = nullptr;
    while (!current->m_items.isEmpty()) {
        sizes += current->arraySizeString();
        firstItem = current->m_items.cbegin()->ptr();
        const auto* nested = dynamic_cast<const QtSoapArray*>(firstItem);
        if (!firstItem || firstItem->type() != Array || !nested)
            break;
        current = nested;
        firstItem = nullptr;
    }
    // With an empty array or a null item at the innermost level there is nothing to take a type
    // name from, so "int" is used.
    if (current->m_items.isEmpty() || !firstItem)
        return QStringLiteral("int") + sizes;
    return firstItem->typeName() + sizes;
}

QDomElement QtSoapArray::toDomElement(QDomDocument document) const
{
    QDomElement element = createElement(document, m_name);
    element.setAttributeNS(kSchemaInstanceUri, qualifiedName(kSchemaInstanceUri, QStringLiteral("type")),
                           QStringLiteral("xsd:Array"));
    element.setAttributeNS(kEncodingUri, qualifiedName(kEncodingUri, QStringLiteral("arrayType")),
                           QStringLiteral("xsd:") + arrayTypeString());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!it->ptr())
            continue;
        QDomElement item = (*it)->toDomElement(document);
        if (item.isNull())
            continue;
        // The item's own element name gives way to "item"; its place is carried by the position
        // attribute, so gaps in a sparse array stay visible in the XML.
        item.setTagName(QStringLiteral("item"));
        item.setAttributeNS(kEnvelopeUri, qualifiedName(kEnvelopeUri, QStringLiteral("position")),
                            positionText(it.key()));
        element.appendChild(item);
    }
    return element;
}

// ------------------------------------------------------- QtSoapArrayIterator

QtSoapArrayIterator::QtSoapArrayIterator(QtSoapArray& array)
    : m_array(&array)
    , m_it(array.m_items.begin())
{
}

// Must not be called at the end, where there is no key to read.
int QtSoapArrayIterator::pos() const
{
    return m_it.key();
}

// Targets beyond the array's dimensions keep their old value, and null targets are skipped. Like
// pos(), it needs an iterator that is not at the end.
void QtSoapArrayIterator::pos(int* pos0, int* pos1, int* pos2, int* pos3, int* pos4) const
{
    int coordinates[5] = {0, 0, 0, 0, 0};
    m_array->coordinatesOf(m_it.key(), coordinates);
    int* targets[5] = {pos0, pos1, pos2, pos3, pos4};
    for (int d = 0; d < qBound(1, m_array->m_dimensions, 5); ++d) {
        if (targets[d])
            *targets[d] = coordinates[d];
    }
}

// Null at the end but also for a stored null pointer, so loops should test atEnd() instead of this
// result.
QtSoapType* QtSoapArrayIterator::data()
{
    return atEnd() ? nullptr : m_it->ptr();
}

const QtSoapType* QtSoapArrayIterator::current() const
{
    return atEnd() ? nullptr : m_it->ptr();
}

void QtSoapArrayIterator::operator++()
{
    if (!atEnd())
        ++m_it;
}

bool QtSoapArrayIterator::atEnd() const
{
    return m_it == m_array->m_items.end();
}

bool QtSoapArrayIterator::operator==(const QtSoapArrayIterator& other) const
{
    return m_it == other.m_it;
}

bool QtSoapArrayIterator::operator!=(const QtSoapArrayIterator& other) const
{
    return !(*this == other);
}

} // namespace QOV_ztnv7
