/*
 * Builds, writes and reads SOAP 1.1 messages on top of one struct, the envelope, whose Header and
 * Body are looked up by name and created on demand. setMethod() and the fault setters first go
 * through switchKind(), which resets a message begun as another kind, then insert into the body.
 * The readers walk the same tree and return a shared invalid value when something is absent.
 * Incoming XML has its outer shape checked before the envelope parses it, and a wrong root, body
 * or namespace is recorded as a fault in this same message.
 */
#include "qtSoapMessage.h"

#include "soapInternal.h"

#include <QDomImplementation>

#include <memory>

namespace QOV_ztnv7 {

using namespace SoapInternal;

namespace {

// Each slot number gets its own static, so the reference stays good after the call. A plain
// QtSoapType reports isValid() false, which is how callers recognise a miss.
template <int Slot>
const QtSoapType& invalidMessageValue()
{
    static const QtSoapType value;
    return value;
}

// The struct item of `parent` named `name`; appended when missing and
// `create` is set. Null when the item exists but is not a struct, so a body
// of another shape is never written through.
QtSoapStruct* structItem(QtSoapStruct& parent, const QtSoapQName& name, bool create)
{
    // A miss comes back as a shared invalid object, not as null, so isValid() is what separates an
    // absent item from a present one.
    QtSoapType& found = parent.at(name);
    if (found.isValid())
        return dynamic_cast<QtSoapStruct*>(&found);
    if (!create)
        return nullptr;
    // The parent owns the new struct from insert() on; the raw pointer stays usable because the
    // parent keeps this very object.
    auto* item = new QtSoapStruct(name);
    parent.insert(item);
    return item;
}

// Takes the DOM's first child, or its next sibling when the first is not an
// element (an XML declaration or another processing instruction).
QDomNode envelopeNode(const QDomDocument& document)
{
    // Only one sibling step is taken: after two leading instructions the second one is returned,
    // and the envelope's parse() refuses it as a non-element.
    QDomNode node = document.firstChild();
    if (!node.isNull() && !node.isElement())
        node = node.nextSibling();
    return node;
}

} // namespace

QtSoapMessage::QtSoapMessage()
    : m_envelope(QtSoapQName(QStringLiteral("Envelope"), kEnvelopeUri))
{
    init();
}

// The envelope's children are shared pointers, so both messages refer to the same Body and Header
// objects: an argument added to one shows up in the other until one of them is cleared.
QtSoapMessage::QtSoapMessage(const QtSoapMessage& other)
    : m_type(other.m_type)
    , m_envelope(other.m_envelope)
    , m_errorString(other.m_errorString)
{
    init();
}

// Children are shared as in the copy constructor. Because the kind stays, a message still marked
// MethodRequest drops the copied envelope at its next setFaultCode(); calling clear() before
// assigning resets the kind and avoids that.
QtSoapMessage& QtSoapMessage::operator=(const QtSoapMessage& other)
{
    m_envelope = other.m_envelope;
    m_errorString = other.m_errorString;
    return *this;
}

QtSoapMessage::~QtSoapMessage() = default;

// Runs for each constructed message, so the prefixes exist before anything is written. The
// registry is keyed by URI, so repeating this changes nothing unless a program chose another
// prefix for one of these URIs, which is then replaced.
void QtSoapMessage::init()
{
    QtSoapNamespaces& registry = QtSoapNamespaces::instance();
    registry.registerNamespace(QStringLiteral("SOAP-ENV"), kEnvelopeUri);
    registry.registerNamespace(QStringLiteral("SOAP-ENC"), kEncodingUri);
    registry.registerNamespace(QStringLiteral("xsi"), kSchemaInstanceUri);
    registry.registerNamespace(QStringLiteral("xsd"), kSchemaUri);
}

// Header and Body go together, but the envelope keeps its own name, so the message can be filled
// again at once.
void QtSoapMessage::clear()
{
    m_type = OtherType;
    m_envelope.clear();
    m_errorString = QStringLiteral("Unknown error");
}

QString QtSoapMessage::errorString() const
{
    return m_errorString;
}

// A message of OtherType takes on the kind without losing anything, so header items added before
// setMethod() survive. Going from MethodRequest to Fault discards header and body alike, while
// repeating a kind keeps the content, which lets setFaultCode() and setFaultString() fill one
// fault.
void QtSoapMessage::switchKind(MessageType kind)
{
    if (m_type != kind && m_type != OtherType)
        clear();
    m_type = kind;
}

// Although const, this may add an empty Body or reset the envelope, hence the mutable member; a
// plain read such as method() can do so too.
QtSoapStruct& QtSoapMessage::body() const
{
    const QtSoapQName name(QStringLiteral("Body"), kEnvelopeUri);
    if (QtSoapStruct* found = structItem(m_envelope, name, true))
        return *found;
    // A parsed Body that is not a struct cannot hold a method or a fault: the
    // envelope starts again with an empty Body.
    m_envelope.clear();
    auto* fresh = new QtSoapStruct(name);
    m_envelope.insert(fresh);
    return *fresh;
}

// Follows body(), so a Header of another shape takes the Body with it. Children are written in
// insertion order: the Header precedes the Body only when it is created first.
QtSoapStruct& QtSoapMessage::header() const
{
    const QtSoapQName name(QStringLiteral("Header"), kEnvelopeUri);
    if (QtSoapStruct* found = structItem(m_envelope, name, true))
        return *found;
    m_envelope.clear();
    auto* fresh = new QtSoapStruct(name);
    m_envelope.insert(fresh);
    return *fresh;
}

// The message kind is left as it is, so a later setMethod() or fault setter on a fresh message
// keeps this item.
void QtSoapMessage::addBodyItem(QtSoapType* item)
{
    body().insert(item);
}

void QtSoapMessage::addHeaderItem(QtSoapType* item)
{
    header().insert(item);
}

void QtSoapMessage::setMethod(const QtSoapQName& name)
{
    switchKind(MethodRequest);
    body().insert(new QtSoapStruct(name));
}

void QtSoapMessage::setMethod(const QString& name, const QString& uri)
{
    setMethod(QtSoapQName(name, uri));
}

void QtSoapMessage::addMethodArgument(QtSoapType* argument)
{
    // Ownership is taken before any check, so each early return deletes the argument; release()
    // gives it up only once a struct is there to receive it.
    std::unique_ptr<QtSoapType> owned(argument);
    if (!owned)
        return;
    QtSoapStruct& messageBody = body();
    if (messageBody.count() == 0) {
        qWarning("Attempted to add argument (%s:%s) without first setting method",
                 owned->name().uri().toLatin1().constData(), owned->name().name().toLatin1().constData());
        return;
    }
    // Arguments go to body item 0, so the method struct has to be the first thing inserted into
    // the body.
    auto* methodStruct = dynamic_cast<QtSoapStruct*>(&messageBody[0]);
    if (!methodStruct) {
        qWarning("Attempted to add argument (%s:%s) to a method that is not a struct",
                 owned->name().uri().toLatin1().constData(), owned->name().name().toLatin1().constData());
        return;
    }
    methodStruct->insert(owned.release());
}

void QtSoapMessage::addMethodArgument(const QString& name, const QString& uri, const QString& value)
{
    addMethodArgument(new QtSoapSimpleType(QtSoapQName(name, uri), value));
}

// `dummy` is never read. It keeps string literals away from this overload, since a literal
// converts to bool in preference to QString.
void QtSoapMessage::addMethodArgument(const QString& name, const QString& uri, bool value, int dummy)
{
    addMethodArgument(new QtSoapSimpleType(QtSoapQName(name, uri), value, dummy));
}

void QtSoapMessage::addMethodArgument(const QString& name, const QString& uri, int value)
{
    addMethodArgument(new QtSoapSimpleType(QtSoapQName(name, uri), value));
}

// Returns the first body item whatever its name: the call in a request, the answer in a response,
// the Fault struct in a fault.
const QtSoapType& QtSoapMessage::method() const
{
    const QtSoapStruct& messageBody = body();
    if (messageBody.count() == 0)
        return invalidMessageValue<0>();
    return messageBody[0];
}

// The first child of the method struct: a body of <addResponse><sum>5</sum></addResponse> yields
// the `sum` value. An empty method struct, or a first body item that is not a struct, yields the
// invalid value.
const QtSoapType& QtSoapMessage::returnValue() const
{
    const QtSoapType& methodValue = method();
    if (methodValue.isValid() && methodValue.type() == QtSoapType::Struct && methodValue.count() > 0)
        return methodValue[0];
    return invalidMessageValue<1>();
}

// Null also when a Fault of another shape exists; the setters then leave it untouched.
QtSoapStruct* QtSoapMessage::faultStruct(bool create)
{
    return structItem(body(), QtSoapQName(QStringLiteral("Fault"), kEnvelopeUri), create);
}

void QtSoapMessage::setFaultCode(FaultCode code)
{
    switchKind(Fault);
    // Indexed by FaultCode, so both orders must agree. A value outside the enum, such as 9 from a
    // cast, is written as "Other".
    static const char* const texts[] = {"SOAP-ENV:VersionMismatch", "SOAP-ENV:MustUnderstand", "SOAP-ENV:Client",
                                        "SOAP-ENV:Server", "Other"};
    const int index = code >= VersionMismatch && code <= Other ? code : Other;
    if (QtSoapStruct* fault = faultStruct(true))
        fault->insert(
            new QtSoapSimpleType(QtSoapQName(QStringLiteral("Faultcode")), QString::fromLatin1(texts[index])));
}

void QtSoapMessage::setFaultString(const QString& text)
{
    switchKind(Fault);
    if (QtSoapStruct* fault = faultStruct(true))
        fault->insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("Faultstring")), text));
}

