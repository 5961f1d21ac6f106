/*
 * Creates, updates, deletes, renames and annotates the user's preset files and tells the rest of
 * the program about it by signals. An add or update collects the current settings, writes them
 * through savePresetToFile(), and only after a successful write refreshes the preset information,
 * pushes an undo step and emits its signal. The undo steps change files themselves and report back
 * through the announce methods, for which the constructor registers this object. Import, export
 * and pack loading are passed on to two helpers whose signals are forwarded.
 */
#include "presetController.h"

#include <vqPresets/presetFileText.h>
#include <vqPresets/filmTags.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetImportExport.h>
#include <vqPresets/presetMessages.h>
#include <vqPresets/presetUtils.h>

#include <keys/correctionEngineKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <QDateTime>
#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

constexpr int kShownNameLength = 100;
const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
const char kDocumentType[] = "Qov_Preset";
const char kCustomType[] = "Custom";
constexpr int kPresetFormatVersion = 6;

// The outcome of the read is not returned; callers that need the text check it for being empty.
QString readWholeFile(const QString& path)
{
    QString text;
    PresetFileText::readText(path, text);
    return text;
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

} // namespace

// --- Object side ---

CPresetController::CPresetController()
{
    // Registration lets these types travel through queued signal connections.
    qRegisterMetaType<FilmItem>();
    qRegisterMetaType<PresetIdCard>();
    qRegisterMetaType<PresetPack>();
    // Import and the pack methods below share this one pack manager, so the signals connected here
    // cover both.
    m_importExport = std::make_unique<CPresetImportExport>(m_packManager, nullptr);
    connect(&m_packManager, &PresetPackManager::presetPackLoaded, this, &CPresetController::presetPackAdded);
    connect(&m_packManager, &PresetPackManager::presetPackInstalled, this, &CPresetController::presetPackImported);
    connect(m_importExport.get(), &CPresetImportExport::customPresetAppend, this,
            &CPresetController::customPresetAppend);
    connect(m_importExport.get(), &CPresetImportExport::customPresetCountChanged, this,
            &CPresetController::customPresetCountChanged);
    // The undo steps of preset files announce their changes through us.
    CustomUndo::setPresetFileAnnouncer(this);
}

CPresetController::~CPresetController()
{
    // Another controller may have registered itself since; its registration must not be cleared.
    if (CustomUndo::presetFileAnnouncer() == this)
        CustomUndo::setPresetFileAnnouncer(nullptr);
}

void CPresetController::setParentWidget(QWidget* parent)
{
    m_parentWidget = parent;
    // The helper shows its own dialogs and needs the same parent.
    m_importExport->setParentWidget(parent);
}

void CPresetController::setProcessEngine(IProcessEngine* engine)
{
    if (m_processEngine != engine)
        m_processEngine = engine;
}

void CPresetController::setMainWindow(QObject* mainWindow)
{
    m_mainWindow = mainWindow;
}

void CPresetController::setCorrectionParamsSource(ICorrectionParamsSource* source)
{
    m_correctionParams = source;
}

void CPresetController::setCreatorNameSource(IPresetCreatorSource* source)
{
    m_creatorName = source;
}

bool CPresetController::isColorTab() const
{
    // The main window is known only as a QObject, so the interface is looked up at run time.
    // Without it the answer is false, which saves a black-and-white preset.
    const auto* source = dynamic_cast<const IPresetSettingsSource*>(m_mainWindow.data());
    return source ? source->isColorTab() : false;
}

QHash<QString, QVariant> CPresetController::settingsParams(bool isColorPreset) const
{
    QHash<QString, QVariant> params;
    if (const auto* source = dynamic_cast<const IPresetSettingsSource*>(m_mainWindow.data()))
        params = source->getSettingsParams(isColorPreset);
    // The horizon of the keystoning belongs to the picture, not to a look.
    params.remove(CorrectionEngineKeys::kKeystoningHorizon.qString());
    // Runs last, so the source receives the settings already collected and without the horizon.
    if (m_correctionParams)
        m_correctionParams->appendCorrectionParams(params);
    return params;
}

