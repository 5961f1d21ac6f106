#pragma once

#include <interfaces/serializableInterface.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QObject>

// Mix-in that serialises a widget and its serialisable descendants into one
// flat map: element id ("GUID" property, or the address text when absent) to
// that element's exclusive bytes, written as a QDataStream QVariantMap.
//
// The implementing class is a QObject (in practice a QWidget) that inherits
// this as a second base. The dynamic property "Serializable" set to false
// leaves an element out. Main thread only.
class UTILSWIDGETS_EXPORT SerializableUiImpl : public ISerializableUiInterface
{
public:
    SerializableUiImpl() = default;
    SerializableUiImpl(const SerializableUiImpl&) = default;
    SerializableUiImpl(SerializableUiImpl&&) = default;
    SerializableUiImpl& operator=(const SerializableUiImpl&) = default;
    SerializableUiImpl& operator=(SerializableUiImpl&&) = default;

    QByteArray serialize() const override;
    // Malformed bytes restore nothing; flag and text are ignored.
    void deserialize(const QByteArray& bytes, bool flag, const QString& text) override;
    // Byte-wise comparison; a null and an empty array are equal.
    bool equal(const QByteArray& a, const QByteArray& b) const override;
    QString id() const override;
    bool serializable() const override;

    // The widget whose descendants are walked (implementers return themselves).
    virtual QObject* getObject() = 0;
    virtual const QObject* getObject() const = 0;

protected:
    ~SerializableUiImpl() = default;
};

// Widgets list it among their Qt interfaces, so qobject_cast finds the
// serialisable ones without knowing their classes.
#define SerializableUiImpl_iid "SerializableUiImpl"
Q_DECLARE_INTERFACE(SerializableUiImpl, SerializableUiImpl_iid)
