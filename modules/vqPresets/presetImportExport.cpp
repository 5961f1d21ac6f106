/*
 * Moves user presets in and out of the program's preset folder. An import hands packs to the pack
 * manager, and validates, migrates and re-identifies loose presets one after the other; both add
 * to one PresetImportResult, from which a single message is chosen. An export copies a preset's
 * bytes out through one shared routine, by way of a temporary renamed copy when the file name
 * differs from the preset's name. Dialogs and messages sit behind interfaces, and import and
 * export share the last used folder, which is kept in the settings.
 */
#include "presetImportExport.h"

#include <vqPresets/presetFileText.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetConverter.h>
#include <vqPresets/presetMessages.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QUuid>

namespace {

const char kProductDisplayName[] = "Qov Tintora";

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The file name up to its last dot (the whole name when there is none).
QString baseNameUpToLastDot(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "Warm.v2.preset" gives "Warm.v2" and ".preset" gives an empty
    // text. onExportPreset compares the result with the preset's name to see whether it is being
    // renamed.
    return dot < 0 ? fileName : fileName.left(dot);
}

// Whether a version text names a format newer than this program's: such a
// preset is not one of a previous version.
bool isNewerFormat(const QString& version)
{
    bool ok = false;
    const int number = version.toInt(&ok, 10);
    // Text that is not a whole decimal number counts as not newer, so the import still treats such
    // a preset as one of a previous version.
    return ok && number > PresetConverter::kCurrentPresetVersion;
}

// The path with the extension "preset" added unless its name ends in it: an
// exported file is one the import's filter offers.
QString withPresetExtension(const QString& path)
{
    return CPresetUtils::isPresetFile(path) ? path : path + QStringLiteral(".preset");
}

// A save dialog whose chosen file always ends in ".preset". The extension is
// added before the dialog's own accept, so that it asks about replacing the
// file that will be written.
class CPresetSaveDialog : public QFileDialog
{
public:
    CPresetSaveDialog(QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter)
        : QFileDialog(parent, caption, proposedPath, filter)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // accept() finds the name field as a child widget, which Qt's own dialog has; a platform
        // dialog would have no such field to correct.
        setOption(QFileDialog::DontUseNativeDialog);
        setDefaultSuffix(QStringLiteral("preset"));
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Only a single typed file name is corrected; a folder is left alone because accepting it
        // opens the folder instead of choosing a file. For "warm.v2" the field becomes
        // "warm.v2.preset", and the base accept, which reads the field again, checks that name for
        // an existing file.
        if (nameEdit && files.size() == 1 && !nameEdit->text().isEmpty() && !QFileInfo(files.first()).isDir()
            && !CPresetUtils::isPresetFile(files.first()))
            nameEdit->setText(withPresetExtension(nameEdit->text()));
        QFileDialog::accept();
    }
};

} // namespace

// --- Qt dialogs ---

QStringList CQtPresetFileDialogs::openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                                const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString CQtPresetFileDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                           const QString& filter)
{
    CPresetSaveDialog dialog(parent, caption, proposedPath, filter);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString CQtPresetFileDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::Options());
}

// --- Import and export ---

CPresetImportExport::CPresetImportExport(PresetPackManager& packs, QWidget* parentWidget, IPresetFileDialogs* dialogs,
                                         QObject* parent)
    : QObject(parent)
    , m_packs(packs)
    , m_parentWidget(parentWidget)
    , m_dialogs(dialogs ? dialogs : new CQtPresetFileDialogs)
{
    // The stored folder may be empty; the slots replace it with the documents folder just before
    // they open a dialog.
    m_lastFolder =
        QOV_ztnv7::CSettings().value(QString::fromLatin1(ApplicationSettingsKeys::kPresetImportFolder)).toString();
}

CPresetImportExport::~CPresetImportExport() = default;

QString CPresetImportExport::presetFilesFilter()
{
    return QCoreApplication::translate("CPresetController", "Preset files")
           + QStringLiteral(" (*.%1 *.%2)").arg(QStringLiteral("preset"), QStringLiteral("presetpack"));
}

void CPresetImportExport::saveLastFolder()
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(ApplicationSettingsKeys::kPresetImportFolder), m_lastFolder);
}

void CPresetImportExport::onImportPreset()
{
    if (m_lastFolder.isEmpty())
        m_lastFolder = documentsFolder();
    const QStringList files =
        m_dialogs->openFileNames(m_parentWidget, QCoreApplication::translate("CPresetController", "Import preset"),
                                 m_lastFolder, presetFilesFilter());
    if (files.isEmpty())
        return;
    doImportPresets(files);
    saveLastFolder();
}

// True means that failedFiles is empty: presets refused inside a pack are told to the user but do
// not by themselves make the result false.
bool CPresetImportExport::doImportPresets(const QStringList& files)
{
    ASSERT_X_RETURN_VALUE(!files.isEmpty(), "Bug!!!", false);
    const PresetImportResult result = importFiles(files);
    // The folder moves only when something was imported, and it follows the first chosen file even
    // if that one failed; files.first() is why an empty list is turned away above.
    if (!result.importedFiles.isEmpty())
        m_lastFolder = QFileInfo(files.first()).absolutePath();
    showImportResult(result);
    emit customPresetCountChanged();
    saveLastFolder();
    return result.failedFiles.isEmpty();
}

