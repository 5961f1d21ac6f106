/*
 * Finds, reads and writes the user's preset files and resolves preset identifiers to parameters. A
 * lookup tries the films reader without a file, then the user's preset folder, then the installed
 * packs through a registered pointer, which is the state shared here. Edits parse a file into a
 * DOM document, change its single Preset element and store the result with writePresetFile, which
 * replaces the file on commit. The naming helpers turn a preset name into a free path in the
 * preset folder, and the card helpers move the identity card from the old text into the edited
 * document.
 */
#include "presetUtils.h"

#include <vqPresets/presetFileText.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetEnvironment.h>

#include <keys/correctionEngineKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/platform/fileManagement.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>

namespace CPresetUtils {

namespace {

// A path ending in ".presetpack" does not end in ".preset", so packs are not taken for preset
// files by the suffix test or by the folder listing.
const char kPresetSuffix[] = ".preset";
const char kPresetPackSuffix[] = ".presetpack";

// Not owned. Whoever registers an object must clear the pointer before the object goes away, as
// PresetPackManager does in its destructor.
std::atomic<IPresetPackLookup*> g_packLookup{nullptr};

// The user's presets, sessions and favourites are the user's alone.
const QFileDevice::Permissions kUserFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool readWholeFile(const QString& path, QString& text)
{
    return PresetFileText::readText(path, text);
}

// Parses `path` as a document holding exactly one Preset element with
// attributes, which it returns in `preset`.
bool readSinglePreset(const QString& path, QDomDocument& document, QDomElement& preset)
{
    QString text;
    if (!readWholeFile(path, text) || !document.setContent(text))
        return false;
    // The search covers all depths, so a nested Preset element counts too.
    const QDomNodeList presets = document.elementsByTagName(QString::fromLatin1(PresetXml::kPreset));
    if (presets.count() != 1)
        return false;
    // A QDomElement refers to the node inside the document, so what callers change through
    // `preset` shows up when they write out `document`.
    preset = presets.at(0).toElement();
    return preset.hasAttributes();
}

QString currentMilliseconds()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QDateTime nowInWholeSeconds()
{
    // The card's date is stored as ISO text without fractions; cutting 12:00:05.730 to 12:00:05
    // keeps the card in memory equal to what is written.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

void setPresetPackLookup(IPresetPackLookup* lookup)
{
    g_packLookup.store(lookup);
}

IPresetPackLookup* presetPackLookup()
{
    return g_packLookup.load();
}

namespace {

// Adapter that offers the functions of this namespace through IPresetLookup: one query searches
// all sources, the other the packs alone.
class CPresetLibraryLookup final : public IPresetLookup
{
public:
    bool findPresetParams(const QString& id, StringsMap& params) const override
    {
        return CPresetUtils::findPresetParams(id, params);
    }
    bool findPackPresetParams(const QString& id, StringsMap& params) const override
    {
        // Loaded once, so the null test and the calls use the same pointer even if the
        // registration changes meanwhile.
        IPresetPackLookup* packs = g_packLookup.load();
        if (!packs || !packs->containsPreset(id))
            return false;
        params = packs->findPresetParams(id);
        return true;
    }
};

} // namespace

const IPresetLookup& presetLibrary()
{
    // Built on the first call and kept until the program ends, so the address handed out by
    // installPresetLibraryLookup stays valid.
    static const CPresetLibraryLookup library;
    return library;
}

void installPresetLibraryLookup()
{
    setPresetLookup(&presetLibrary());
}

QString joinPath(const QString& folder, const QString& fileName)
{
    // An empty folder gives the bare file name; adding the separator would turn "a.preset" into
    // "/a.preset", a path at the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

bool isValidPresetFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && QOV_ztnv7::validateFileName(name, false);
}

// Replaces the file whole or reports false. For readers other than OwnerOnly, write access for
// group and others is taken away: rw-rw-r-- becomes rw-r--r--.
bool writePresetFile(const QString& filePath, const QByteArray& content, EFileReaders readers)
{
    // Unbuffered: a buffered write that fails only in the flush made while
    // committing is not reported by commit(), which would then put a short
    // file in place of the old one and report success.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        LOG_W("Cannot write " << filePath << ": " << file.errorString());
        return false;
    }
    // Before a byte is written, so that the file is never readable by more than it will be.
    const QFileDevice::Permissions permissions =
        readers == EFileReaders::OwnerOnly
            ? kUserFilePermissions
            : file.permissions() & ~(QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // The order matters: permissions first, then the content, whose written length must match, and
    // commit last. A failed step skips the rest, so the old file is not replaced by a partial one.
    if (!file.setPermissions(permissions) || file.write(content) != content.size() || !file.commit()) {
        LOG_W("Cannot write " << filePath << ": " << file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// Moves the file to the first free name: "a.preset.unreadable", then "a.preset.unreadable-2", up
// to "-999". Returns the new path, or an empty string when the file stays where it is.
QString keepUnreadableFile(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable");
    for (int n = 1; n < 1000; ++n) {
        const QString kept = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        // A dangling link does not count as existing but still occupies the name, hence the second
        // test.
        const QFileInfo keptInfo(kept);
        if (keptInfo.exists() || keptInfo.isSymLink())
            continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, kept)) {
            LOG_W("The file " << path << " cannot be read whole; it is kept as " << kept);
            return kept;
        }
        // A failed rename ends the search; further names are not tried.
        break;
    }
    LOG_E("The file " << path << " cannot be read whole and cannot be kept aside; it is left as it is");
    return QString();
}

// --- User preset storage and lookup ---

QStringList presetFilesInDir(const QString& folder, bool fullPaths)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // Pipes and devices of the name are listed too: reading refuses them by name
    // (PresetFileText), so the user learns why they do not show.
    QStringList entries = dir.entryList({QStringLiteral("*") + QLatin1String(kPresetSuffix)},
                                        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name | QDir::IgnoreCase);
    // Entries come back as bare names unless full paths are asked for; the order is by name,
    // ignoring case.
    if (fullPaths) {
        for (QString& entry : entries)
            entry = joinPath(folder, entry);
    }
    return entries;
}

void getCustomPresets(FilmItemReaderCallBack* callback)
{
    ASSERT_X_RETURN(callback, "invalid callback pointer");
    const QStringList paths = presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), true);
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        // Each file is parsed anew on every call, as nothing is cached here. A file that yields no
        // item is passed over without ending the listing.
        const FilmItem item = customPreset(path);
        if (item.isEmpty())
            continue;
        if (!callback->stop())
            callback->filmItemReaded(item);
    }
}

