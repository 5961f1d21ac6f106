/*
 * Decides what can be saved, under which name and with which options, and leaves the writing to
 * its callers. saveAsProposal suggests a path, saveAsTarget turns the chosen one into a path and
 * format, and that format is one askSaveOptions accepts. For the actions, saveActionsState
 * computes a plain state from its input and applySaveActionsState puts it on them, so the rules
 * can be checked without a window.
 */
#include "saveRules.h"

#include <correctionEngine/imageExtensions.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <vqFileSaveDialog/FileSaveDialog.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace SaveRules {

namespace {

// Texts are looked up in the main window's translation context; a reworded one shows untranslated
// until the translations follow.
QString windowText(const char* text)
{
    return QCoreApplication::translate("CMainWindow", text);
}

Qov::FileFormat formatFromPath(const QString& path)
{
    return Qov::GetFileFormatFromPath(path.toStdString());
}

// An invalid suffix is dropped whole, not repaired, so saving goes on with the plain name.
QString usableSuffix(const QString& suffix)
{
    if (isValidSaveSuffix(suffix))
        return suffix;
    LOG_W("Save file suffix left out, it is not a valid file name part: " << suffix);
    return QString();
}

bool isHostMode(LaunchMode mode)
{
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}

} // namespace

bool isSaveableFormat(int format)
{
    return format == Qov::kFileFormatJPEG || format == Qov::kFileFormatTIFF;
}

// The extension is appended, not replaced: "photo.png" becomes "photo.png.jpg", so the path can
// differ from the one the user picked.
SaveAsTarget saveAsTarget(const QString& chosenPath)
{
    const Qov::FileFormat format = formatFromPath(chosenPath);
    if (isSaveableFormat(format))
        return {chosenPath, format};
    // A raw, PNG or unknown name would hold a JPEG: say so in the name.
    return {chosenPath + QStringLiteral(".jpg"), Qov::kFileFormatJPEG};
}

bool isValidSaveSuffix(const QString& suffix)
{
    // Empty is tested first because it means no suffix, whatever the file name check says of an
    // empty name.
    return suffix.isEmpty() || QOV_ztnv7::validateFileName(suffix, false);
}

QString saveSuffixFromSettings()
{
    const QString stored = QOV_ztnv7::CSettings().value(SaveDialogSettingsKeys::kSaveFileSuffix).toString();
    return usableSuffix(stored);
}

