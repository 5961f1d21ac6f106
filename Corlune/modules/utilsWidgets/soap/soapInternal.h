#pragma once

// Helpers shared by the SOAP value and message classes (not exported).

#include <utilsWidgets/soap/qtSoapQName.h>

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace QOV_ztnv7::SoapInternal {

inline const QString kEnvelopeUri = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kEncodingUri = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kSchemaInstanceUri = QStringLiteral("http://www.w3.org/1999/XMLSchema-instance");
inline const QString kSchemaUri = QStringLiteral("http://www.w3.org/1999/XMLSchema");

// What follows the first colon; the whole text when there is no colon or the
// colon comes first.
QString localPart(const QString& text);

// "<prefix>:<local>" with the registered prefix of `uri`.
QString qualifiedName(const QString& uri, const QString& localName);

// The element of a value named `name`: plain without a URI, else namespaced
// and qualified by the registered prefix.
QDomElement createElement(QDomDocument& document, const QtSoapQName& name);

// The value of the attribute found by the name "type", or a null string.
QString typeAttribute(const QDomElement& element);

} // namespace QOV_ztnv7::SoapInternal
