/*
 * Helpers that split and build prefixed XML names, create elements from them and read an element's
 * type attribute.
 */
#include "soapInternal.h"

namespace QOV_ztnv7::SoapInternal {

QString localPart(const QString& text)
{
    // "xsd:int" gives "int" and "a:b:c" gives "b:c"; ":int" is returned whole.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon <= 0 ? text : text.mid(colon + 1);
}

QString qualifiedName(const QString& uri, const QString& localName)
{
    return QtSoapNamespaces::instance().prefixFor(uri) + QLatin1Char(':') + localName;
}

QDomElement createElement(QDomDocument& document, const QtSoapQName& name)
{
    if (name.uri().isEmpty())
        return document.createElement(name.name());
    return document.createElementNS(name.uri(), qualifiedName(name.uri(), name.name()));
}

QString typeAttribute(const QDomElement& element)
{
    // attributeNode is not const, hence the copy, which refers to the same DOM node.
    const QDomAttr attribute = QDomElement(element).attributeNode(QStringLiteral("type"));
    return attribute.isNull() ? QString() : attribute.value();
}

} // namespace QOV_ztnv7::SoapInternal
