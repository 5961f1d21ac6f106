#pragma once

// CPresetUtils: stateless functions over preset files. They know where the
// user presets are (one ".preset" file each in the user preset folder), find
// the parameters of any preset by identifier (the built-in catalogue first,
// then the user preset files, then the installed preset packs), read and
// rewrite identity cards, number preset names until their file name is free,
// and make the file-level edits that renaming, importing and exporting need.
//
// Files are written atomically (a failed write leaves the old file whole)
// and get the user's normal permissions (owner read-write, others read).
// Names that become file names must be plain file names: no separators, no
// "..", nothing the file-name validator refuses.

#include <vqPresets/filmItem.h>
#include <vqPresets/presetsBaseReader.h>
#include <vqPresets/presetTypes.h>

#include <Qov/Dictionary.h>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;
class QIODevice;

// Where the preset lookup finds the presets of installed preset packs. The
// pack manager implements it; calls may come from the processing thread, so
// an implementation guards its own pack list.
class IPresetPackLookup
{
public:
    virtual ~IPresetPackLookup() = default;
    virtual bool containsPreset(const QString& id) const = 0;
    // The parameters of the first pack holding `id`, or an empty map.
    virtual StringsMap findPresetParams(const QString& id) const = 0;
};

namespace CPresetUtils {

// Results of checkPresetFilePath.
enum PresetPathCheck
{
    PresetPathOk = 0,
    PresetPathInvalid = 1,
    PresetPathNotWritable = 2,
};

// Installs the pack lookup (null removes it); not owned.
void setPresetPackLookup(IPresetPackLookup* lookup);
// The installed pack lookup, or null.
IPresetPackLookup* presetPackLookup();

// The preset library as a lookup by identifier: findPresetParams below for
// every preset, the installed pack lookup for the packs' presets.
const IPresetLookup& presetLibrary();
// Makes presetLibrary() the lookup of the document engine (setPresetLookup).
void installPresetLibraryLookup();

// --- User preset storage and lookup ---

// Entries of `folder` matching "*.preset" (any case), sorted by name
// ignoring case; with `fullPaths` joined to the folder.
QStringList presetFilesInDir(const QString& folder, bool fullPaths);
// Hands every user preset, as a film-strip item, to the callback.
void getCustomPresets(FilmItemReaderCallBack* callback);
// Whether the user-preset folder holds a user preset that reads (what the
// strip shows and Export all writes); a damaged or foreign file is none.
bool hasCustomPresets();
// The item of one user preset file, or the empty item.
FilmItem customPreset(const QString& filePath);
// The file of the user preset `id`, or "".
QString getCustomPresetFilePath(const QString& id);
// The name of the user preset `id`, or "".
QString customPresetNameById(const QString& id);
// The parameters of `id` from the catalogue, else the user presets, else the
// installed packs; false when found nowhere.
bool findPresetParams(const QString& id, StringsMap& params);
// The engine dictionary of `id` layered over "default"; empty when the
// preset has no parameters or "default" is missing.
Qov::Dictionary presetDictionary(const QString& id, bool* isColorPreset);
// Extension tests, ignoring case.
bool isPresetFile(const QString& path);
bool isPresetPackFile(const QString& path);
// Whether a preset may be written at `filePath`.
int checkPresetFilePath(const QString& filePath);
// The "name" of the file's only Preset element, or "".
QString presetNameFromFile(const QString& filePath);
// Gives the file's preset the identifier `newId` and a new date; false (and
// the file untouched) when the file already carries `newId` or cannot be
// read as one preset.
bool replacePresetIdInFile(const QString& filePath, const QString& newId);
// Writes a copy of the preset renamed to `newName` into the temporary
// folder and returns its path, or "" (also when the name is unchanged). The
// caller removes the copy when done with it.
QString copyPresetWithName(const QString& filePath, const QString& newName);
// The export file for a preset in `folder`: <name>.preset, or
// <name>_<id>.preset when that exists. "" when the name or the identifier
// cannot be part of a plain file name, so an export never leaves `folder`.
QString exportPresetFilePath(const QString& folder, const QString& name, const QString& id);
// Renames the user preset `id` (its file too) and tells the user why when
// it cannot; the preset keeps its identifier.
bool renamePreset(const QString& id, const QString& oldName, const QString& newName);
// Copies a user preset file into the "LegacyPresets" folder before an
// upgrade; an existing copy is kept.
void backupPresetFile(const QString& filePath);

// --- Files ---

// Joins a folder and a file name with one '/'.
QString joinPath(const QString& folder, const QString& fileName);
// Whether `name` can be used as a plain file name (one component).
bool isValidPresetFileName(const QString& name);
// Who may read a written file: one of the program's own folders is the
// user's alone (0600); one exported where the user chose keeps the mode of
// the file it replaces or gets the user's usual one (the umask's), never
// writable by others.
enum class EFileReaders
{
    OwnerOnly,
    AsTheUserChose,
};
// Writes `content` to `filePath` atomically; false when the file could not
// be written (an existing file is then unchanged).
bool writePresetFile(const QString& filePath, const QByteArray& content,
                     EFileReaders readers = EFileReaders::OwnerOnly);
// Moves a file that cannot be read whole out of the way of a new one, to
// "<path>.unreadable", or "<path>.unreadable-2", -3, ... when earlier kept
// files hold those names (a kept file is never replaced). The kept path, or
// "" when the file could not be moved (it must then not be written over).
QString keepUnreadableFile(const QString& path);

// --- Identity cards ---

// The card of the first IDCard element of `xml`, or the empty card.
PresetIdCard presetIdCard(const QString& xml);
// Removes the first IDCard child of every Preset element; false only for a
// null document.
bool removePresetIdCard(QDomDocument& document);
// Appends an IDCard element made from `card` to `preset`; the card's date
// becomes now (UTC, whole seconds).
void writePresetIdCard(QDomDocument& document, QDomElement& preset, PresetIdCard& card);
// Replaces the document's card with `newCard` (`useNewCard`) or with its old
// card read from `xml`, dated now. Without `useNewCard`, an old card without
// creator or date is dropped; with it, a new card without creator is. Then
// nothing is written and the empty card is returned.
PresetIdCard updatePresetIdCard(QDomDocument& document, const QString& xml, const PresetIdCard& newCard,
                                bool useNewCard);

// --- Unique names ---

// <preset folder>/<name>.preset, unchecked.
QString presetFilePathForName(const QString& name);
// The path for `name`, or for its first numbered form ("name (1)", ...) whose
// file does not exist; "" for an empty name and for a name that is no plain
// file name (separators, "..", characters the validator refuses).
QString uniquePresetFilePath(const QString& name);
// "Sunset" -> "Sunset (1)", "Sunset (9)" -> "Sunset (10)".
QString nextUniquePresetName(const QString& name);

// --- Validation ---

// Results of validatePreset: which structural rule a preset file breaks.
enum PresetValidation
{
    PresetValid = 0,
    PresetUnreadable = 1,         // cannot be opened
    PresetNotXml = 2,             // not well-formed, or empty
    PresetNotOnePreset = 3,       // not exactly one Preset element
    PresetWithoutNameOrId = 4,    // empty "name" or "id"
    PresetParamWithoutName = 5,   // a Param without a name
    PresetParamWithoutValue = 6,  // a Param without a "value" attribute
    PresetUnsupportedVersion = 7, // "version" missing or outside 1..6
};

// Checks the structure of a preset file; `version` receives the "version"
// text once the check reaches it.
int validatePreset(const QString& filePath, QString& version);
// The attribute rules of one Preset element: 0, 4 or 7. An element without
// any attribute passes.
int checkPresetNodeAttributes(const QDomNode& preset, QString& version);
// The rules of the Param elements under one Preset element: 0, 5 or 6.
int checkPresetNodeParams(const QDomNode& preset);

// --- Upgrades of older presets (on the DOM tree of one Preset element) ---

// Removes every Param under `preset` whose name equals `name` (any case).
void removeParamNodeByName(QDomElement& preset, const QString& name);
// Whether a Param named `name` (any case) under `preset` has a non-empty value.
bool containsNotEmptyParamValue(const QDomElement& preset, const QString& name);
// Appends the tags as Tag elements to the document's one Tags element (made
// under `preset` when there is none); nothing when it has several.
void addTagsToPreset(QDomDocument& document, QDomElement& preset, const QStringList& tags);
// Manual chrominance noise reduction becomes the automatic one.
void replaceManualNoiseReductionToAuto(QDomDocument& document, QDomElement& preset);
void removeManualNoiseParams(QDomElement& preset);
// Appends "VignettedBlurMode" = "Vignette".
void addBlureSoftFocusSupport(QDomDocument& document, QDomElement& preset);
// Appends "DCVCustomActive" = "true".
void addDCVSupport(QDomDocument& document, QDomElement& preset);
// The one colour-mode style becomes highlight and lowlight toning; a colour
// preset's colour-mode saturation is rescaled by the toning intensity.
void addSplitToningSupport(QDomDocument& document, QDomElement& preset);
// Replaces "ColorIntentAutoActive" with `value`.
void addAutoProtectColorSupport(QDomDocument& document, QDomElement& preset, const QString& value);
// Whether the preset's "presettype" is "colorpreset" (any case).
bool isColorPreset(const QDomElement& preset);
// ((100 - min(I, 100)) * (S + 100)) / 100 - 100 for every colour-mode
// saturation S of a colour preset.
void scaleColorModeSaturation(QDomElement& preset, int intensity);

// --- Favourites and sessions ---

// The preset chosen for one host session and when it was chosen (local time).
struct SessionRecord
{
    QDateTime time;
    QString presetId;
};
// Session identifier -> record, in identifier order.
using SessionsMap = QMap<QString, SessionRecord>;
// A session is forgotten this many seconds after its preset was recorded.
constexpr qint64 kSessionLifetimeSeconds = 3600;

// <favourites folder>/favorite.xml.
QString favoritesFilePath();
// The identifiers of a favourites file in file order; empty when missing or
// when it cannot be opened. Of a file that is not well-formed XML, every Id
// element still found in its text.
QStringList loadFavorites(const QString& filePath);
// Writes the favourites file atomically; false when it could not be written
// (the old file is then unchanged). A favourites file there that cannot be
// read whole is kept aside first (keepUnreadableFile), never written over.
bool saveFavorites(const QStringList& ids);
// The favourites file text for `ids`.
QByteArray favoritesXml(const QStringList& ids);

// <preset folder>/p_sessions.xml.
QString sessionsFilePath();
// Adds the unexpired sessions of a sessions file to `sessions`; a session
// whose time cannot be read counts as expired.
void readSessions(QIODevice& device, SessionsMap& sessions);
// Writes `sessions` as a sessions file.
void writeSessions(QIODevice& device, const SessionsMap& sessions);
// The sessions file text for `sessions`.
QByteArray sessionsXml(const SessionsMap& sessions);
// Records `presetId` for `sessionId` now and drops expired sessions.
void setSessionPreset(const QString& sessionId, const QString& presetId);
// The preset recorded for an unexpired session, or "".
QString sessionPreset(const QString& sessionId);
// Rewrites the sessions file without its expired sessions.
void removeExpiredSessions();

} // namespace CPresetUtils
