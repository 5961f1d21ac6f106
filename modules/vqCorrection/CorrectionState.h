#pragma once

// The undo-state bytes of the on-canvas tools and of their host: a
// QVariantMap written with QDataStream.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Qov {
class Value;
}

namespace CorrectionState {

// Key of the base class's own (empty) state in every tool state.
inline const QString kBaseKey = QStringLiteral("BaseCorrectionParam");

QByteArray write(const QVariantMap& map);
QVariantMap read(const QByteArray& bytes);

// A preset parameter's value as the Lua text presets keep, and back.
QString toLuaText(const Qov::Value& value);
std::optional<Qov::Value> fromLuaText(const QString& text);

} // namespace CorrectionState