PresetImportResult CPresetImportExport::importFiles(const QStringList& files)
{
    PresetImportResult result;
    QStringList presetFiles;
    // Packs are installed as they are met, while loose presets wait until the loop ends and go in
    // as one batch. For a.preset, b.presetpack, c.preset the order is therefore b, then a and c.
    for (const QString& file : files) {
        if (QFileInfo(file).suffix() != QLatin1String("presetpack")) {
            presetFiles.append(file);
            continue;
        }
        result.packImport = true;
        result += m_packs.installPack(file, nullptr);
    }
    if (!presetFiles.isEmpty())
        result += importToInternalStorage(presetFiles);
    return result;
}

PresetImportResult CPresetImportExport::importToInternalStorage(const QStringList& presetFiles)
{
    PresetImportResult result;
    bool otherFailure = false;
    // versionFailure holds only while every failure so far is one of an old version. An old preset
    // sets it, a damaged one after it clears it, and a further old one cannot set it again because
    // otherFailure stays true.
    const auto fail = [&result, &otherFailure](const QString& file, bool versionOnly) {
        result.failedFiles.append(file);
        otherFailure = otherFailure || !versionOnly;
        result.versionFailure = !otherFailure;
    };
    for (const QString& file : presetFiles) {
        QString version;
        const int validation = CPresetUtils::validatePreset(file, version);
        if (validation != CPresetUtils::PresetValid) {
            LOG_W("Preset file " << file << " cannot be imported: validation result " << validation);
            fail(file, validation == CPresetUtils::PresetUnsupportedVersion && !isNewerFormat(version));
            continue;
        }
        if (CPresetUtils::presetNameFromFile(file).isEmpty()) {
            fail(file, false);
            continue;
        }
        // completeBaseName keeps everything before the last dot, so "Warm.v2.preset" asks for a
        // free path based on "Warm.v2". An empty path ends this file before migration is tried,
        // since there is nowhere to write.
        const QString destination = CPresetUtils::uniquePresetFilePath(QFileInfo(file).completeBaseName());
        if (destination.isEmpty() || !PresetConverter::migratePresetToCurrentVersion(file, destination, 0, false)) {
            fail(file, false);
            continue;
        }
        // The copy is removed again when it cannot be finished, so that it
        // does not come back as a user preset with a clashing identifier.
        if (!CPresetUtils::replacePresetIdInFile(destination, QUuid::createUuid().toString(QUuid::WithBraces))) {
            ASSERT_X(false, "Bug!!!");
            QFile::remove(destination);
            fail(file, false);
            continue;
        }
        // The item is read back from the finished copy, not from the source, so that it describes
        // the preset as stored, new identifier included; an empty item shows that the copy is
        // unusable.
        const FilmItem item = CPresetUtils::customPreset(destination);
        if (item.isEmpty()) {
            QFile::remove(destination);
            fail(file, false);
            continue;
        }
        emit customPresetAppend(item, true);
        result.importedFiles.append(destination);
        ++result.importedCount;
    }
    return result;
}

// The branches run from the most specific outcome to the most general, so their order decides the
// text. Presets already available come first, then a pure version failure, then refused pack
// entries; the plain format error is left for what none of these explains. The total given for
// refused entries is a sum: 1 failed, 2 refused and 5 imported show 3 names out of 8.
void CPresetImportExport::showImportResult(const PresetImportResult& result)
{
    IPresetMessages& messages = PresetMessages::messages();
    const qsizetype imported = result.importedFiles.size();
    const qsizetype failed = result.failedFiles.size();
    if (result.packImport && !result.alreadyAvailableFiles.isEmpty()) {
        messages.information(m_parentWidget,
                             QCoreApplication::translate(
                                 "CPresetController", "Import error: These presets are already available in Tintora."));
    } else if (imported == 0 && failed != 0 && result.versionFailure && !result.packImport) {
        messages.information(
            m_parentWidget,
            QCoreApplication::translate("CPresetController", "Presets from previous versions of %1 cannot be imported.")
                .arg(QLatin1String(kProductDisplayName)));
    } else if (!result.refusedPresets.isEmpty()) {
        // What a pack held but could not give is named with its reason, beside
        // the files that failed whole.
        messages.showImportFailures(
            m_parentWidget, result.failedFiles + result.refusedPresets,
            static_cast<unsigned>(failed + result.refusedPresets.size() + result.importedCount));
    } else if (imported == 0 && failed != 0) {
        messages.information(m_parentWidget,
                             QCoreApplication::translate("CPresetController", "Import error: Invalid file format."));
    } else if (failed == 0) {
        // One text per grammatical number of English, each translated whole.
        const QString text =
            result.importedCount == 1
                ? QCoreApplication::translate("CPresetController", "1 preset was successfully imported.")
                : QCoreApplication::translate("CPresetController", "%1 presets were successfully imported.")
                      .arg(result.importedCount);
        messages.information(m_parentWidget, text);
    } else {
        messages.showImportFailures(m_parentWidget, result.failedFiles,
                                    static_cast<unsigned>(failed + result.importedCount));
    }
}

