/*
 * Supplies qualified names, the matching rule for child lookups and the URI-to-prefix table used
 * when writing XML.
 */
#include "qtSoapQName.h"

namespace QOV_ztnv7 {

QtSoapQName::QtSoapQName(const QString& name, const QString& uri)
    : m_name(name)
    , m_uri(uri)
{
}

QtSoapQName& QtSoapQName::operator=(const QString& name)
{
    m_name = name;
    m_uri = QString();
    return *this;
}

QString QtSoapQName::name() const
{
    return m_name;
}

QString QtSoapQName::uri() const
{
    return m_uri;
}

// The match is one-sided: a key without a URI accepts a candidate from any namespace, while a key
// with a URI refuses a candidate that has none.
bool soapNameMatches(const QtSoapQName& key, const QtSoapQName& candidate)
{
    if (key.name().toLower() != candidate.name().toLower())
        return false;
    return key.uri().isEmpty() || key.uri().toLower() == candidate.uri().toLower();
}

QtSoapNamespaces& QtSoapNamespaces::instance()
{
    static QtSoapNamespaces registry;
    return registry;
}

void QtSoapNamespaces::registerNamespace(const QString& prefix, const QString& uri)
{
    m_prefixes.insert(uri, prefix);
}

QString QtSoapNamespaces::prefixFor(const QString& uri)
{
    return m_prefixes.value(uri);
}

} // namespace QOV_ztnv7
