#pragma once

// Deleting images from a thumbnail grid: after a question, the images go to
// the user's trash (nothing is removed for good), each raw image with its
// JPEG companions, the companions first. One image is moved at once; several
// are moved on a pool thread with a progress dialog that appears only when
// the work lasts over two seconds.

#include <QModelIndexList>
#include <QString>

#include <functional>

class CFileBrowserModelBase;
class QWidget;

namespace FileBrowser {

struct SDeletionTarget
{
    QWidget* view = nullptr;                // parent of the questions and the progress dialog
    CFileBrowserModelBase* model = nullptr; // drops each file that went to the trash
    // Told the path of each image that went (the recent-images grid tells the window).
    std::function<void(const QString&)> fileRemoved;
    // The context of the texts' translation: the view's class name.
    const char* textContext = "CFileBrowserView";
};

// The selected items (rows of the target's model): none does nothing.
void deleteImages(const SDeletionTarget& target, const QModelIndexList& indexes);

} // namespace FileBrowser
