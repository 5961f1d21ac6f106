/*
 * Turns the list of luminosity masks into the nested dictionaries the engine reads, sends them to
 * it and records the matching undo commands. build() makes one entry for each active mask and at
 * the same time computes a hash over the entries. buildIntoEgine() runs build() and passes the
 * result to the engine. The undo methods put that stored hash into their commands, so a build has
 * to come before them for the hash to match the masks.
 */
#include "LocalParametersBuilder.h"

#include <keys/CEParameters.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <Qov/Dictionary.h>

#include <QCoreApplication>
#include <QHashFunctions>

#include <bit>
#include <iterator>
#include <string>

namespace {

// One kind of undoable change. The text is only marked for translation here and is translated when
// a command is made; continuous selects the slider command over the separate one.
struct CUndoKind
{
    const char* key;
    const char* text;
    bool continuous;
};

// The keys are fixed: they name the change for merging and enter its id.
const CUndoKind kUndoKinds[] = {
    {"fake/LocalMakss enabled", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Local masks (dis)enabled"), false},
    {"fake/LocalParameters opacity", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask opacity changed"), true},
    {"fake/LocalParameters trapezoid", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask range changed"), true},
    {"fake/LocalParameters contrast", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask contrast changed"), true},
    {"fake/LocalParameters microcontrast", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask microcontrast changed"),
     true},
    {"fake/LocalParameters array index", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask count changed"), false},
    {"fake/LuminosityMaskItem inverted", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask inverted"), false},
    {"fake/LuminosityMaskItem reset", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask reseted"), false},
    {"fake/LuminosityMaskItem enabled", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask enabled or disabled"), false},
    {"fake/LocalParameters stroke", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Brush stroke added to mask"), false},
    {"fake/LocalParameters Exposure", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask Exposure changed"), true},
    {"fake/LocalParameters Highlights", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask Highlights changed"), true},
    {"fake/LocalParameters Midtones", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask Midtones changed"), true},
    {"fake/LocalParameters Shadows", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask Shadows changed"), true},
    {"fake/LocalParameters Blacks", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask Blacks changed"), true},
    {"fake/LocalParameters temperature", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask temperature changed"), true},
    {"fake/LocalParameters tint", QT_TRANSLATE_NOOP("LocalParametersBuilder", "Mask tint changed"), true},
};

// The type is used as an index into the table, so the rows must stay in the order of the type's
// values. With 17 rows, 0 to 16 pass.
bool knownType(int type)
{
    return type >= 0 && type < int(std::size(kUndoKinds));
}

// The points are flattened into one array of alternating x and y: (0.1, 0.2) and (0.3, 0.4) become
// 0.1, 0.2, 0.3, 0.4. Each element carries a single stroke, so every stroke keeps its own size and
// feathering.
Qov::Dictionary brushElement(const BrushStroke& stroke)
{
    Qov::ValueArray path;
    path.Reserve(int(stroke.points.size()) * 2);
    for (const QPointF& p : stroke.points) {
        path.Append(Qov::Value(p.x()));
        path.Append(Qov::Value(p.y()));
    }
    Qov::Dictionary line;
    line.SetValueForKey("Opacity", Qov::Value(int32_t(stroke.opacity)));
    line.SetValueForKey("Path", Qov::Value(std::move(path)));
    Qov::Dictionary element;
    element.SetValueForKey("Type", Qov::Value("Brush"));
    element.SetValueForKey("Size", Qov::Value(int32_t(stroke.size)));
    element.SetValueForKey("FeatherIntensity", Qov::Value(int32_t(stroke.feather)));
    element.SetValueForKey("Strokes", Qov::Value(Qov::ValueArray{Qov::Value(std::move(line))}));
    return element;
}

Qov::Dictionary blendEntry(const Qov::Dictionary& element, const char* blend)
{
    Qov::Dictionary entry;
    entry.SetValueForKey("Element", Qov::Value(element));
    entry.SetValueForKey("Blend", Qov::Value(blend));
    return entry;
}

// Only what differs from the key's default is written.
Qov::Dictionary corrections(const LuminosityMaskItem& mask)
{
    using namespace CorrectionEngineKeys;
    Qov::Dictionary result;
    // The comparison is exact: a value even slightly off neutral is written, and a neutral one
    // leaves no key at all.
    auto putFloat = [&result](const CCEDualString& key, float value, float neutral) {
        if (value != neutral)
            result.SetValueForKey(key.stdString(), Qov::Value(double(value)));
    };
    auto putInt = [&result](const CCEDualString& key, int value) {
        if (value != 0)
            result.SetValueForKey(key.stdString(), Qov::Value(int32_t(value)));
    };
    // Temperature is the one value here whose neutral is not 0: at 5400 no key is written.
    putFloat(kLocalWhiteBalanceRawTemperature.key(), mask.temperature, 5400.f);
    putFloat(kLocalWhiteBalanceRawTint.key(), mask.tint, 0.f);
    putInt(kColorModeContrast.key(), mask.contrast);
    putInt(kLightingV2LocalContrastAmount.key(), mask.microContrast);
    // Exposure is mapped from -100..100 to -4..4 first, and it is the mapped value that is
    // compared with 0 and written.
    putFloat(kExposureBias.key(), CeParamT<float>::map(mask.exposure, -100.f, 100.f, -4.f, 4.f), 0.f);
    putFloat(kLightingV3Highlights.key(), mask.highlights, 0.f);
    putFloat(kLightingV3MidTones.key(), mask.midtones, 0.f);
    putFloat(kLightingV3Shadows.key(), mask.shadows, 0.f);
    putFloat(kLightingV3BlackPoint.key(), mask.blacks, 0.f);
    return result;
}

// Nests the mask as the engine expects it: a blend list inside an opacity element, which becomes
// the entry's geometry, with the corrections and the id beside it.
Qov::Dictionary maskEntry(const LuminosityMaskItem& mask)
{
    Qov::ValueArray elements;
    Qov::Dictionary luminosity;
    mask.range.writeToDictionary(luminosity);
    luminosity.SetValueForKey("Type", Qov::Value("LuminosityMask"));
    // The luminosity range comes first and the strokes follow in the order they were drawn, so an
    // erasing stroke stands after everything it was drawn over.
    elements.Append(Qov::Value(blendEntry(luminosity, "Add")));
    for (const BrushStroke& stroke : mask.strokes)
        elements.Append(Qov::Value(blendEntry(brushElement(stroke), stroke.type == Add ? "Add" : "Subtract")));
    Qov::Dictionary blendList;
    blendList.SetValueForKey("Type", Qov::Value("BlendList"));
    blendList.SetValueForKey("Elements", Qov::Value(std::move(elements)));
    Qov::Dictionary geometry;
    geometry.SetValueForKey("Type", Qov::Value("Opacity"));
    // The mask holds its opacity as a fraction and the entry holds percent: 0.5 is written as 50.
    geometry.SetValueForKey("Opacity", Qov::Value(double(mask.opacity * 100.f)));
    geometry.SetValueForKey("Element", Qov::Value(std::move(blendList)));
    Qov::Dictionary entry;
    entry.SetValueForKey("Geometry", Qov::Value(std::move(geometry)));
    // A mask that is not inverted gets no options at all. build() passes on active masks only, so
    // from there "Disabled" is written as false.
    if (mask.inverted) {
        Qov::Dictionary options;
        options.SetValueForKey("Disabled", Qov::Value(!mask.active));
        options.SetValueForKey("Complement", Qov::Value(true));
        entry.SetValueForKey("Options", Qov::Value(options));
    }
    entry.SetValueForKey("Corrections", Qov::Value(corrections(mask)));
    // The id is part of the entry and so of the hash: two masks with equal settings but different
    // ids hash differently.
    entry.SetValueForKey("Id", Qov::Value(std::to_string(mask.id)));
    return entry;
}

// A hash of a value tree from its binary content: the same tree gives the
// same hash, and it costs a walk, not the text form of every number.
class CValueHasher
{
public:
    void add(const Qov::Value& value)
    {
        // The type goes in before the content, so that false and the integer 0, which both mix a
        // 0, still differ.
        mix(uint64_t(value.Type()));
        switch (value.Type()) {
        case Qov::ValueType::kBool:
            mix(value.AsBool() ? 1 : 0);
            break;
        case Qov::ValueType::kInt:
            // The step through 32 unsigned bits prevents sign extension: -1 is mixed as
            // 4294967295.
            mix(uint64_t(uint32_t(value.AsInt())));
            break;
        case Qov::ValueType::kUnsignedInt:
            mix(value.AsUnsignedInt());
            break;
        case Qov::ValueType::kDouble:
            // The bit pattern is hashed, so no digits are lost to rounding; 0.0 and -0.0 count as
            // different.
            mix(std::bit_cast<uint64_t>(value.AsDouble()));
            break;
        case Qov::ValueType::kString:
            add(value.AsStringView());
            break;
        case Qov::ValueType::kValueArray:
            add(value.AsValueArray());
            break;
        case Qov::ValueType::kDictionary: {
            const Qov::Dictionary dictionary = value.AsDictionary();
            mix(uint64_t(dictionary.Count()));
            for (const Qov::Dictionary::Entry& entry : dictionary) {
                add(std::string_view(entry.first));
                add(entry.second);
            }
            break;
        }
        case Qov::ValueType::kByteArray:
            add(std::string_view(value.StringRepr()));
            break;
        case Qov::ValueType::kInvalid:
            break;
        }
    }
    void add(const Qov::ValueArray& array)
    {
        // The count marks where an array ends: without it, items could move between neighbouring
        // arrays and leave the sequence of mixed values much the same.
        mix(uint64_t(array.Count()));
        for (const Qov::Value& item : array)
            add(item);
    }
    void add(std::string_view text) { mix(qHashBits(text.data(), text.size(), text.size())); }
    // Folds the upper half into the lower, so that all 64 bits of the state affect the 32 that are
    // returned.
    uint32_t result() const { return uint32_t(m_state ^ (m_state >> 32)); }

private:
    // Multiplying after the exclusive or makes the result depend on the order of the values. A
    // product carries bits only upwards, so the shift brings high bits back down.
    void mix(uint64_t bits)
    {
        m_state = (m_state ^ bits) * 0x100000001B3ull;
        m_state ^= m_state >> 29;
    }

    uint64_t m_state = 0xCBF29CE484222325ull;
};

} // namespace

LocalParametersBuilder::LocalParametersBuilder(bool masksOn, QList<LuminosityMaskItem> masks)
    : m_masksOn(masksOn)
    , m_masks(std::move(masks))
{
}

Qov::ValueArray LocalParametersBuilder::build()
{
    // Cleared first, so that the early return below does not leave the hash of an earlier build.
    m_hash = 0;
    Qov::ValueArray list;
    if (!m_masksOn || m_masks.isEmpty())
        return list;
    // Masks without effect (opacity 0) are sent but leave the hash alone.
    CValueHasher hasher;
    list.Reserve(int(m_masks.size()));
    for (const LuminosityMaskItem& mask : std::as_const(m_masks)) {
        if (!mask.active)
            continue;
        Qov::Value entry(maskEntry(mask));
        // The hash is taken before the entry is moved into the list, since the move may empty it.
        if (mask.opacity != 0.f)
            hasher.add(entry);
        list.Append(std::move(entry));
    }
    // If nothing was added, this is the folded start state, 0x4FD0BFC1, and not 0. That happens
    // when every active mask has opacity 0 and also when no mask is active.
    m_hash = hasher.result();
    return list;
}

LocalParametersBuilder& LocalParametersBuilder::buildIntoEgine(IProcessEngine* engine)
{
    m_engine = engine;
    // With no engine nothing is built, and the hash keeps its earlier value.
    ASSERT_X_RETURN_VALUE(engine, "bug", *this);
    const Qov::ValueArray list = build();
    using namespace CorrectionEngineKeys;
    if (list.IsEmpty()) {
        // An empty list is sent too, otherwise the engine would keep the masks of the previous
        // call.
        engine->onCEPropertyValueArrayChanged(kLocalParameters.stdString(), Qov::ValueArray());
        engine->onCEPropertyBoolChanged(kLocalParametersActive.stdString(), false);
        // build() leaves a non-zero hash when masks exist but all are inactive; setting 0 here
        // gives every empty list the same hash.
        m_hash = 0;
        return *this;
    }
    engine->onCEPropertyValueArrayChanged(kLocalParameters.stdString(), list);
    engine->onCEPropertyBoolChanged(kLocalParametersActive.stdString(), true);
    return *this;
}

// An unknown type gives an empty string rather than null, so the result can always be read as
// text.
const char* LocalParametersBuilder::undoKey(int type)
{
    return knownType(type) ? kUndoKinds[type].key : "";
}

const char* LocalParametersBuilder::undoText(int type)
{
    return knownType(type) ? kUndoKinds[type].text : "";
}

bool LocalParametersBuilder::isContinuous(int type)
{
    return knownType(type) && kUndoKinds[type].continuous;
}

// A continuous change becomes a slider command that carries the caller's time. Any other goes to
// makeSeparateUndoCommand(), where the time is not used; an unknown type takes that way too, as
// isContinuous() is false for it, and is rejected there.
void LocalParametersBuilder::makeUndoCommand(UndoType type, const QDateTime& when)
{
    if (!isContinuous(type)) {
        makeSeparateUndoCommand(type);
        return;
    }
    const QString text = QCoreApplication::translate("LocalParametersBuilder", undoText(type));
    // The hash serves as the command's value, so the command reflects the masks as last built.
    auto* command = new CSliderCustomUndoCommand(text, CCEDualString(undoKey(type)), Qov::Value(uint32_t(m_hash)));
    command->setCreationTime(when);
    CUndoController::instance().pushUndoCommand(command);
}

void LocalParametersBuilder::makeSeparateUndoCommand(UndoType type)
{
    // Checked before the lookups, so no command is pushed with an empty key and text.
    ASSERT_X_RETURN(knownType(type), "unknown type");
    const QString text = QCoreApplication::translate("LocalParametersBuilder", undoText(type));
    CUndoController::instance().pushUndoCommand(
        new CCECustomUndoCommand(text, CCEDualString(undoKey(type)), int(m_hash)));
}