bool hasCustomPresets()
{
    const QStringList paths = presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), true);
    // Stops at the first file that yields a preset, so the remaining files are not parsed.
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString& path) { return !customPreset(path).isEmpty(); });
}

FilmItem customPreset(const QString& filePath)
{
    CFilmsReader reader(filePath);
    StandardFilmItemsCollector collector;
    reader.read(&collector);
    // An empty item stands for a file without a usable preset; callers test for it with isEmpty.
    if (collector.items().isEmpty())
        return FilmItem();
    ASSERT_BARE(collector.items().size() == 1);
    ASSERT_BARE(collector.items().first().type == FilmItem::Custom);
    return collector.items().first();
}

QString getCustomPresetFilePath(const QString& id)
{
    if (id.isEmpty())
        return QString();
    // The identifier stands inside the files, not in their names, so the whole folder is read to
    // find one.
    StandardFilmItemsCollector collector;
    getCustomPresets(&collector);
    for (const FilmItem& item : collector.items()) {
        if (item.id != id)
            continue;
        ASSERT_BARE(!item.path.isEmpty());
        // When two files share an identifier, the first by name decides: if it is not readable the
        // result is empty, and the second is not tried.
        return QFileInfo(item.path).isReadable() ? item.path : QString();
    }
    return QString();
}

