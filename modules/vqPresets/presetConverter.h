#pragma once

// PresetConverter: brings preset files of format versions 1 to 5 up to the
// current version 6, one version step after the other, on the DOM tree of the
// file; converts the six-channel HSL parameters of old presets to the
// eight hue slices of the engine; and takes over, once per user profile, the
// presets and favourites of the product's earlier generations.
//
// Files are written atomically with the user's normal permissions; a source
// that cannot be migrated is never changed.

#include <Qov/Dictionary.h>

#include <QString>
#include <QStringList>

#include <functional>

class QDomDocument;
class QDomElement;

namespace PresetConverter {

constexpr int kCurrentPresetVersion = 6;

// Reads `sourcePath`, upgrades it to the current version and writes it to
// `destinationPath`. With `markName` the preset's name gets the mark of
// `sourceProductVersion` ("Portrait" -> "Portrait (VQ5)").
bool migratePresetToCurrentVersion(const QString& sourcePath, const QString& destinationPath, int sourceProductVersion,
                                   bool markName);
// Version 3 -> 4 and 4 -> 5 on preset texts; "" for an empty text.
QString transformVQ5V3ToVQ5V4(const QString& presetXml);
QString transformfrom_VQ5V4_To_VQ6V5(const QString& presetXml);
// Upgrades a user preset file of version 3 or 4 in place: copies it into the
// backup folder first and rewrites it atomically only when the upgrade
// worked. True when the file is now at version 5 or above; a file that
// cannot be upgraded is kept as it was.
bool upgradeUserPresetInPlace(const QString& filePath);

// The single version steps.
bool migrateV1ToV2(QDomDocument& document, QDomElement& preset);
bool migrateV2ToV3(QDomDocument& document, QDomElement& preset);
bool migrateV3ToV4(QDomDocument& document, QDomElement& preset);
bool migrateVQ5v4ToVQ6v5(QDomDocument& document);
// With `mark`, replaces the version mark at the name's end, or appends one.
bool markPresetNameWithVersion(QDomDocument& document, QDomElement& preset, int productVersion, bool mark);

// "(VQ<n>)".
QString versionMark(int productVersion);
// `name` with its version mark replaced by that of `productVersion`, or
// with " (VQ<n>)" appended when it has none.
QString markedName(const QString& name, int productVersion);

// The creator name written into identity cards that a migration adds.
QString savedCreatorName();

namespace HSLParametersUtils {

// Converts an engine dictionary of six-channel HSL parameters in place so
// that it holds "HSLHueSlices" (one dictionary per slice: "Label", "Hue",
// "Saturation", "Luminance").
using Conversion = std::function<void(Qov::Dictionary&)>;
// Replaces the conversion (null restores the built-in one).
void setConversion(Conversion conversion);
// The built-in conversion: the six channels keep their values, Orange and
// Purple take the means of their neighbours (Red/Yellow, Blue/Magenta).
void convertHslParameters2004To2019(Qov::Dictionary& parameters);

// The eight channel labels.
const QStringList& hslChannelLabels();
// Converts the HSL parameters of a preset document from six channels to
// eight; false only for an empty document.
bool convertHSLparamsFrom6To8ColorChannels(QDomDocument& document);
// Writes the slices of a converted dictionary into the document.
void updateHSLDataInDomDocument(QDomDocument& document, const Qov::Dictionary& converted);

} // namespace HSLParametersUtils

// --- Presets of earlier product generations ---

struct PreviousVersionFolder
{
    QString folder;
    int version = 0;
};

// <documents>/Qov Tintora 4/presets, or "" without a documents folder.
QString legacyV4PresetFolder();
// The newest existing folder of an earlier generation: the version-4 folder,
// or `currentFolder` with the product folder name carrying 5 or 6.
PreviousVersionFolder findPreviousVersionFolder(const QString& v4Folder, const QString& currentFolder);
// Migrates the named files of `oldFolder` into `destinationFolder`, marking
// file and preset names with `oldVersion`. An existing file of the same
// name is never overwritten: the copy gets the next free numbered name.
bool copyOldVersionPresets(const QString& oldFolder, const QStringList& names, int oldVersion,
                           const QString& destinationFolder);
// Reads the favourites of the earlier generation found and adds them to the
// current favourites; returns the identifiers taken over.
QStringList migrateOldFavoritePresetsToCurrentVersion();
// Reads one old favourites file (version 4's own format, or the current one)
// and adds the identifiers to the current favourites file; an empty or
// unreadable old file changes nothing.
QStringList readOldFavorites(const QString& path, int version);
// The one-time take-over of the earlier generation's presets and favourites
// (does nothing once the presets-migrated flag is set).
void migratePreviousVersionPresets();

} // namespace PresetConverter
