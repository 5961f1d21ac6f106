#pragma once

// The main window's saving rules that need no window: what Save As
// proposes and writes, where the copy beside the opened file goes, which
// formats can be written and with which options, whether Save and Save As
// are enabled and what their tool tips say.

#include <interfaces/IApplication.h>

#include <Qov/FileFormat.h>

#include <QString>

class QAction;
class QWidget;

namespace SaveRules {

// The suffix of the copy written beside the opened file.
inline constexpr char kEditedCopySuffix[] = "_QovPE";
// The name proposed when no file is opened (an image from a host).
inline constexpr char kUntitledName[] = "Untitled";
// JPEG quality when nothing else is asked.
inline constexpr int kDefaultJpegQuality = 75;
// The quality Save As starts from before the options are asked.
inline constexpr int kSaveAsJpegQuality = 100;

// Only JPEG and TIFF are written; anything else is refused, never saved
// with options nobody chose.
bool isSaveableFormat(int format);

// The file and format a Save As choice writes: a JPEG or TIFF name stays;
// any other name (a camera raw, PNG, no suffix) gets ".jpg" and is JPEG.
struct SaveAsTarget
{
    QString path;
    Qov::FileFormat format = Qov::kFileFormatJPEG;
};
SaveAsTarget saveAsTarget(const QString& chosenPath);

// Whether a text may be put into file names as the Save As suffix: empty,
// or a valid file-name part (no separators, no "..").
bool isValidSaveSuffix(const QString& suffix);
// The Save As suffix from the settings; empty (and logged) when the stored
// text is not valid.
QString saveSuffixFromSettings();

// Save As proposal, native separators. With an opened file: the last save
// folder (else the file's folder), its complete base name, the suffix and
// its own extension, except that a file that cannot be written back (a
// camera raw) proposes ".jpg". Without one: `untitledFolder`, "Untitled",
// the suffix and ".jpg". An invalid suffix is left out.
QString saveAsProposal(const QString& openedFile, const QString& lastSaveDir, const QString& suffix,
                       const QString& untitledFolder);
// Whether the TIFF filter is the one to preselect for the proposal.
bool proposalPrefersTiff(const QString& proposal);

// The copy beside the opened file: its folder, complete base name,
// "_QovPE", then "." and its suffix (none for a file without one). Empty
// for an empty path.
QString editedCopyPath(const QString& openedPath);

struct SaveOptions
{
    int jpegQuality = kDefaultJpegQuality;
    bool tiffCompress = false;
    bool tiffConvertTo8Bits = false;
};
enum class OptionsResult
{
    Accepted,
    Cancelled,
    // Neither JPEG nor TIFF: nothing may be saved.
    RefusedFormat,
};
// Fills the options for `format`: JPEG from the settings' default quality
// or the JPEG options dialog, TIFF from the TIFF options dialog (16 bits
// offered only when allow16BitTiff).
OptionsResult askSaveOptions(int format, bool allow16BitTiff, SaveOptions& options, QWidget* parent);
// The JPEG quality a save uses: in the Lightroom mode the settings'
// default quality replaces the caller's while it is switched on.
int effectiveJpegQuality(int requested, LaunchMode mode);

// The label of a file format in the image-saved report.
QString formatLabel(int format);

// Enabled state and tool tips of the save actions.
struct SaveActionsInput
{
    LaunchMode mode = LaunchMode::Standalone;
    bool correctionToolActive = false;
    bool pictureLoaded = false;
    bool rawOpened = false;      // the opened image is a camera raw
    bool pictureChanged = false; // unsaved changes
};
struct SaveActionsState
{
    bool saveEnabled = false;
    bool saveAsEnabled = false;
    bool createPresetEnabled = false;
    QString saveToolTip;
    QString saveAsToolTip;        // empty: keep the action's tool tip
    QString createPresetToolTip;  // empty: keep the action's tool tip
    bool appendShortcuts = false; // the save and save-as tool tips set here get their shortcuts
    bool saveToolTipIsReason = false; // the save tool tip says why it is disabled: no shortcut
};
SaveActionsState saveActionsState(const SaveActionsInput& input);
// Sets the state on the actions (any may be null); the create-preset tool
// tip gets its shortcut as "%1 (%2)".
void applySaveActionsState(const SaveActionsState& state, QAction* save, QAction* saveAs, QAction* createPreset);
// The action's tool tip followed by " (shortcut)"; nothing for null.
void appendShortcutToToolTip(QAction* action);

} // namespace SaveRules
