/*
 * Converts tool state and preset values to and from their stored forms. Undo state passes through
 * QDataStream as a map, while single preset values pass through the Lua serializer under one fixed
 * name that writing and reading must share.
 */
#include "CorrectionState.h"

#include <loggerSupport/qovLog.h>

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr char kLuaName[] = "value";
}

namespace CorrectionState {

QByteArray write(const QVariantMap& map)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << map;
    return bytes;
}

QVariantMap read(const QByteArray& bytes)
{
    QVariantMap map;
    QDataStream stream(bytes);
    // Empty bytes leave the map empty, so a missing nested state reads as no keys.
    stream >> map;
    return map;
}

QString toLuaText(const Qov::Value& value)
{
    std::string text;
    Qov::LuaSerializer lua;
    // A failed write gives a null string.
    ASSERT_X_RETURN_VALUE(lua.Write(kLuaName, value, text), "Cannot write the value: " << lua.LastError(), QString());
    return QString::fromStdString(text);
}

std::optional<Qov::Value> fromLuaText(const QString& text)
{
    Qov::LuaSerializer lua;
    const std::unique_ptr<Qov::Value> value = lua.Read(kLuaName, text.toStdString());
    // Text that does not parse is logged and returned as nullopt, so the caller can tell it from a
    // value.
    if (!value || !value->IsValid()) {
        LOG_W("Cannot read the value '" << text << "': " << lua.LastError());
        return std::nullopt;
    }
    return *value;
}

} // namespace CorrectionState