// Returns an empty string when no user preset has the identifier; like the path lookup, it reads
// the whole preset folder.
QString customPresetNameById(const QString& id)
{
    StandardFilmItemsCollector collector;
    getCustomPresets(&collector);
    const auto pairs = filmItemsToNameIdList(collector.items());
    for (const auto& pair : pairs) {
        if (pair.second == id)
            return pair.first;
    }
    return QString();
}

bool findPresetParams(const QString& id, StringsMap& params)
{
    if (id.isEmpty())
        return false;
    // The first source that knows the identifier wins, so a user preset or pack preset cannot
    // replace one found by this call. The folder scan on the next step is the costly one and is
    // reached only when this fails.
    if (CFilmsReader::findPresetParams(id, params, QString()))
        return true;
    if (CFilmsReader::findPresetParams(id, params, getCustomPresetFilePath(id)))
        return true;
    // The two calls into the packs are separate, but PresetPackManager does not remove packs, so a
    // preset it contains is still there for the second call.
    if (IPresetPackLookup* packs = g_packLookup.load(); packs && packs->containsPreset(id)) {
        params = packs->findPresetParams(id);
        return true;
    }
    return false;
}

Qov::Dictionary presetDictionary(const QString& id, bool* isColorPreset)
{
    StringsMap params;
    findPresetParams(id, params);
    // An unknown identifier and a preset without parameters end alike, in an empty dictionary.
    // isColorPreset is not written on this return or the next.
    if (params.isEmpty())
        return Qov::Dictionary();
    StringsMap defaults;
    // The conversion takes the default preset's parameters as well, so without that preset there
    // is no dictionary.
    if (!findPresetParams(CorrectionEngineKeys::kDefault.qString(), defaults))
        return Qov::Dictionary();
    return CPresetDictionary::convertPresetParamsToDictionary(defaults, params, isColorPreset);
}

bool isPresetFile(const QString& path)
{
    return path.endsWith(QLatin1String(kPresetSuffix), Qt::CaseInsensitive);
}

bool isPresetPackFile(const QString& path)
{
    return path.endsWith(QLatin1String(kPresetPackSuffix), Qt::CaseInsensitive);
}