QString saveAsProposal(const QString& openedFile, const QString& lastSaveDir, const QString& suffix,
                       const QString& untitledFolder)
{
    // Checked again although saveSuffixFromSettings has done so, since a caller may pass a suffix
    // from elsewhere.
    const QString nameSuffix = usableSuffix(suffix);
    if (openedFile.isEmpty()) {
        const QString name = QString::fromLatin1(kUntitledName) + nameSuffix + QStringLiteral(".jpg");
        return QDir::toNativeSeparators(untitledFolder.isEmpty() ? name : QDir(untitledFolder).filePath(name));
    }
    const QFileInfo opened(openedFile);
    const QString folder = lastSaveDir.isEmpty() ? opened.absolutePath() : lastSaveDir;
    // A file that cannot be written back in its own format (a camera raw)
    // is proposed as the JPEG it will become.
    const QString extension = isSaveableFormat(formatFromPath(openedFile)) ? opened.suffix() : QStringLiteral("jpg");
    // Only the last extension is taken off: with the suffix "_x", "shot.v2.jpg" gives
    // "shot.v2_x.jpg". A file's own extension keeps its case.
    const QString name = opened.completeBaseName() + nameSuffix + QLatin1Char('.') + extension;
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

bool proposalPrefersTiff(const QString& proposal)
{
    // Exact comparison: only the program's own lower-case suffix picks TIFF.
    const ImageExtensions& tiff = tiffExtensionsForExport();
    return std::find(tiff.begin(), tiff.end(), QFileInfo(proposal).suffix().toStdString()) != tiff.end();
}

QString editedCopyPath(const QString& openedPath)
{
    if (openedPath.isEmpty())
        return QString();
    // Built from the file's own parts: a dot in a folder name must not
    // move the copy to another folder.
    const QFileInfo opened(openedPath);
    // The suffix goes through translation, so a language may change it. "trip.v2.jpg" becomes
    // "trip.v2_QovPE.jpg"; unlike the Save As proposal, the extension stays even for a format that
    // cannot be written.
    QString name = opened.completeBaseName() + QCoreApplication::translate("QObject", kEditedCopySuffix);
    if (!opened.suffix().isEmpty())
        name += QLatin1Char('.') + opened.suffix();
    return QDir::toNativeSeparators(QDir(opened.absolutePath()).filePath(name));
}

// Only the fields of the given format are handed to its dialog; the others stay as the caller set
// them. A refused format is reported apart from a cancel, so the caller can tell the user about
// it.
OptionsResult askSaveOptions(int format, bool allow16BitTiff, SaveOptions& options, QWidget* parent)
{
    switch (format) {
    case Qov::kFileFormatJPEG:
        return CFileSaveDialog::getSaveOptionsForJpeg(options.jpegQuality, parent) ? OptionsResult::Accepted
                                                                                   : OptionsResult::Cancelled;
    case Qov::kFileFormatTIFF:
        return CFileSaveDialog::getSaveOptionsForTiff(allow16BitTiff, options.tiffCompress, options.tiffConvertTo8Bits,
                                                      parent)
                   ? OptionsResult::Accepted
                   : OptionsResult::Cancelled;
    default:
        LOG_E("Not supported export file format: " << format);
        return OptionsResult::RefusedFormat;
    }
}

// Outside the Lightroom mode the requested quality passes through and the settings are not read.
int effectiveJpegQuality(int requested, LaunchMode mode)
{
    if (mode != LaunchMode::Lightroom)
        return requested;
    QOV_ztnv7::CSettings settings;
    if (!settings
             .value(ApplicationSettingsKeys::kUseDefaultJpegQuality,
                    ApplicationSettingsKeys::kUseDefaultJpegQualityDefault)
             .toBool())
        return requested;
    return settings.value(ApplicationSettingsKeys::kUserJpegQuality, ApplicationSettingsKeys::kUserJpegQualityDefault)
        .toInt();
}

QString formatLabel(int format)
{
    switch (format) {
    case Qov::kFileFormatUnknown:
        return QStringLiteral("Unknown");
    case Qov::kFileFormatJPEG:
        return QStringLiteral("JPG");
    case Qov::kFileFormatTIFF:
        return QStringLiteral("TIFF");
    // Whatever is not named above is labelled RAW, so a newly writable format needs its own case
    // here.
    default:
        return QStringLiteral("RAW");
    }
}

SaveActionsState saveActionsState(const SaveActionsInput& input)
{
    SaveActionsState state;
    // A current correction tool overrides everything else: the state's defaults leave all three
    // actions disabled, and no shortcut is added to the reasons.
    if (input.correctionToolActive) {
        state.saveToolTip = windowText("You cannot save an image in this mode");
        state.saveAsToolTip = state.saveToolTip;
        state.createPresetToolTip = windowText("You cannot save a preset in this mode");
        return state;
    }
    // In the Photoshop mode unsaved changes decide; in the other modes an opened raw file is what
    // blocks Save.
    state.saveEnabled = input.mode == LaunchMode::Photoshop ? input.pictureChanged : !input.rawOpened;
    state.saveAsEnabled = input.pictureLoaded;
    state.createPresetEnabled = true;
    state.createPresetToolTip = windowText("Create a preset using current settings");
    // Returns before shortcuts are switched on, so the reason stands alone and Save As keeps its
    // present tool tip.
    if (input.mode == LaunchMode::Photoshop && !input.pictureChanged) {
        state.saveToolTip = windowText("You need to modify settings to save an image");
        return state;
    }
    state.saveToolTip = windowText("Process image and Save");
    // In the host modes the text stays empty, which leaves the Save As tool tip untouched.
    if (!isHostMode(input.mode))
        state.saveAsToolTip = windowText("Save image as");
    state.appendShortcuts = true;
    if (input.mode != LaunchMode::Photoshop && input.rawOpened) {
        // Disabled with its reason: a camera raw file is never written over.
        state.saveToolTip = windowText("A camera raw file cannot be written over: save it with Save As");
        state.saveToolTipIsReason = true;
    }
    return state;
}

void appendShortcutToToolTip(QAction* action)
{
    if (!action)
        return;
    // Adds to whatever the tool tip holds, so the plain text must be set first on each refresh; a
    // second call alone would show the shortcut twice. Both values are filled in together, so a
    // "%2" inside the tool tip is not taken for a placeholder.
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(action->toolTip(), action->shortcut().toString(QKeySequence::NativeText)));
}

void applySaveActionsState(const SaveActionsState& state, QAction* save, QAction* saveAs, QAction* createPreset)
{
    if (save) {
        save->setEnabled(state.saveEnabled);
        save->setToolTip(state.saveToolTip);
        if (state.appendShortcuts && !state.saveToolTipIsReason)
            appendShortcutToToolTip(save);
    }
    if (saveAs) {
        saveAs->setEnabled(state.saveAsEnabled);
        // The shortcut is added only after a fresh text: on a kept tool tip each refresh would
        // append another one.
        if (!state.saveAsToolTip.isEmpty()) {
            saveAs->setToolTip(state.saveAsToolTip);
            if (state.appendShortcuts)
                appendShortcutToToolTip(saveAs);
        }
    }
    if (createPreset) {
        createPreset->setEnabled(state.createPresetEnabled);
        createPreset->setToolTip(state.createPresetToolTip);
        // Follows its own enabled flag, not appendShortcuts, so the preset shortcut also shows in
        // the Photoshop mode while nothing is changed.
        if (state.createPresetEnabled)
            appendShortcutToToolTip(createPreset);
    }
}

} // namespace SaveRules
