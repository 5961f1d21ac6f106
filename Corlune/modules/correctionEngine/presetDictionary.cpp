/*
 * Converts preset parameters between texts and typed engine values, and holds the process-wide
 * pointer through which presets are found by id. On the way to the engine the defaults are written
 * first and the preset over them, each text being typed by its content alone, except for the frame
 * id. On the way back a visitor turns each dictionary entry into text. Lists and tables travel as
 * Lua assignments to one fixed variable name, which both directions share.
 */
#include "presetDictionary.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>

#include <Qov/LuaSerializer.h>

#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Atomic because the processing thread may read it while another thread installs or removes a
// lookup. Only the pointer is guarded: the owner must keep the object alive until no thread uses
// it any more.
std::atomic<const IPresetLookup*> g_presetLookup{nullptr};

// Serves both as the Lua variable name and as the mark by which valueFromText recognises Lua text,
// so reading and writing have to use the same word.
const char kLuaVariable[] = "value";

// Optional blanks, optional sign, digits with an optional '.', optional
// exponent: the number form that does not depend on the locale.
bool readNumber(const QString& text, double& number)
{
    // A comma never matches, so "1,5" is not a number and stays text.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    return ok;
}

// Clamps before the cast, because converting an out-of-range double to an integer is undefined
// behaviour: 3e9 gives 2147483647, -2.7 gives -2.
int32_t truncatedToInt(double number)
{
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

// Writes into a map it does not own; the map must outlive the Apply call.
class ConversionApplier : public Qov::IReadableDictionary::Applier
{
public:
    explicit ConversionApplier(StringsMap* output)
        : m_output(output)
    {
    }

    bool operator()(const std::string& key, const Qov::Value& value) override
    {
        m_output->insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                         CPresetDictionary::textFromValue(value));
        return true;
    }

private:
    StringsMap* m_output;
};

// A text that cannot be read leaves the dictionary untouched. In the preset pass this means that
// the default already written under that name stays in force.
void setEntry(Qov::Dictionary& dictionary, const QString& name, const QString& text)
{
    Qov::Value value = CPresetDictionary::valueFromText(name, text);
    const QByteArray key = name.toUtf8();
    if (!value.IsValid()) {
        LOG_W("Parameter " << name << " is skipped: its text is not a readable value");
        return;
    }
    dictionary.SetValueForKey(std::string_view(key.constData(), static_cast<size_t>(key.size())), std::move(value));
}

} // namespace

Qov::Value CPresetDictionary::valueFromText(const QString& name, const QString& text)
{
    // Has to come first: a Lua table may well contain "true" or digits, and the tests below would
    // reduce "value = { true, 2 }" to a plain boolean.
    if (text.contains(QLatin1String(kLuaVariable))) {
        Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
        const QByteArray lua = text.toUtf8();
        const std::unique_ptr<Qov::Value> value =
            serializer.Read(kLuaVariable, std::string_view(lua.constData(), static_cast<size_t>(lua.size())));
        if (!value)
            return Qov::Value();
        return *value;
    }
    if (text.contains(QLatin1String("true"), Qt::CaseInsensitive))
        return Qov::Value(true);
    if (text.contains(QLatin1String("false"), Qt::CaseInsensitive))
        return Qov::Value(false);
    // Without this, a frame id made of digits, such as "12", would become an integer.
    if (name == CorrectionEngineKeys::kFrameID.qString())
        return Qov::Value(text.toStdString());
    double number = 0.0;
    if (readNumber(text, number)) {
        // Rounding through float turns "0.1" into about 0.10000000149. A number without a point
        // becomes an integer even with an exponent: "1e3" gives 1000.
        if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(',')))
            return Qov::Value(static_cast<double>(static_cast<float>(number)));
        return Qov::Value(truncatedToInt(number));
    }
    return Qov::Value(text.toStdString());
}

