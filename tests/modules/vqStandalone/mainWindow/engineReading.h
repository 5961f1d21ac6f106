#pragma once

// Two engine dictionaries as the engine reads them: a missing key is the
// parameter table's default, numbers compare by value whatever their type.

#include <keys/correctionEngineKeys.h>

#include <QovParameterTable/parameterTable.h>

#include <Qov/Dictionary.h>
#include <Qov/ValueArray.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace QovTest {

inline QString numberText(double number)
{
    return QString::number(number, 'g', 12);
}

// A value as the engine reads it: numbers by their value whatever their
// type, lists element by element, the rest as text.
inline QString readAs(const Qov::Value& value)
{
    switch (value.Type()) {
    case Qov::ValueType::kBool:
        return value.AsBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Qov::ValueType::kInt:
    case Qov::ValueType::kUnsignedInt:
    case Qov::ValueType::kDouble:
        return numberText(value.AsDouble());
    case Qov::ValueType::kString:
        return QString::fromStdString(value.AsString());
    case Qov::ValueType::kValueArray: {
        const Qov::ValueArray list = value.AsValueArray();
        QStringList items;
        for (int i = 0; i < list.Count(); ++i)
            items << readAs(list[i]);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return QString::fromStdString(value.StringRepr());
    }
}

// What the engine reads for `key`: the dictionary's value, or the
// parameter table's default when the key is missing.
inline QString readAs(const Qov::Dictionary& dictionary, const std::string& key)
{
    const Qov::Value& value = dictionary.GetValueForKey(key);
    if (value.IsValid())
        return readAs(value);
    const Qov::CParameterRow* row = Qov::findParameter(key);
    switch (row ? row->defaultKind : Qov::EDefaultKind::NotGiven) {
    case Qov::EDefaultKind::Bool:
        return row->boolDefault ? QStringLiteral("true") : QStringLiteral("false");
    case Qov::EDefaultKind::Number:
        return numberText(row->numberDefault);
    case Qov::EDefaultKind::String:
        return QString::fromUtf8(row->stringDefault.data(), qsizetype(row->stringDefault.size()));
    case Qov::EDefaultKind::Array: {
        QStringList items;
        for (double item : row->arrayDefault)
            items << numberText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return QStringLiteral("(none)");
    }
}

// The keys the engine reads differently from the two dictionaries, with both readings.
inline QStringList differences(const Qov::Dictionary& expected, const Qov::Dictionary& actual,
                               const std::function<bool(const std::string& key)>& skipped = {})
{
    std::vector<std::string> keys = expected.GetKeys();
    for (const std::string& key : actual.GetKeys())
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList out;
    for (const std::string& key : keys) {
        // The masks are drawn on one photo, and the crop's ratio is chosen
        // for one (a reset of the panel resets it to 0 there); a look carries
        // neither.
        if (key == CorrectionEngineKeys::kLocalParameters.stdString() || key == CorrectionEngineKeys::kLocalParametersActive.stdString()
            || key == CorrectionEngineKeys::kCropRatio.stdString() || (skipped && skipped(key)))
            continue;
        const QString a = readAs(expected, key);
        const QString b = readAs(actual, key);
        if (a != b)
            out << QStringLiteral("%1: %2, then %3").arg(QString::fromStdString(key), a, b);
    }
    return out;
}

} // namespace QovTest
