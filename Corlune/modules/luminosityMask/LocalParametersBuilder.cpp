#include "LocalParametersBuilder.h"

#include <keys/CEParameters.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <Qov/Dictionary.h>

#include <QCoreApplication>

#include <iterator>
#include <string>

namespace {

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

bool knownType(int type)
{
    return type >= 0 && type < int(std::size(kUndoKinds));
}

Qov::Dictionary brushElement(const BrushStroke& stroke)
{
    Qov::ValueArray path;
    for (const QPointF& p : stroke.points) {
        path.Append(Qov::Value(p.x()));
        path.Append(Qov::Value(p.y()));
    }
    Qov::Dictionary line;
    line.SetValueForKey("Opacity", Qov::Value(int32_t(stroke.opacity)));
    line.SetValueForKey("Path", Qov::Value(path));
    Qov::Dictionary element;
    element.SetValueForKey("Type", Qov::Value("Brush"));
    element.SetValueForKey("Size", Qov::Value(int32_t(stroke.size)));
    element.SetValueForKey("FeatherIntensity", Qov::Value(int32_t(stroke.feather)));
    element.SetValueForKey("Strokes", Qov::Value(Qov::ValueArray{Qov::Value(line)}));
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
    auto putFloat = [&result](const CCEDualString& key, float value, float neutral) {
        if (value != neutral)
            result.SetValueForKey(key.stdString(), Qov::Value(double(value)));
    };
    auto putInt = [&result](const CCEDualString& key, int value) {
        if (value != 0)
            result.SetValueForKey(key.stdString(), Qov::Value(int32_t(value)));
    };
    putFloat(kLocalWhiteBalanceRawTemperature.key(), mask.temperature, 5400.f);
    putFloat(kLocalWhiteBalanceRawTint.key(), mask.tint, 0.f);
    putInt(kColorModeContrast.key(), mask.contrast);
    putInt(kLightingV2LocalContrastAmount.key(), mask.microContrast);
    putFloat(kExposureBias.key(), CeParamT<float>::map(mask.exposure, -100.f, 100.f, -4.f, 4.f), 0.f);
    putFloat(kLightingV3Highlights.key(), mask.highlights, 0.f);
    putFloat(kLightingV3MidTones.key(), mask.midtones, 0.f);
    putFloat(kLightingV3Shadows.key(), mask.shadows, 0.f);
    putFloat(kLightingV3BlackPoint.key(), mask.blacks, 0.f);
    return result;
}

Qov::Dictionary maskEntry(const LuminosityMaskItem& mask)
{
    Qov::ValueArray elements;
    Qov::Dictionary luminosity;
    mask.range.writeToDictionary(luminosity);
    luminosity.SetValueForKey("Type", Qov::Value("LuminosityMask"));
    elements.Append(Qov::Value(blendEntry(luminosity, "Add")));
    for (const BrushStroke& stroke : mask.strokes)
        elements.Append(Qov::Value(blendEntry(brushElement(stroke), stroke.type == Add ? "Add" : "Subtract")));
    Qov::Dictionary blendList;
    blendList.SetValueForKey("Type", Qov::Value("BlendList"));
    blendList.SetValueForKey("Elements", Qov::Value(elements));
    Qov::Dictionary geometry;
    geometry.SetValueForKey("Type", Qov::Value("Opacity"));
    geometry.SetValueForKey("Opacity", Qov::Value(double(mask.opacity * 100.f)));
    geometry.SetValueForKey("Element", Qov::Value(blendList));
    Qov::Dictionary entry;
    entry.SetValueForKey("Geometry", Qov::Value(geometry));
    if (mask.inverted) {
        Qov::Dictionary options;
        options.SetValueForKey("Disabled", Qov::Value(!mask.active));
        options.SetValueForKey("Complement", Qov::Value(true));
        entry.SetValueForKey("Options", Qov::Value(options));
    }
    entry.SetValueForKey("Corrections", Qov::Value(corrections(mask)));
    entry.SetValueForKey("Id", Qov::Value(std::to_string(mask.id)));
    return entry;
}

uint32_t textHash(const std::string& text)
{
    uint32_t h = 0;
    for (const char c : text) {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(c)));
        h = (h ^ ((h >> 23) & 0x1E0u)) & 0xFFFFFFFu;
    }
    return h;
}

} // namespace

LocalParametersBuilder::LocalParametersBuilder(bool masksOn, QList<LuminosityMaskItem> masks)
    : m_masksOn(masksOn)
    , m_masks(std::move(masks))
{
}

Qov::ValueArray LocalParametersBuilder::build()
{
    m_hash = 0;
    Qov::ValueArray list;
    if (!m_masksOn || m_masks.isEmpty())
        return list;
    Qov::ValueArray acting;
    for (const LuminosityMaskItem& mask : std::as_const(m_masks)) {
        if (!mask.active)
            continue;
        const Qov::Value entry(maskEntry(mask));
        list.Append(entry);
        if (mask.opacity != 0.f)
            acting.Append(entry);
    }
    m_hash = textHash(acting.StringRepr());
    return list;
}

LocalParametersBuilder& LocalParametersBuilder::buildIntoEgine(IProcessEngine* engine)
{
    m_engine = engine;
    ASSERT_X_RETURN_VALUE(engine, "bug", *this);
    const Qov::ValueArray list = build();
    using namespace CorrectionEngineKeys;
    if (list.IsEmpty()) {
        engine->onCEPropertyValueArrayChanged(kLocalParameters.stdString(), Qov::ValueArray());
        engine->onCEPropertyBoolChanged(kLocalParametersActive.stdString(), false);
        m_hash = 0;
        return *this;
    }
    engine->onCEPropertyValueArrayChanged(kLocalParameters.stdString(), list);
    engine->onCEPropertyBoolChanged(kLocalParametersActive.stdString(), true);
    return *this;
}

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

void LocalParametersBuilder::makeUndoCommand(UndoType type, const QDateTime& when)
{
    ASSERT_X_RETURN(knownType(type), "unknown type");
    const CCEDualString key(undoKey(type));
    const QString text = QCoreApplication::translate("LocalParametersBuilder", undoText(type));
    CUndoCommand* command = nullptr;
    if (isContinuous(type)) {
        auto* slider = new CSliderCustomUndoCommand(text, key, Qov::Value(uint32_t(m_hash)));
        slider->setCreationTime(when);
        command = slider;
    } else {
        command = new CCECustomUndoCommand(text, key, int(m_hash));
    }
    CUndoController::instance().pushUndoCommand(command);
}