void QtSoapMessage::addFaultDetail(QtSoapType* detail)
{
    // When no struct can take the detail, `owned` still holds it and deletes it on return.
    std::unique_ptr<QtSoapType> owned(detail);
    switchKind(Fault);
    QtSoapStruct* fault = faultStruct(true);
    if (!fault)
        return;
    QtSoapStruct* details = structItem(*fault, QtSoapQName(QStringLiteral("Faultdetail"), kEnvelopeUri), true);
    if (details)
        details->insert(owned.release());
}

// The code is read from the text in the body, not from a stored enum, so parsed and locally built
// faults are treated alike.
QtSoapMessage::FaultCode QtSoapMessage::faultCode() const
{
    const QtSoapType& fault = body().at(QtSoapQName(QStringLiteral("Fault")));
    const QtSoapType& code = fault[QtSoapQName(QStringLiteral("Faultcode"))];
    if (!code.isValid() || (code.type() != QtSoapType::String && code.type() != QtSoapType::QName))
        return Other;
    // "SOAP-ENV:Client.Authentication" is cut at the dot, lowered to "soap-env:client" and
    // stripped of its prefix; "client" then gives Client.
    QString text = code.value().toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text = text.left(dot);
    text = localPart(text.toLower());
    if (text == QLatin1String("versionmismatch"))
        return VersionMismatch;
    if (text == QLatin1String("mustunderstand"))
        return MustUnderstand;
    if (text == QLatin1String("client"))
        return Client;
    if (text == QLatin1String("server"))
        return Server;
    return Other;
}

