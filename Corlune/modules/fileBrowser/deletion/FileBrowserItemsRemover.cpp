/*
 * Works through a copied list of files and reports each successful move by a signal, while
 * failures gather in one shared flag that must outlive the run.
 */
#include "FileBrowserItemsRemover.h"

#include "../CompanionFiles.h"

#include <utilsDll/platform/fileManagement.h>

CFileBrowserItemsRemover::CFileBrowserItemsRemover(const QList<QFileInfo>& files, std::atomic_bool* errorFlag)
    : m_files(files)
    , m_errorFlag(errorFlag)
{
    if (m_errorFlag)
        *m_errorFlag = false;
}

void CFileBrowserItemsRemover::runItem()
{
    const auto moved = [this](const QString& path) {
        const bool ok = QOV_ztnv7::moveFileToTrash(path) == QOV_ztnv7::FileManagement::NoError;
        if (!ok && m_errorFlag)
            *m_errorFlag = true;
        return ok;
    };
    for (const QFileInfo& file : m_files) {
        if (stopRequired().value())
            return;
        const QString path = file.absoluteFilePath();
        // A companion that fails to move does not hold back its image; with two companions moved,
        // the signal comes twice for one image.
        for (const QString& companion : FileBrowser::jpegCompanions(path, true)) {
            if (moved(companion))
                emit stackedFileRemoved(file);
        }
        if (moved(path))
            emit fileRemoved(file);
    }
}