QString CPresetDictionary::textFromValue(const Qov::Value& value)
{
    switch (value.Type()) {
    case Qov::ValueType::kBool:
        return value.AsBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Qov::ValueType::kInt:
        return QString::number(value.AsInt());
    case Qov::ValueType::kUnsignedInt:
        return QString::number(value.AsUnsignedInt());
    case Qov::ValueType::kDouble:
        // Six significant digits hide the single-precision noise, so 0.10000000149 is written as
        // "0.1" again.
        return QString::number(value.AsDouble(), 'g', 6);
    case Qov::ValueType::kString: {
        const std::string_view text = value.AsStringView();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // Lists, tables and other types not named above are written as Lua under the variable name
    // that valueFromText looks for.
    default: {
        std::string lua;
        Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
        if (!serializer.Write(kLuaVariable, value, lua))
            LOG_W("A structured value could not be written: " << serializer.LastError());
        return QString::fromStdString(lua);
    }
    }
}

Qov::Dictionary CPresetDictionary::convertPresetParamsToDictionary(const StringsMap& defaults, const StringsMap& preset,
                                                                   bool* isColorPreset)
{
    Qov::Dictionary dictionary;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        setEntry(dictionary, it.key(), it.value());
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        setEntry(dictionary, it.key(), it.value());
    // A preset that names its type and not its black-and-white switch (one
    // made from the panel) is in its type's mode, not in the base preset's.
    const QString named = preset.value(CorrectionEngineKeys::kPresetType.qString());
    // Runs after both passes, so it overrides a switch that came from the defaults: defaults with
    // the switch off and a preset naming only the black-and-white type give true.
    const bool blackAndWhite = named == CorrectionEngineKeys::kBWPreset.qString();
    if ((blackAndWhite || named == CorrectionEngineKeys::kColorPreset.qString())
        && !preset.contains(CorrectionEngineKeys::kBlackAndWhiteActive.qString()))
        dictionary.SetValueForKey(CorrectionEngineKeys::kBlackAndWhiteActive.stdString(), Qov::Value(blackAndWhite));

    if (isColorPreset) {
        // Looked up in the preset alone; a type that only the defaults carry does not count.
        const auto type = preset.constFind(CorrectionEngineKeys::kPresetType.qString());
        ASSERT_X(type != preset.constEnd(), "Bug!!!");
        if (type != preset.constEnd())
            *isColorPreset = *type == CorrectionEngineKeys::kColorPreset.qString();
    }
    return dictionary;
}

StringsMap CPresetDictionary::convertDictionaryToPresetParams(const Qov::Dictionary& dictionary, bool* isColorPreset)
{
    StringsMap params;
    ConversionApplier applier(&params);
    dictionary.Apply(applier, 0);

    if (isColorPreset) {
        const auto type = params.constFind(CorrectionEngineKeys::kPresetType.qString());
        if (type != params.constEnd())
            *isColorPreset = *type == CorrectionEngineKeys::kColorPreset.qString();
        else
            *isColorPreset = params.value(CorrectionEngineKeys::kBlackAndWhiteActive.qString())
                                 .compare(QLatin1String("true"), Qt::CaseInsensitive)
                             != 0;
    }
    return params;
}

Qov::Dictionary IPresetLookup::dictionaryForPreset(const QString& id) const
{
    const QString defaultId = CorrectionEngineKeys::kDefault.qString();
    StringsMap preset;
    // The default preset is not looked up here: its layer stays empty, and the result is the
    // defaults alone.
    if (id != defaultId && !findPresetParams(id, preset))
        return Qov::Dictionary();
    StringsMap defaults;
    // The result is ignored, so without a "default" preset the requested one is converted on its
    // own.
    findPresetParams(defaultId, defaults);
    return CPresetDictionary::convertPresetParamsToDictionary(defaults, preset);
}

void setPresetLookup(const IPresetLookup* lookup)
{
    g_presetLookup.store(lookup);
}

const IPresetLookup* presetLookup()
{
    return g_presetLookup.load();
}
