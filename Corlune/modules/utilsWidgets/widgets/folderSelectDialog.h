#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QString>

class QWidget;

namespace QOV_ztnv7 {

// Picks an existing folder with the desktop's folder chooser. One picker at a
// time; GUI thread only.
class UTILSWIDGETS_EXPORT CWindowsFolderSelectDialog
{
public:
    // Returns the chosen folder, or an empty string when the user cancels.
    // Empty label, title or start folder leave the chooser's defaults; the
    // filter (name and patterns, e.g. "Images", "*.jpg;*.tif" or "*.jpg *.tif")
    // picks the files shown beside the folders; they cannot be chosen.
    static QString getExistingDirectory(const QWidget* parent, const QString& okButtonLabel, const QString& filterName,
                                        const QString& filterPattern, const QString& title, const QString& startFolder);

private:
    CWindowsFolderSelectDialog() = default;
};

} // namespace QOV_ztnv7