int checkPresetFilePath(const QString& filePath)
{
    // An empty path is invalid. uniquePresetFilePath returns one for an unusable name, and
    // renamePreset relies on this test to refuse it.
    if (filePath.isEmpty() || !QOV_ztnv7::validateFileName(filePath, true))
        return PresetPathInvalid;
    // The folder is tested, not the file: for "/p/Warm.preset" it is "/p" that must exist and be
    // writable, whether or not the file is there.
    const QFileInfo folder(QFileInfo(filePath).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return PresetPathNotWritable;
    return PresetPathOk;
}

QString presetNameFromFile(const QString& filePath)
{
    QDomDocument document;
    QDomElement preset;
    // Empty when the file cannot be parsed, holds no Preset or several, or the preset has no name;
    // callers cannot tell these apart.
    if (!readSinglePreset(filePath, document, preset))
        return QString();
    return preset.attribute(QString::fromLatin1(PresetXml::kName));
}

bool replacePresetIdInFile(const QString& filePath, const QString& newId)
{
    QDomDocument document;
    QDomElement preset;
    if (!readSinglePreset(filePath, document, preset))
        return false;
    // The new date reaches the file only together with a new identifier; the return below leaves
    // the file untouched.
    preset.setAttribute(QString::fromLatin1(PresetXml::kDate), currentMilliseconds());
    const QString idKey = QString::fromLatin1(PresetXml::kId);
    // False also covers a file that already has this identifier, so false does not by itself mean
    // a read or write error.
    if (!preset.hasAttribute(idKey) || preset.attribute(idKey) == newId)
        return false;
    preset.setAttribute(idKey, newId);
    return writePresetFile(filePath, document.toString(0).toUtf8());
}

// Writes a renamed copy to the temporary folder and leaves the source alone. The caller has to
// delete the copy. An empty result also means the preset already has that name.
QString copyPresetWithName(const QString& filePath, const QString& newName)
{
    QDomDocument document;
    QDomElement preset;
    const QString nameKey = QString::fromLatin1(PresetXml::kName);
    if (!readSinglePreset(filePath, document, preset) || !preset.hasAttribute(nameKey)
        || preset.attribute(nameKey) == newName)
        return QString();
    preset.setAttribute(nameKey, newName);
    // The file name is a UUID in braces without a suffix, so isPresetFile does not recognise the
    // copy.
    const QString copyPath = joinPath(QDir::tempPath(), QUuid::createUuid().toString(QUuid::WithBraces));
    return writePresetFile(copyPath, document.toString(0).toUtf8()) ? copyPath : QString();
}

QString exportPresetFilePath(const QString& folder, const QString& name, const QString& id)
{
    const QString suffix = QLatin1String(kPresetSuffix);
    QString fileName = name + suffix;
    if (!isValidPresetFileName(fileName)) {
        LOG_W("A preset named " << name << " cannot be exported under its name");
        return QString();
    }
    QString path = joinPath(folder, fileName);
    if (QFileInfo::exists(path)) {
        // With "Warm.preset" taken, a preset with the identifier 42 goes to "Warm_42.preset". The
        // identifier comes from preset data, so the combined name is checked again.
        fileName = name + QLatin1Char('_') + id + suffix;
        if (!isValidPresetFileName(fileName)) {
            LOG_W("A preset with the identifier " << id << " cannot be exported under its identifier");
            return QString();
        }
        path = joinPath(folder, fileName);
    }
    // A plain file name keeps the file in the chosen folder.
    ASSERT_X_RETURN_VALUE(QFileInfo(path).absolutePath()
                              == QFileInfo(joinPath(folder, QStringLiteral("x"))).absolutePath(),
                          "Bug!!!", QString());
    return path;
}

void backupPresetFile(const QString& filePath)
{
    const QString backupFolder = joinPath(QOV_ztnv7::CStorageLocation::getPresetDir(),
                                          QString::fromLatin1(PresetXml::kLegacyPresetsFolder));
    if (!QOV_ztnv7::makePrivateFolder(QDir(backupFolder).absolutePath())) {
        LOG_W("Cannot create the preset backup folder " << backupFolder);
        return;
    }
    const QString fileName = QFileInfo(filePath).fileName();
    // Everything from the first dot on is dropped: "Warm.old.preset" is backed up as
    // "Warm.preset".
    const QString baseName = fileName.section(QLatin1Char('.'), 0, 0);
    const QString target = joinPath(backupFolder, baseName + QLatin1String(kPresetSuffix));
    // QFile::copy does not overwrite, so an earlier backup of that name is kept and its
    // permissions are not touched.
    if (QFile::copy(filePath, target))
        QFile::setPermissions(target, kUserFilePermissions);
}

// --- Identity cards ---

PresetIdCard presetIdCard(const QString& xml)
{
    if (xml.isEmpty())
        return PresetIdCard();
    QXmlStreamReader reader(xml);
    // Reading ends at the first card, so an XML error after it goes unnoticed, while one before it
    // gives an empty card.
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kIdCard))
            return readIdCard(reader);
    }
    return PresetIdCard();
}

bool removePresetIdCard(QDomDocument& document)
{
    ASSERT_X_RETURN_VALUE(!document.isNull(), "Bug!!!", false);
    const QDomNodeList presets = document.elementsByTagName(QString::fromLatin1(PresetXml::kPreset));
    for (int i = 0; i < presets.count(); ++i) {
        // The node list is live, but taking out a card leaves the Preset elements in place, so the
        // index stays right.
        QDomElement preset = presets.at(i).toElement();
        const QDomElement card = preset.firstChildElement(QString::fromLatin1(PresetXml::kIdCard));
        if (!card.isNull())
            preset.removeChild(card);
    }
    return true;
}