// Writes a complete preset file and returns the matching item, or an empty item when the write
// fails; callers test isEmpty() for that. An existing file at the path is replaced.
FilmItem CPresetController::savePresetToFile(const QString& filePath, PresetIdCard& card, const QString& id,
                                             const QString& name, bool isColorPreset, const QStringList& tags)
{
    QDomDocument document(
        QDomImplementation().createDocumentType(QString::fromLatin1(kDocumentType), QString(), QString()));
    QDomElement root = document.createElement(QString::fromLatin1(PresetXml::kPresets));
    document.appendChild(root);
    QDomElement preset = document.createElement(QString::fromLatin1(PresetXml::kPreset));
    root.appendChild(preset);
    // Kept in a variable because the file and the returned item must carry the same date.
    const QString date = QString::number(QDateTime::currentMSecsSinceEpoch());
    preset.setAttribute(QString::fromLatin1(PresetXml::kId), id);
    preset.setAttribute(QString::fromLatin1(PresetXml::kName), name);
    preset.setAttribute(QString::fromLatin1(PresetXml::kType), QString::fromLatin1(kCustomType));
    preset.setAttribute(QString::fromLatin1(PresetXml::kVersion), kPresetFormatVersion);
    preset.setAttribute(QString::fromLatin1(PresetXml::kDate), date);

    CPresetUtils::addTagsToPreset(document, preset, tags);
    CPresetUtils::writePresetIdCard(document, preset, card);

    const auto addParam = [&document, &preset](const QString& key, const QString& value) {
        QDomElement param = document.createElement(QString::fromLatin1(PresetXml::kParam));
        param.setAttribute(QString::fromLatin1(PresetXml::kName), key);
        param.setAttribute(QString::fromLatin1(PresetXml::kValue), value);
        preset.appendChild(param);
    };
    addParam(CorrectionEngineKeys::kPresetType.qString(),
             isColorPreset ? CorrectionEngineKeys::kColorPreset.qString() : CorrectionEngineKeys::kBWPreset.qString());
    const QHash<QString, QVariant> params = settingsParams(isColorPreset);
    // QHash has no fixed order, so two saves of the same settings may list their parameters
    // differently.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString text = it.value().toString();
        // A value without a text form, such as a list or an invalid variant, gives an empty string
        // and is left out of the file.
        if (!text.isEmpty())
            addParam(it.key(), text);
    }

    // The document holds no XML declaration of its own, so it is put in front; it names UTF-8,
    // which the conversion has to match.
    const QByteArray content = QByteArray(kXmlDeclaration) + document.toString(0).toUtf8();
    if (!CPresetUtils::writePresetFile(filePath, content)) {
        ASSERT_X(false, "Bug!!!");
        LOG_D("The preset file " << filePath << " was not written");
        return FilmItem();
    }

    // Built from the arguments instead of reading the file again, so it must mirror the attributes
    // written above.
    FilmItem item(FilmItem::Custom, name, id, tags, filePath);
    item.attributes.insert(QString::fromLatin1(PresetXml::kDate), date);
    return item;
}

void CPresetController::onAddPreset(const QString& name, PresetIdCard card, QString* id)
{
    if (name.isEmpty())
        return;
    // Only 0, a name that gives no usable path, brings up the message about trying another name.
    if (doAddPreset(name, card, id) != 0)
        return;
    // A name of 120 characters is shown as its first 100 followed by "...", which keeps the
    // message box readable.
    const QString shown = name.size() > kShownNameLength ? name.left(kShownNameLength) + QStringLiteral("...") : name;
    PresetMessages::messages().warning(m_parentWidget,
                                       tr("Can't create file with name %1. Try to use another name.").arg(shown));
}

// Returns 1 when the preset was added, 0 when the name is empty or gives no valid path, and -1
// when the place is not writable or the save failed. Only a result of 1 leaves an id in the output
// parameter.
int CPresetController::doAddPreset(const QString& name, PresetIdCard card, QString* id)
{
    if (id)
        id->clear();
    if (name.isEmpty())
        return 0;
    // A name that cannot be a plain file name gives no path, which the
    // check refuses.
    const QString path = CPresetUtils::uniquePresetFilePath(name);
    switch (CPresetUtils::checkPresetFilePath(path)) {
    case CPresetUtils::PresetPathInvalid:
        return 0;
    case CPresetUtils::PresetPathNotWritable:
        return -1;
    default:
        break;
    }

    // The id is new for each preset, so presets are told apart by it even when their names are
    // equal.
    const QString newId = QUuid::createUuid().toString(QUuid::WithBraces);
    const bool isColor = isColorTab();
    const QStringList tags{FilmTags::key(FilmTags::Custom)};
    const FilmItem item = savePresetToFile(path, card, newId, name, isColor, tags);
    if (item.isEmpty())
        return -1;

    if (id)
        *id = newId;
    // An incomplete card is still in the file but is not registered with the environment.
    if (card.isComplete())
        PresetEnvironment::addPresetInfo(newId, name, card, true);

    // The file exists by now, so receivers can read it, and the undo step records something
    // already done.
    emit customPresetAppend(item, false);
    Singleton<CUndoController>::instance().pushUndoCommand(
        new CAddPresetCommand(tr("Add preset %1").arg(newId), newId, path, name));
    return 1;
}

