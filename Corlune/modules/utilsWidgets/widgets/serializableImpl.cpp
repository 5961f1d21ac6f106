/*
 * Saves and restores the state of a widget tree as one byte array holding a map from element id to
 * that element's own bytes. Both directions visit the descendants first and the object itself
 * last, matching entries by id and not by position.
 */
#include "serializableImpl.h"

#include <loggerSupport/qovLog.h>

#include <QDataStream>
#include <QIODevice>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

namespace {

const char* const kGuidProperty = "GUID";
const char* const kSerializableProperty = "Serializable";

const QObject* completeObject(const SerializableUiImpl* self)
{
    // Casts across from the interface to the QObject side of the same object; null if its class
    // has none.
    return dynamic_cast<const QObject*>(self);
}

QString addressText(const SerializableUiImpl* self)
{
    // Identifies an element only while it lives: after a restart the address may differ and saved
    // entries no longer match.
    return QString::number(static_cast<quint64>(reinterpret_cast<quintptr>(self)));
}

// Every QWidget below `root`, depth first, parents before their descendants,
// children in the order they became children.
QList<QWidget*> descendantWidgets(const QObject* root)
{
    return root ? root->findChildren<QWidget*>() : QList<QWidget*>();
}

ISerializableUiInterface* serializableElement(QWidget* widget)
{
    auto* element = dynamic_cast<ISerializableUiInterface*>(widget);
    // An element that opts out is skipped alone; its descendants are still visited.
    return element && element->serializable() ? element : nullptr;
}

} // namespace

QByteArray SerializableUiImpl::serialize() const
{
    QVariantMap state;
    for (QWidget* widget : descendantWidgets(getObject())) {
        const ISerializableUiInterface* element = serializableElement(widget);
        if (!element)
            continue;
        const QString key = element->id();
        ASSERT_X(!state.contains(key),
                 QStringLiteral("GUID already exists. Property in form need to be changed. GUID: %1").arg(key));
        // Takes the element's own state only, because the walk reaches its descendants separately.
        // A map keeps one value per key, so ids must be unique.
        state.insert(key, QVariant(element->serializeExclusive()));
    }
    const QString ownKey = id();
    ASSERT_X(!state.contains(ownKey), "GUID already exists. Property in form need to be changed");
    state.insert(ownKey, QVariant(serializeExclusive()));

    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Must equal the version set in deserialize(), or the bytes may be read differently.
    stream.setVersion(QDataStream::Qt_6_0);
    stream << state;
    return bytes;
}

void SerializableUiImpl::deserialize(const QByteArray& bytes, bool flag, const QString& text)
{
    Q_UNUSED(flag)
    Q_UNUSED(text)
    QVariantMap state;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_0);
    stream >> state;
    // Empty or truncated bytes end here: no partly read state is applied and the elements stay as
    // they are.
    if (stream.status() != QDataStream::Ok)
        state.clear();

    for (QWidget* widget : descendantWidgets(getObject())) {
        ISerializableUiInterface* element = serializableElement(widget);
        if (!element)
            continue;
        const auto entry = state.constFind(element->id());
        // An element without an entry keeps its current state, and entries without an element are
        // ignored.
        if (entry != state.constEnd())
            element->deserializeExclusive(entry->toByteArray());
    }
    const auto own = state.constFind(id());
    if (own != state.constEnd())
        deserializeExclusive(own->toByteArray());
}

bool SerializableUiImpl::equal(const QByteArray& a, const QByteArray& b) const
{
    // QByteArray compares length and bytes; a null array equals an empty one.
    return a == b;
}

QString SerializableUiImpl::id() const
{
    const QObject* object = completeObject(this);
    if (!object)
        return addressText(this);
    const QVariant guid = object->property(kGuidProperty);
    return guid.isValid() ? guid.toString() : addressText(this);
}

bool SerializableUiImpl::serializable() const
{
    const QObject* object = completeObject(this);
    if (!object)
        return true;
    const QVariant value = object->property(kSerializableProperty);
    // Elements take part unless the property says otherwise.
    return value.isValid() ? value.toBool() : true;
}
