#pragma once

// What closing the main window asks and saves first, decided from the
// window's state so the window only carries it out: background saves still
// queued, unsaved changes saved without asking for unattended runs, or the
// Save / Don't save / Cancel question. The texts of both questions.

#include <interfaces/IApplication.h>

#include <QString>

namespace CloseQuestion {

QString title();
// "Your image is not saved yet." for fewer than two queued images, else
// "Some of your images are not saved yet.", then a new line and "Do you
// want to quit anyway?".
QString backgroundSavesText(int queuedImages);
// "The picture has been modified. Do you want to save changes?"
QString saveChangesText();

// What the window knows when a close is asked for.
struct CloseState
{
    bool busyClosing = false;       // a close was already accepted
    bool backgroundSaving = false;  // the background saver still works
    bool pictureChanged = false;    // unsaved changes
    bool noSaveDialog = false;      // started for unattended work
    bool imageModifiedFlag = true;  // the application's image-modified flag
    LaunchMode mode = LaunchMode::Standalone;
    QString saveImagePath; // the save-image target of the command line
    QString openedFile;    // empty for an image from a host
};

// How unsaved changes are dealt with on close.
enum class ChangesOnClose
{
    Nothing,             // no unsaved changes
    SaveToSaveImagePath, // unattended: to the command line's target
    SaveOverOpenedFile,  // unattended host run: back into the host's file
    SaveEditedCopy,      // unattended stand-alone: the "_QovPE" copy, written before the window goes
    Ask,                 // Save / Don't save / Cancel
};

struct CloseDecision
{
    bool acceptAtOnce = false; // a close already accepted: no question, no save
    bool askAboutBackgroundSaves = false;
    ChangesOnClose changes = ChangesOnClose::Nothing;
};
CloseDecision decideClose(const CloseState& state);

// Where "Save" in the close question writes.
enum class SaveOnCloseTarget
{
    SaveImagePath, // the command line's target, synchronously
    HostHandBack,  // the image from the photo-editing host goes back to it
    SaveAsDialog,  // the user picks a file; cancelling it stops the close
    OpenedFile,    // a host run's own file, synchronously
};
SaveOnCloseTarget saveOnCloseTarget(const CloseState& state);

} // namespace CloseQuestion
