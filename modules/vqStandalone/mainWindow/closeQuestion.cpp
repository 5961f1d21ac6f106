#include "closeQuestion.h"

#include <keys/interfaceConstants.h>

#include <QCoreApplication>

namespace CloseQuestion {

namespace {

QString windowText(const char* text)
{
    return QCoreApplication::translate("CMainWindow", text);
}

bool isHostMode(LaunchMode mode)
{
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}

// Unattended runs save without asking: started so, or a host run whose
// image was not saved yet and that has a file to write it to (the photo
// host's image has none: going without asking would lose the changes). The
// application object says nothing of it: a window on any other application
// is a stand-alone one, which asks.
bool savesWithoutAsking(const CloseState& state)
{
    if (state.noSaveDialog)
        return true;
    return !state.imageModifiedFlag && state.mode != LaunchMode::Standalone
           && (!state.saveImagePath.isEmpty() || !state.openedFile.isEmpty());
}

} // namespace

QString title()
{
    return QString::fromUtf8(InterfaceConstants::kProductTitle);
}

QString backgroundSavesText(int queuedImages)
{
    const QString first = queuedImages < 2 ? windowText("Your image is not saved yet.")
                                           : windowText("Some of your images are not saved yet.");
    return first + QLatin1Char('\n') + windowText("Do you want to quit anyway?");
}

QString saveChangesText()
{
    return windowText("The picture has been modified. Do you want to save changes?");
}

CloseDecision decideClose(const CloseState& state)
{
    CloseDecision decision;
    if (state.busyClosing) {
        decision.acceptAtOnce = true;
        return decision;
    }
    decision.askAboutBackgroundSaves = state.backgroundSaving;
    if (!state.pictureChanged)
        return decision;
    if (!savesWithoutAsking(state)) {
        decision.changes = ChangesOnClose::Ask;
        return decision;
    }
    if (!state.saveImagePath.isEmpty())
        decision.changes = ChangesOnClose::SaveToSaveImagePath;
    // Without a file (an image handed over by a host) there is nothing to
    // write beside or over.
    else if (state.openedFile.isEmpty())
        decision.changes = ChangesOnClose::Nothing;
    else if (isHostMode(state.mode))
        decision.changes = ChangesOnClose::SaveOverOpenedFile;
    else
        decision.changes = ChangesOnClose::SaveEditedCopy;
    return decision;
}

SaveOnCloseTarget saveOnCloseTarget(const CloseState& state)
{
    if (!state.saveImagePath.isEmpty())
        return SaveOnCloseTarget::SaveImagePath;
    if (state.openedFile.isEmpty())
        return state.mode == LaunchMode::Photoshop ? SaveOnCloseTarget::HostHandBack : SaveOnCloseTarget::SaveAsDialog;
    return isHostMode(state.mode) ? SaveOnCloseTarget::OpenedFile : SaveOnCloseTarget::SaveAsDialog;
}

} // namespace CloseQuestion
