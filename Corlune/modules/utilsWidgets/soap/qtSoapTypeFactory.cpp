/*
 * Turns DOM elements into parsed SOAP values through one process-wide table of handlers keyed by
 * lower-case type name. The constructor fills the table with built-in handlers, and
 * registerHandler adds further ones under names still free. soapType looks up the element's type
 * attribute, falls back to the element's shape, and lets the chosen handler create and parse the
 * value. When a parse fails, the handler's message is copied into the state that errorString
 * returns.
 */
#include "qtSoapTypeFactory.h"

#include "qtSoapArray.h"
#include "soapInternal.h"

namespace QOV_ztnv7 {

using namespace SoapInternal;

QtSoapTypeFactory& QtSoapTypeFactory::instance()
{
    // Built on the first call, so the built-in names are taken before a caller can register its
    // own.
    static QtSoapTypeFactory factory;
    return factory;
}

QtSoapTypeFactory::QtSoapTypeFactory()
{
    auto* structConstructor = new QtSoapTypeConstructor<QtSoapStruct>();
    auto* arrayConstructor = new QtSoapTypeConstructor<QtSoapArray>();
    auto* simpleConstructor = new QtSoapTypeConstructor<QtSoapSimpleType>();
    // One handler serves many names, so the table cannot tell what to delete. This list holds each
    // built-in handler once for the destructor.
    m_ownConstructors << structConstructor << arrayConstructor << simpleConstructor;

    registerHandler(QStringLiteral("struct"), structConstructor);
    registerHandler(QStringLiteral("array"), arrayConstructor);
    for (const char* name : {"string",
                             "normalizedstring",
                             "token",
                             "language",
                             "name",
                             "ncname",
                             "id",
                             "idref",
                             "entity",
                             "nmtoken",
                             "nmtokens",
                             "boolean",
                             "decimal",
                             "integer",
                             "nonpositiveinteger",
                             "negativeinteger",
                             "int",
                             "long",
                             "short",
                             "byte",
                             "nonnegativeinteger",
                             "unsignedlong",
                             "unsignedint",
                             "unsignedshort",
                             "unsignedbyte",
                             "positiveinteger",
                             "float",
                             "double"})
        registerHandler(QString::fromLatin1(name), simpleConstructor);
    registerHandler(QStringLiteral("other"), structConstructor);
}

QtSoapTypeFactory::~QtSoapTypeFactory()
{
    // Handlers registered by callers are not in this list and stay theirs to delete; they must
    // stay alive as long as lookups can reach them.
    qDeleteAll(m_ownConstructors);
}

bool QtSoapTypeFactory::registerHandler(const QString& name, QtSoapTypeConstructorBase* handler)
{
    // The first registration wins: a taken name keeps its handler, and the new one is not stored.
    if (m_handlers.contains(name)) {
        m_errorString = QStringLiteral("A handler for ") + name + QStringLiteral(" is already registered.");
        return false;
    }
    m_handlers.insert(name, handler);
    return true;
}

QtSmartPtr<QtSoapType> QtSoapTypeFactory::soapType(QDomNode node) const
{
    if (node.isNull() || !node.isElement())
        return QtSmartPtr<QtSoapType>();
    const QDomElement element = node.toElement();

    QtSoapTypeConstructorBase* handler = nullptr;
    const QString attribute = typeAttribute(element);
    // For example, "xsd:Int" becomes "xsd:int", then "int", which finds the simple handler.
    if (!attribute.isNull())
        handler = m_handlers.value(localPart(attribute.toLower()));

    // Also reached when the type is present but unregistered: "xsd:dateTime" on an element holding
    // only text ends up with the string handler.
    if (!handler) {
        QString shape;
        // Only the first child decides the shape. An empty element has a null first child and so
        // counts as a string.
        const QDomNode first = element.firstChild();
        if (!first.isNull() && first.isElement())
            shape = localPart(element.nodeName().toLower()) == QLatin1String("array") ? QStringLiteral("array")
                                                                                      : QStringLiteral("struct");
        else
            shape = QStringLiteral("string");
        handler = m_handlers.value(shape);
        if (!handler)
            return QtSmartPtr<QtSoapType>();
    }

    QtSoapType* value = handler->createObject(element);
    if (!value)
        m_errorString = handler->errorString();
    return QtSmartPtr<QtSoapType>(value);
}

QString QtSoapTypeFactory::errorString() const
{
    return m_errorString;
}

} // namespace QOV_ztnv7