// Other doubles as "no fault": only the four named codes make a message count as one.
bool QtSoapMessage::isFault() const
{
    return faultCode() != Other;
}

const QtSoapType& QtSoapMessage::faultString() const
{
    // Without a Fault this is an invalid value, whose own operator[] answers with another invalid
    // value, so no check is needed in between.
    const QtSoapType& fault = body().at(QtSoapQName(QStringLiteral("Fault"), kEnvelopeUri));
    return fault[QtSoapQName(QStringLiteral("Faultstring"))];
}

const QtSoapType& QtSoapMessage::faultDetail() const
{
    const QtSoapType& fault = body().at(QtSoapQName(QStringLiteral("Fault"), kEnvelopeUri));
    return fault[QtSoapQName(QStringLiteral("Detail"))];
}

QString QtSoapMessage::toXmlString(int indent) const
{
    QDomImplementation implementation;
    // The document is created with a throwaway root, which is removed again because a document can
    // hold only one root element.
    QDomDocument document = implementation.createDocument(QString(), QStringLiteral("placeholder"), QDomDocumentType());
    document.removeChild(document.firstChild());

    QDomElement envelope = m_envelope.toDomElement(document);
    document.appendChild(envelope);
    QtSoapNamespaces& registry = QtSoapNamespaces::instance();
    envelope.setAttribute(registry.prefixFor(kEnvelopeUri) + QStringLiteral(":encodingStyle"), kEncodingUri);
    // Type names are written as literal "xsd:" text inside attribute values, where the DOM sees no
    // use of the namespace, so the prefix is declared by hand.
    envelope.setAttribute(QStringLiteral("xmlns:") + registry.prefixFor(kSchemaUri), kSchemaUri);
    return document.toString(indent);
}

