#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QByteArray>
#include <QString>

// An object whose state travels as an opaque byte array (undo, presets,
// sessions). Objects are never deleted through this interface.
class UTILSDLL_EXPORT ISerializableInterface
{
public:
    // The whole state of the object.
    virtual QByteArray serialize() const = 0;
    // Restores a state made by serialize(). The flag and the text belong to the
    // implementing class and its caller (the undo controller passes a reload
    // flag and the text of the command being applied).
    virtual void deserialize(const QByteArray& bytes, bool flag, const QString& text) = 0;
    // Whether two serialised states are the same.
    virtual bool equal(const QByteArray& a, const QByteArray& b) const = 0;
    // The key under which others store this object's bytes.
    virtual QString id() const = 0;

protected:
    ISerializableInterface() = default;
    ISerializableInterface(const ISerializableInterface&) = default;
    ISerializableInterface(ISerializableInterface&&) = default;
    ISerializableInterface& operator=(const ISerializableInterface&) = default;
    ISerializableInterface& operator=(ISerializableInterface&&) = default;
    ~ISerializableInterface() = default;
};

// A user-interface element with an exclusive state of its own (without the
// state of the widgets inside it) that a container collects.
class UTILSDLL_EXPORT ISerializableUiInterface : public ISerializableInterface
{
public:
    // The element's own state, without that of its descendants.
    virtual QByteArray serializeExclusive() const = 0;
    // Restores the element's own state.
    virtual void deserializeExclusive(const QByteArray& bytes) = 0;
    // Whether a container includes this element when it serialises.
    virtual bool serializable() const = 0;

protected:
    ISerializableUiInterface() = default;
    ISerializableUiInterface(const ISerializableUiInterface&) = default;
    ISerializableUiInterface(ISerializableUiInterface&&) = default;
    ISerializableUiInterface& operator=(const ISerializableUiInterface&) = default;
    ISerializableUiInterface& operator=(ISerializableUiInterface&&) = default;
    ~ISerializableUiInterface() = default;
};