bool CPresetImportExport::copyPresetFileOver(const QString& source, const QString& destination)
{
    QByteArray bytes;
    // The source is held whole in memory before the destination is touched, so a source that is
    // refused or missing leaves an existing file as it was.
    return PresetFileText::read(source, bytes)
           && CPresetUtils::writePresetFile(destination, bytes, CPresetUtils::EFileReaders::AsTheUserChose);
}

void CPresetImportExport::showExportFailure()
{
    PresetMessages::messages().warning(
        m_parentWidget, QCoreApplication::translate("CPresetController",
                                                    "The preset could not be exported. Please check that you have the "
                                                    "required permissions to the export directory."));
}

void CPresetImportExport::onExportPreset(const QString& id)
{
    const QString name = CPresetUtils::customPresetNameById(id);
    ASSERT_X(!name.isEmpty(), "Bug!!!");
    if (m_lastFolder.isEmpty())
        m_lastFolder = documentsFolder();
    const QString answer = m_dialogs->saveFileName(
        m_parentWidget, QCoreApplication::translate("CPresetController", "Export preset"),
        withPresetExtension(CPresetUtils::joinPath(m_lastFolder, name)), presetFilesFilter());
    // Done before the answer is looked at, so the parent window is activated after a cancelled
    // dialog too. The pointer is tested because the widget may have been destroyed while the
    // dialog ran.
    if (m_parentWidget)
        m_parentWidget->activateWindow();
    if (answer.isEmpty())
        return;
    const QString chosen = withPresetExtension(answer);
    m_lastFolder = QFileInfo(chosen).absolutePath();
    const QString chosenBase = baseNameUpToLastDot(chosen);

    QString source = CPresetUtils::getCustomPresetFilePath(id);
    QString temporaryCopy;
    // The preset's name is stored inside the file, so exporting "Warm" as "Warm 2.preset" needs a
    // copy that bears the name "Warm 2".
    if (chosenBase != name && !source.isEmpty()) {
        temporaryCopy = CPresetUtils::copyPresetWithName(source, chosenBase);
        source = temporaryCopy;
    }
    ASSERT_X(!source.isEmpty(), "Bug!!!");
    ASSERT_X(source.isEmpty() || QFileInfo::exists(source), "Bug!!!");

    // canonicalFilePath resolves links and is empty for a file that does not exist, so the empty
    // test keeps a new file from being compared. Equal paths mean that the chosen file is the
    // source itself, and there is nothing to copy.
    const QString chosenCanonical = QFileInfo(chosen).canonicalFilePath();
    if (!chosenCanonical.isEmpty() && chosenCanonical == QFileInfo(source).canonicalFilePath())
        return;
    if (!copyPresetFileOver(source, chosen))
        showExportFailure();
    if (!temporaryCopy.isEmpty())
        QFile::remove(temporaryCopy);
    saveLastFolder();
}

void CPresetImportExport::onExportAllPresets()
{
    if (m_lastFolder.isEmpty())
        m_lastFolder = documentsFolder();
    const QString folder = m_dialogs->existingFolder(
        m_parentWidget, QCoreApplication::translate("CPresetController", "Export all presets"), m_lastFolder);
    if (folder.isEmpty()) {
        saveLastFolder();
        return;
    }
    m_lastFolder = folder;

    StandardFilmItemsCollector collector;
    CPresetUtils::getCustomPresets(&collector);
    bool remembered = false;
    IPresetMessages::OverwriteChoice rememberedChoice = IPresetMessages::OverwriteAccept;
    for (const FilmItem& item : collector.items()) {
        const QString destination = CPresetUtils::exportPresetFilePath(folder, item.name, item.id);
        if (destination.isEmpty()) {
            showExportFailure();
            continue;
        }
        // Only a destination that exists needs an answer. With three such files, a Skip given with
        // the check box ticked on the first leaves the other two alone without asking again.
        if (QFileInfo::exists(destination)) {
            IPresetMessages::OverwriteChoice choice = rememberedChoice;
            if (!remembered) {
                bool remember = false;
                choice = PresetMessages::messages().askOverwrite(m_parentWidget, destination, &remember);
                // Cancel is tested before the check box, so it is never remembered; it ends the
                // export at once, and files already written stay.
                if (choice == IPresetMessages::OverwriteCancel)
                    return;
                if (remember) {
                    remembered = true;
                    rememberedChoice = choice;
                }
            }
            if (choice != IPresetMessages::OverwriteAccept)
                continue;
        }
        if (!copyPresetFileOver(item.path, destination))
            showExportFailure();
    }
    saveLastFolder();
}

#include "moc_presetImportExport.cpp"