bool QtSoapMessage::setContent(const QByteArray& buffer)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // `true` turns on namespace processing; without it namespaceURI() would be empty and
    // isValidSoapMessage() would refuse every envelope.
    if (!document.setContent(buffer, true, &message, &line, &column)) {
        setFaultCode(VersionMismatch);
        setFaultString(QStringLiteral("XML parse error"));
        addFaultDetail(
            new QtSoapSimpleType(QtSoapQName(QStringLiteral("ParseError")),
                                 QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column)));
        return false;
    }
    if (!isValidSoapMessage(document))
        return false;

    // parse() replaces the envelope's content but leaves kind and error text alone; the
    // QDomDocument overload resets those as well.
    const bool parsed = m_envelope.parse(envelopeNode(document));
    if (!parsed)
        qDebug("QtSoapMessage::setContent(), parsing failed: %s", m_envelope.errorString().toLatin1().constData());
    return parsed;
}

bool QtSoapMessage::setContent(QDomDocument& document)
{
    if (!isValidSoapMessage(document))
        return false;
    // Reached only for an accepted document, so after a refusal the fault just recorded is still
    // there to read.
    clear();
    return m_envelope.parse(envelopeNode(document));
}

void QtSoapMessage::addStructureFault(const QString& reason)
{
    setFaultCode(VersionMismatch);
    setFaultString(QStringLiteral("SOAP structure invalid"));
    addFaultDetail(new QtSoapSimpleType(QtSoapQName(QStringLiteral("extra")), reason));
}

// Looks at the outer shape only, and is not const because it records the reason for a refusal.
// Element names are compared without prefix and case, the envelope namespace exactly.
bool QtSoapMessage::isValidSoapMessage(const QDomDocument& candidate)
{
    QDomNode node = candidate.firstChild();
    if (node.isNull())
        return false;
    if (node.isProcessingInstruction()) {
        node = node.nextSibling();
        if (node.isNull() || !node.isElement())
            return false;
    }

    const QDomElement root = node.toElement();
    if (localPart(root.tagName()).toUpper() != QLatin1String("ENVELOPE")) {
        addStructureFault(
            QStringLiteral("root element \"%1\"/\"%2\" is not envelope").arg(root.localName(), root.tagName()));
        return false;
    }

    QDomNode child = root.firstChild();
    if (child.isNull() || !child.isElement()) {
        addStructureFault(QStringLiteral("mandatory body element missing"));
        return false;
    }
    // Steps over one Header: Header plus Body passes, Body alone passes, and a lone Header leaves
    // `child` null and is refused.
    if (localPart(child.toElement().tagName()).toUpper() == QLatin1String("HEADER"))
        child = child.nextSibling();
    if (child.isNull() || !child.isElement()
        || localPart(child.toElement().tagName()).toUpper() != QLatin1String("BODY")) {
        addStructureFault(QStringLiteral("mandatory body element missing"));
        return false;
    }

    if (root.namespaceURI() != kEnvelopeUri) {
        addStructureFault(QStringLiteral("Unsupported namespace for envelope element"));
        return false;
    }
    return true;
}

} // namespace QOV_ztnv7
