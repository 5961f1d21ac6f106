#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QString>

// Makes the value types that cross threads in queued connections, or live in
// QVariants, known to Qt's type system under the names signal signatures use.
// Called once at start-up; calling again is harmless.
void registerMetaTypes();

// Registers T under `name`. When the normalised name differs from T's own
// name (a typedef such as a shared-pointer alias), the name becomes an alias
// of T, so signatures written with it resolve. Returns the type's id.
template <typename T>
int registerMetaTypeName(const char* name)
{
    const QByteArray normalized = QMetaObject::normalizedType(name);
    const QMetaType type = QMetaType::fromType<T>();
    const int id = type.id();
    if (normalized != QByteArray(type.name()))
        QMetaType::registerNormalizedTypedef(normalized, type);
    return id;
}

// Name order for the catalogue lists: ignoring case, ties broken by the
// case-sensitive order (so "Sepia" comes before "sepia"). Two different
// strings are never equal.
bool caseInsensitiveLessThan(const QString& a, const QString& b);