void writePresetIdCard(QDomDocument& document, QDomElement& preset, PresetIdCard& card)
{
    QDomElement element = document.createElement(QString::fromLatin1(PresetXml::kIdCard));
    preset.appendChild(element);
    // The date is set in the caller's card too, so the card updatePresetIdCard returns carries the
    // date just written.
    card.date = nowInWholeSeconds();
    element.setAttribute(QString::fromLatin1(PresetXml::kDate), card.date.toString(Qt::ISODate));
    element.setAttribute(QString::fromLatin1(PresetXml::kCreator), card.creator);
    // As CDATA, the description can hold characters such as < and & without escaping.
    element.appendChild(document.createCDATASection(card.description));
}

PresetIdCard updatePresetIdCard(QDomDocument& document, const QString& xml, const PresetIdCard& newCard,
                                bool useNewCard)
{
    // The cards leave the document first, so an unqualified card leaves it with none and a
    // qualified one is not doubled. The old card is still available because it is read from `xml`,
    // the text before the change.
    if (!removePresetIdCard(document))
        return PresetIdCard();
    const QDomNodeList presets = document.elementsByTagName(QString::fromLatin1(PresetXml::kPreset));
    ASSERT_X_RETURN_VALUE(presets.count() == 1, "Bug!!!", PresetIdCard());
    // An edited card is written when it is itself complete, whatever the
    // old card held; otherwise the old card is kept only when complete.
    const PresetIdCard oldCard = presetIdCard(xml);
    // For a new card the creator is enough, since writePresetIdCard supplies the date.
    if (useNewCard ? newCard.creator.isEmpty() : !oldCard.isComplete())
        return PresetIdCard();
    PresetIdCard card = useNewCard ? newCard : oldCard;
    QDomElement preset = presets.at(0).toElement();
    writePresetIdCard(document, preset, card);
    return card;
}

// --- Unique names ---

QString presetFilePathForName(const QString& name)
{
    return joinPath(QOV_ztnv7::CStorageLocation::getPresetDir(), name + QLatin1String(kPresetSuffix));
}

QString uniquePresetFilePath(const QString& name)
{
    if (name.isEmpty())
        return QString();
    // The name becomes a file name in the preset folder: a name that is no
    // plain file name (a separator, "..") gives no path, which the callers'
    // path check refuses.
    if (!isValidPresetFileName(name + QLatin1String(kPresetSuffix))) {
        LOG_W("A preset cannot be stored under the name " << name);
        return QString();
    }
    QString candidate = name;
    QString path = presetFilePathForName(candidate);
    // With "Warm" and "Warm (1)" present, the result is the path for "Warm (2)". The file is not
    // created, so the name is free only at the time of the check.
    while (QFileInfo::exists(path)) {
        candidate = nextUniquePresetName(candidate);
        path = presetFilePathForName(candidate);
    }
    return path;
}

QString nextUniquePresetName(const QString& name)
{
    // Only a number in brackets at the very end counts: "Warm (2) b" has none and becomes "Warm
    // (2) b (1)".
    static const QRegularExpression pattern(QStringLiteral(R"((\(\d+\))$)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return name + QStringLiteral(" (1)");
    const QString captured = match.captured(1);
    bool ok = false;
    // Cuts off the brackets: "(12)" has 4 characters, so 2 are taken from position 1, giving 12. A
    // number too large for int restarts the count, so "Warm (99999999999)" becomes "Warm (1)".
    int number = captured.mid(1, captured.size() - 2).toInt(&ok);
    if (!ok)
        number = 0;
    QString base = name.left(match.capturedStart(1));
    // The format below adds its own space; without this trimming "Warm (1)" would become "Warm
    // (2)" with two spaces, and one more at each step.
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    return QStringLiteral("%1 (%2)").arg(base).arg(number + 1);
}

} // namespace CPresetUtils