void CPresetController::onUpdatePreset(const QString& id)
{
    if (PresetMessages::messages().askYesNo(
            m_parentWidget, tr("Do you want to update the settings of this preset with the current settings?")))
        doUpdatePreset(id);
}

// Overwrites an existing user preset with the current settings, keeping its id, name and file. Any
// false return comes before the undo step and the signal, so nobody hears of an update that did
// not happen.
bool CPresetController::doUpdatePreset(const QString& id)
{
    if (id.isEmpty())
        return false;
    const QString path = CPresetUtils::getCustomPresetFilePath(id);
    if (!isReadableFile(path))
        return false;
    const QString name = CPresetUtils::customPresetNameById(id);
    ASSERT_X_RETURN_VALUE(!name.isEmpty(), "Bug!!!", false);
    // The old text is the undo step's and the card's: a preset that cannot be read whole is left
    // as it is (the reader has said why in the log).
    const QString oldText = readWholeFile(path);
    if (oldText.isEmpty())
        return false;

    const bool isColor = isColorTab();
    const QStringList tags{FilmTags::key(FilmTags::Custom)};
    // Starting from the old card keeps its other fields; only the creator and the date are
    // renewed. Without a name source the creator becomes empty.
    PresetIdCard card = CPresetUtils::presetIdCard(oldText);
    card.creator = m_creatorName ? m_creatorName->savedCreatorName() : QString();
    card.date = QDateTime::currentDateTimeUtc();

    // The file is replaced atomically: a failed save keeps the old preset,
    // and then nothing is recorded or announced.
    const FilmItem item = savePresetToFile(path, card, id, name, isColor, tags);
    if (item.isEmpty())
        return false;
    PresetEnvironment::updatePresetInfo(id, name, card);

    // The step receives the old text because the file on disk already holds the new one.
    Singleton<CUndoController>::instance().pushUndoCommand(
        new CUpdatePresetCommand(tr("Update preset %1").arg(id), id, path, oldText));
    emit customPresetUpdated(id);
    return true;
}

void CPresetController::onDeletePreset(const QString& id, bool bIsFavorite, bool bAskUser)
{
    const QString path = CPresetUtils::getCustomPresetFilePath(id);
    // The question is skipped for an empty id, which doDeletePreset() then refuses without a
    // message.
    if (!id.isEmpty() && bAskUser
        && !PresetMessages::messages().askYesNo(m_parentWidget, tr("Do you want to delete the selected preset?")))
        return;
    doDeletePreset(id, path, bIsFavorite);
}

bool CPresetController::doDeletePreset(const QString& id, const QString& filePath, bool isFavorite)
{
    if (id.isEmpty() || filePath.isEmpty())
        return false;
    // The step keeps the whole file text, so it is made before the removal.
    std::unique_ptr<CDeletePresetCommand> command = std::make_unique<CDeletePresetCommand>(
        isFavorite, tr("Delete preset %1").arg(id), id, filePath, CPresetUtils::presetNameFromFile(filePath));
    // When removal fails, the unique_ptr discards the prepared step, and neither a signal nor an
    // undo entry appears.
    if (!QFile::remove(filePath)) {
        LOG_W("Cannot remove the preset file " << filePath);
        return false;
    }
    // Both signals come after the file is gone: this one before the undo step is pushed,
    // customPresetDeleted after it. Receivers cannot read the preset from disk any more.
    emit customPresetAboutToBeDeleted(id);
    // release() hands the step over to the undo controller; the pointer must not be used here
    // afterwards.
    Singleton<CUndoController>::instance().pushUndoCommand(command.release());
    emit customPresetDeleted(id, filePath);
    PresetEnvironment::removePresetInfo(id);
    return true;
}

bool CPresetController::renamePreset(const QString& id, const QString& newPresetName, const QString& strOldName)
{
    // Callers that do not know the current name pass an empty one, and it is looked up by id.
    const QString oldName = strOldName.isEmpty() ? CPresetUtils::customPresetNameById(id) : strOldName;
    if (!CPresetUtils::renamePreset(id, oldName, newPresetName))
        return false;
    emit customPresetRenamed(id, newPresetName);
    return true;
}

