/*
 * Writes edits into the after side's parameters and starts the render that shows them. A typical
 * setter returns without a pool, compares the new value with the stored one, writes under the
 * side's lock, recalculates the default crop for geometry keys and asks the previews to reprocess.
 * The lock is released before the recalculation and the render request. Crop and horizon changes
 * also remove image tasks first, while the two clearing methods end by updating the rotation.
 */
#include "ProcessEngineParameters.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"
#include "ProcessEnginePreviews.h"
#include "ProcessEngineRotation.h"
#include "ValueComparison.h"

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/RenderSide.h>

#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>

#include <QWriteLocker>

#include <utility>
#include <vector>

// All four collaborators are held by reference and must outlive this object.
CProcessEngineParameters::CProcessEngineParameters(CProcessEngineDocument& document,
                                                   const CProcessEngineImageQueries& queries,
                                                   CProcessEnginePreviews& previews, CProcessEngineRotation& rotation)
    : m_document(document)
    , m_queries(queries)
    , m_previews(previews)
    , m_rotation(rotation)
{
}

// Fetched anew each time, because opening an image replaces the pool. It is null without an image,
// so the public setters test it before they write.
CProcessEngineJobsPool* CProcessEngineParameters::pool() const
{
    return m_document.pool();
}

// True means the default crop was recalculated, which lets a caller with many keys stop after the
// first hit. Call it after the value is written and the lock released.
bool CProcessEngineParameters::recalculateCropIfGeometryKey(const std::string& key)
{
    if (!pool() || (key != "CropRatio" && key != "KeystoningHorizon"))
        return false;
    pool()->recalculateDefaultCropRect();
    return true;
}

void CProcessEngineParameters::afterWrite(const std::string& key, bool resetHiResRegion)
{
    recalculateCropIfGeometryKey(key);
    // The first argument false selects the after side, as it does in side(false).
    m_previews.reprocessSide(false, resetHiResRegion);
}

// Holds the lock for this one write only. It neither tests for a pool nor starts a render; both
// are left to the caller.
void CProcessEngineParameters::writeAfterValue(const std::string& key, const Qov::Value& value)
{
    RenderSide& after = m_document.side(false);
    QWriteLocker locker(&after.lock);
    after.parameters.SetValueForKey(key, value);
}

// isCurrent receives the stored value, which may be invalid when the key is absent, and returns
// true to skip both the write and the render.
template <typename IsCurrent>
void CProcessEngineParameters::writeChangedAfterValue(const std::string& key, const Qov::Value& value,
                                                      IsCurrent isCurrent, bool resetHiResRegion)
{
    if (!pool())
        return;
    if (isCurrent(pool()->afterDictionary().GetValueForKey(key)))
        return;
    writeAfterValue(key, value);
    afterWrite(key, resetHiResRegion);
}

void CProcessEngineParameters::onCEPropertyIntChanged(const std::string& key, int value)
{
    writeChangedAfterValue(key, Qov::Value(static_cast<int32_t>(value)), [value](const Qov::Value& current) {
        // An absent key counts as changed, so a first value of 0 is still written.
        return current.IsValid() && current.AsInt() == value;
    });
}

void CProcessEngineParameters::onCEPropertyFloatChanged(const std::string& key, double value)
{
    if (!pool())
        return;
    const Qov::Value current = pool()->afterDictionary().GetValueForKey(key);
    // The comparison is fuzzy, so a difference within its tolerance causes no write and no render.
    if (current.IsValid() && ProcessEngineValues::fuzzyEqual(current.AsDouble(), value))
        return;
    // The horizon has its own setter because changing it must also drop the stored crop and remove
    // the key at zero.
    if (key == "KeystoningHorizon") {
        setKeystoningHorizon(value, false);
        return;
    }
    writeAfterValue(key, Qov::Value(value));
    recalculateCropIfGeometryKey(key);
    // The region is reset only for FramingScaleFactor while FramingOutside is on. With
    // FramingOutside off, the same key just reprocesses.
    const bool reset = key == "FramingScaleFactor"
                       && m_queries.afterParameters().GetValueForKey("FramingOutside").AsBool();
    m_previews.reprocessSide(false, reset);
}

void CProcessEngineParameters::onCEPropertyStringChanged(const std::string& key, const QString& value)
{
    const std::string text = value.toStdString();
    if (!pool())
        return;
    const Qov::Value current = pool()->afterDictionary().GetValueForKey(key);
    // The type is tested too, so a stored value of another type is replaced by the string.
    if (current.IsValid() && current.Type() == Qov::ValueType::kString && current.AsString() == text)
        return;
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        if (key != "ActiveCorrectionID") {
            after.parameters.SetValueForKey(key, Qov::Value(text));
        } else if (!text.empty()) {
            // The pending dictionary is set before the ID is written. In the other order it would
            // receive parameters that already name the new correction.
            pool()->setPendingDictionary(after.parameters);
            after.parameters.SetValueForKey(key, Qov::Value(text));
        } else {
            // An empty ID means no active correction, so the key goes and the pending dictionary
            // is emptied. For other keys empty text is stored as a value.
            after.parameters.RemoveValueForKey(key);
            pool()->setPendingDictionary(Qov::Dictionary());
        }
    }
    afterWrite(key, false);
}

void CProcessEngineParameters::onCEPropertyBoolChanged(const std::string& key, bool value)
{
    // An absent key differs even from false, so the first false is written. Only FramingOutside
    // asks for the region reset.
    writeChangedAfterValue(
        key, Qov::Value(value),
        [value](const Qov::Value& current) { return current.IsValid() && current.AsBool() == value; },
        key == "FramingOutside");
}

