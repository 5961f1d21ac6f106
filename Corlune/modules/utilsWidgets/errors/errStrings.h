#pragma once

// Translated texts of the errors that stop or block a program, and the
// plain error box that shows them. GUI thread.

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QString>

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT CErrStrings
{
public:
    CErrStrings();

    // Rebuilds the texts from the translations now installed.
    void Retranslate();

    void ShowSmallFreeSpaceDialog() const;
    void ShowOutOfMemoryDialog() const;
    void ShowOutOfMemoryInPhotoshopDialog() const;
    void ShowUnhandledExceptionDialog() const;
    void ShowUnsupportedImageDialog() const;

    QString m_caption;
    QString m_smallFreeSpaceText;
    QString m_outOfMemoryText;
    QString m_outOfMemoryInPhotoshopText;
    QString m_unhandledExceptionText;
    QString m_unsupportedImageText;

private:
    // Blocks until the user closes the box; an empty text shows nothing.
    void showDialog(const QString& text) const;
};

} // namespace QOV_ztnv7
