#pragma once

// Writes to the open image's after parameters, as the settings panel and the
// tools make them: a value that is already there changes nothing; a real
// change re-renders the after side (the geometry keys also recompute the
// default crop). Without an image every write is ignored. Main thread.

#include <Qov/Dictionary.h>
#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <QString>

#include <string>

class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CProcessEnginePreviews;
class CProcessEngineRotation;

class CProcessEngineParameters final
{
public:
    CProcessEngineParameters(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                             CProcessEnginePreviews& previews, CProcessEngineRotation& rotation);

    void onCEPropertyIntChanged(const std::string& key, int value);
    // "KeystoningHorizon" goes through setKeystoningHorizon.
    void onCEPropertyFloatChanged(const std::string& key, double value);
    // "ActiveCorrectionID": a tool becoming active keeps the parameters of
    // before as the pending dictionary; none active drops it.
    void onCEPropertyStringChanged(const std::string& key, const QString& value);
    void onCEPropertyBoolChanged(const std::string& key, bool value);
    void onCEPropertyMapChanged(const std::string& key, const Qov::Dictionary& value);
    void onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value);
    void onCERemoveProperty(const std::string& key);
    // False when nothing changed.
    bool addCEDictionaryParameters(const Qov::Dictionary& parameters);
    // Empties the after parameters; without removeCrop the crop, ratio,
    // horizon and active tool stay. Renders nothing.
    void clearAfterImageParams(bool removeCrop);
    // Empties both sides' parameters. Renders nothing.
    void clearDictionaries();
    // cropRect as seen at the current orientation; anything but four values
    // means the default crop. False when the crop stays as it is.
    bool setCropRect(const Qov::ValueArray& cropRect);
    // Also drops the user crop; force writes an unchanged value too.
    void setKeystoningHorizon(double fVal, bool force);

private:
    CProcessEngineJobsPool* pool() const;
    // After a parameter write: the default crop follows the geometry keys.
    bool recalculateCropIfGeometryKey(const std::string& key);
    void afterWrite(const std::string& key, bool resetHiResRegion);
    void writeAfterValue(const std::string& key, const Qov::Value& value);
    // Writes the value into the after parameters and follows up on the write,
    // unless isCurrent says the value the parameters hold under key is it.
    template <typename IsCurrent>
    void writeChangedAfterValue(const std::string& key, const Qov::Value& value, IsCurrent isCurrent,
                                bool resetHiResRegion = false);

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    CProcessEnginePreviews& m_previews;
    CProcessEngineRotation& m_rotation;
};