void CProcessEngineParameters::onCEPropertyMapChanged(const std::string& key, const Qov::Dictionary& value)
{
    const Qov::Value wrapped(value);
    // Capturing by reference is fine here, as the comparison runs before this call returns.
    writeChangedAfterValue(key, wrapped, [&wrapped](const Qov::Value& current) { return current == wrapped; });
}

void CProcessEngineParameters::onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value)
{
    const Qov::Value wrapped(value);
    writeChangedAfterValue(key, wrapped, [&wrapped](const Qov::Value& current) { return current == wrapped; });
}

void CProcessEngineParameters::onCERemoveProperty(const std::string& key)
{
    if (!pool())
        return;
    bool removed = false;
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        removed = after.parameters.RemoveValueForKey(key);
    }
    // Removing an absent key changes nothing, so it starts no render.
    if (removed)
        afterWrite(key, false);
}

bool CProcessEngineParameters::addCEDictionaryParameters(const Qov::Dictionary& parameters)
{
    if (!pool() || parameters.IsEmpty())
        return false;
    const Qov::Dictionary current = pool()->afterDictionary();
    bool changed = false;
    for (const auto& entry : parameters) {
        // One differing entry is enough. Stored keys that the given dictionary lacks are not
        // looked at, and the merge leaves them in place.
        if (!(current.GetValueForKey(entry.first) == entry.second)) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return false;
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        // The entries go in under one lock, so a reader that takes the lock sees the whole set or
        // none of it.
        after.parameters.AddEntriesFromDictionary(parameters);
    }
    // One recalculation serves the whole set: with both CropRatio and KeystoningHorizon present,
    // the loop stops at the first.
    for (const auto& entry : parameters) {
        if (recalculateCropIfGeometryKey(entry.first))
            break;
    }
    m_previews.reprocessSide(false, false);
    return true;
}

void CProcessEngineParameters::clearAfterImageParams(bool removeCrop)
{
    if (!pool())
        return;
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        static const char* const kept[] = {"CropRect", "CropRatio", "CropAuto", "ActiveCorrectionID",
                                           "KeystoningHorizon"};
        std::vector<std::pair<const char*, Qov::Value>> values;
        // The values must be read before RemoveAllValues. An absent key yields an invalid value,
        // which is skipped when the rest are put back.
        for (const char* key : kept)
            values.emplace_back(key, after.parameters.GetValueForKey(key));
        after.parameters.RemoveAllValues();
        // With removeCrop true none of the five keys returns, ActiveCorrectionID and
        // KeystoningHorizon included.
        if (!removeCrop) {
            for (const auto& [key, value] : values) {
                if (value.IsValid())
                    after.parameters.SetValueForKey(key, value);
            }
        }
    }
    pool()->recalculateDefaultCropRect();
    m_rotation.updateCurrentRotation();
}

void CProcessEngineParameters::clearDictionaries()
{
    if (!pool())
        return;
    pool()->setAfterDictionary(Qov::Dictionary());
    // Runs once the after parameters are empty, so no earlier crop key is left in them at this
    // point.
    pool()->recalculateDefaultCropRect();
    pool()->setBeforeDictionary(Qov::Dictionary());
    m_rotation.updateCurrentRotation();
}

bool CProcessEngineParameters::setCropRect(const Qov::ValueArray& cropRect)
{
    if (!pool())
        return false;
    // Only a four-number rectangle is checked. An array of any other length, such as an empty one,
    // asks for the default crop.
    if (cropRect.Count() == 4 && !ProcessEngineValues::isDrawableCrop(cropRect)) {
        // A frame of no area (or not a number) would leave nothing to render or save.
        LOG_W("Refused crop " << QString::fromStdString(cropRect.StringRepr()) << "; the current crop stays");
        return false;
    }
    const Qov::ValueArray defaultCrop = pool()->defaultCropRect();
    Qov::ValueArray crop;
    if (cropRect.Count() == 4) {
        // The given rectangle is turned by the current orientation before it is compared and
        // stored; the default crop is used as it stands.
        crop = CProcessEngineJobsPool::rotateCropRect(cropRect, m_queries.currentImageRotation().value(), false);
    } else {
        crop = defaultCrop;
        ASSERT(crop.Count() == 4);
    }
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        const Qov::ValueArray current = after.parameters.GetValueForKey("CropRect").AsValueArray();
        // False covers an unchanged crop as well as a refused one or a missing pool, so it does
        // not always signal an error.
        if (CeUtils::cropRectsEqual(current, crop, defaultCrop))
            return false;
        // The default crop is stored as an absent key, never as explicit numbers.
        if (CeUtils::cropRectsEqual(crop, defaultCrop, defaultCrop))
            after.parameters.RemoveValueForKey("CropRect");
        else
            after.parameters.SetValueForKey("CropRect", Qov::Value(crop));
    }
    m_document.removeImageTasks(2 + 8, false);
    m_previews.reprocessSide(false, true);
    return true;
}

void CProcessEngineParameters::setKeystoningHorizon(double fVal, bool force)
{
    if (!pool())
        return;
    const double current = m_queries.keystoningHorizon(false);
    // force lets an equal value through, which still drops the stored crop and renders again.
    if (ProcessEngineValues::fuzzyEqual(fVal, current) && !force)
        return;
    {
        RenderSide& after = m_document.side(false);
        QWriteLocker locker(&after.lock);
        // The stored crop goes whenever the horizon is written, so the picture falls back to the
        // default crop recalculated below.
        after.parameters.RemoveValueForKey("CropRect");
        if (fVal == 0)
            after.parameters.RemoveValueForKey("KeystoningHorizon");
        else
            after.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(fVal));
    }
    recalculateCropIfGeometryKey("KeystoningHorizon");
    m_document.removeImageTasks(2 + 8, true);
    m_previews.reprocessSide(false, true);
}
