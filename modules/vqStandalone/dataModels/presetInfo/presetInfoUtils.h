#pragma once

// Reading the preset information file and building the rows of the preset
// information table (texts in the translation context "PresetInfoUtils").
//
// The file: a root element holding "preset" elements with the attributes
// "id" and "name" and the children title_<lang> (plain text) and
// description_<lang> (Base64 of the UTF-8 bytes of an HTML fragment) for the
// languages en, fr, ja, de and zh_CN.

#include <vqPresets/presetTypes.h>

#include <QString>

class QAbstractItemModel;
class QStandardItem;
class QStandardItemModel;
class QXmlStreamReader;

namespace PresetInfoRoles {
constexpr int kId = Qt::UserRole + 1;
constexpr int kName = Qt::UserRole + 2;
constexpr int kTitleEn = Qt::UserRole + 3;       // then fr, ja, de, zh_CN
constexpr int kDescriptionEn = Qt::UserRole + 8; // then fr, ja, de, zh_CN
constexpr int kCustom = Qt::UserRole + 13;

// The title and description roles of a language abbreviation; English for any other.
int titleRole(const QString& language);
int descriptionRole(const QString& language);
} // namespace PresetInfoRoles

namespace PresetInfoUtils {

// A new model without parent, owned by the caller, never null. Reading stops
// at the first XML error; the presets read before it stay.
QStandardItemModel* readPresetInfoFile(const QString& path);

// The per-token steps of the reader.
void fillPreset(QXmlStreamReader& reader, int tokenType, QStandardItem* item);
void fillPresetItem(QXmlStreamReader& reader, QStandardItem* item);

// The first item with the identifier; null for a null model or an empty identifier.
QStandardItem* findPresetItem(const QString& id, const QStandardItemModel* model);

// The HTML description of a user preset's identity card. Creator and tag
// texts are escaped; the description keeps its line breaks.
QString presetCardSummary(const PresetIdCard& card);

// Removes the first row of the identifier.
void removePresetInfo(QAbstractItemModel* model, const QString& id);

} // namespace PresetInfoUtils