// Rewrites only the card of a preset file and keeps its parameters. The text is parsed into a
// document, the card is replaced there, and the whole document is written back.
void CPresetController::onModifyPresetCard(const QString& id, const QString& name, PresetIdCard newCard)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    ASSERT_X_RETURN(!name.isEmpty(), "Bug!!!");
    const QString path = CPresetUtils::getCustomPresetFilePath(id);
    if (!isReadableFile(path))
        return;
    const QString text = readWholeFile(path);
    if (text.isEmpty())
        return; // cannot be read whole (logged): its card stays

    QDomDocument document;
    // Writing back a document that failed to parse would destroy the preset, so the method stops
    // here.
    if (!document.setContent(text)) {
        LOG_W("The preset file " << path << " cannot be read as XML; its card stays");
        return;
    }
    // Changes the document in place and returns the resulting card, which is the one to register,
    // not newCard.
    const PresetIdCard card = CPresetUtils::updatePresetIdCard(document, text, newCard, true);
    // Replaced atomically: a failed write leaves the old file whole.
    if (!CPresetUtils::writePresetFile(path, document.toString(1).toUtf8()))
        return;
    // As in doAddPreset(), the environment only learns of complete cards; the file has been
    // changed either way.
    if (card.isComplete())
        PresetEnvironment::updatePresetInfo(id, name, card);
}

void CPresetController::emitPresetUpdateSignal(const QString& id)
{
    emit customPresetUpdated(id);
}

// The item is rebuilt from the file, so the file must already be in place and contain this id;
// otherwise nothing is emitted.
void CPresetController::emitPresetAppendSignal(const QString& id, const QString& presetFilePath)
{
    CFilmsReader reader(presetFilePath);
    const FilmItem item = reader.readFilmItem(id);
    ASSERT_X_RETURN(!item.isEmpty(), "Bug!!!");
    emit customPresetAppend(item, false);
}

void CPresetController::emitPresetDeleteSignal(const QString& id, const QString& presetFilePath)
{
    emit customPresetDeleted(id, presetFilePath);
}

// The announce methods are the way back from the undo steps: they emit the same signals as a
// direct action but push no new step, so an undo does not itself enter the history.
void CPresetController::announcePresetAppended(const QString& id, const QString& filePath)
{
    emitPresetAppendSignal(id, filePath);
}

void CPresetController::announcePresetUpdated(const QString& id)
{
    emitPresetUpdateSignal(id);
}

void CPresetController::announcePresetDeleted(const QString& id, const QString& filePath)
{
    emitPresetDeleteSignal(id, filePath);
}

void CPresetController::announcePresetFavorite(const QString& id, bool favorite)
{
    // Only a signal: the controller keeps no favourites of its own, so a receiver has to apply the
    // mark.
    emit customPresetMarkFavorite(id, favorite);
}

// --- Import, export and packs ---

void CPresetController::onImportPreset()
{
    m_importExport->onImportPreset();
}

void CPresetController::onExportAllPresets()
{
    m_importExport->onExportAllPresets();
}

void CPresetController::onExportPreset(const QString& sPresetID)
{
    m_importExport->onExportPreset(sPresetID);
}

bool CPresetController::doImportPresets(const QStringList& files)
{
    return m_importExport->doImportPresets(files);
}

PresetImportResult CPresetController::importFiles(const QStringList& files)
{
    // Returns the result to the caller, who can pass it to showImportResult() afterwards.
    return m_importExport->importFiles(files);
}

PresetImportResult CPresetController::importToInternalStorage(const QStringList& presetFiles)
{
    return m_importExport->importToInternalStorage(presetFiles);
}

void CPresetController::showImportResult(const PresetImportResult& result)
{
    m_importExport->showImportResult(result);
}

void CPresetController::saveLastFolder()
{
    m_importExport->saveLastFolder();
}

QString CPresetController::lastFolder() const
{
    return m_importExport->lastFolder();
}

QStringList CPresetController::loadPresetPacks(PresetReaderCallback* callback)
{
    // Besides the returned list, loaded packs are reported through presetPackAdded, which the
    // constructor ties to the manager's signal, so receivers should be connected before this call.
    return m_packManager.loadPresetPacks(callback);
}

#include "moc_presetController.cpp"
