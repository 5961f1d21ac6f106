/*
 * Moves the images behind a grid selection to the trash once the user has agreed. A single
 * selected row is handled on the calling thread, file by file, and stops at the first failure.
 * Several rows go to a remover on the global thread pool, while a local event loop keeps the
 * caller waiting and the window alive until the work ends or is cancelled. Results come back to
 * the calling thread, which drops the moved files from the model and shows any failure in a
 * message box.
 */
#include "imageDeletion.h"

#include "../CompanionFiles.h"
#include "../FileBrowserModelBase.h"
#include "../FileBrowserTypes.h"
#include "FileBrowserItemsRemover.h"
#include "FileBrowserProgressDialog.h"

#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/qovConstants.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

namespace FileBrowser {

namespace {

// The context is read from the target at run time, so one English source text can have its own
// translation for each view class.
QString text(const SDeletionTarget& target, const char* source)
{
    return QCoreApplication::translate(target.textContext, source);
}

// Any answer other than Yes counts as a refusal.
bool confirmed(const SDeletionTarget& target, const char* question)
{
    return QOV_ztnv7::CMessageBox::yesNoMessage(target.view, QOV_ztnv7::kProductNameQ, text(target, question),
                                                QMessageBox::Yes)
           == QMessageBox::Yes;
}

// Both receivers are optional: a target without a model or a callback is simply not told.
void tellRemoved(const SDeletionTarget& target, const QFileInfo& file)
{
    if (target.model)
        target.model->removeFileInfo(file);
    if (target.fileRemoved)
        target.fileRemoved(file.absoluteFilePath());
}

void deleteImage(const SDeletionTarget& target, const QModelIndex& index)
{
    // The path is copied before the question and before any file leaves the model, as either may
    // make the index stale.
    const QString path = index.data(FilePathRole).toString();
    if (path.isEmpty() || !confirmed(target, "Do you really want to delete this image from the disk?"))
        return;
    QStringList files = jpegCompanions(path, true);
    // The image comes last, so a failed companion ends the loop before its turn. Files moved
    // earlier stay in the trash and have already been reported.
    files << path;
    for (const QString& file : files) {
        const auto result = QOV_ztnv7::moveFileToTrash(file);
        if (result == QOV_ztnv7::FileManagement::NoError) {
            tellRemoved(target, QFileInfo(file));
            continue;
        }
        // A companion that stays keeps its image in place too.
        QOV_ztnv7::CMessageBox::critical(target.view, QOV_ztnv7::kProductNameQ,
                                         result == QOV_ztnv7::FileManagement::TrashNotFound
                                             ? text(target, "Trash not found.")
                                             : text(target, "File could not be moved to the trash."));
        return;
    }
}

void removeImagesWithProgress(const SDeletionTarget& target, const QList<QFileInfo>& files)
{
    CFileBrowserProgressDialog dialog(target.view, static_cast<int>(files.size()));
    // The remover keeps this address, so the flag is declared before it and destroyed after it.
    std::atomic_bool failed{false};
    QEventLoop loop;
    // Owned here: leaving stops the work after the image under way and waits for it.
    const auto remover = makeRunnableItem<CFileBrowserItemsRemover>(files, &failed);

    QObject::connect(&dialog, &CFileBrowserProgressDialog::cancelled, remover.get(), &CQRunnableItem::stop,
                     Qt::DirectConnection);
    // A cancel before the pool started the work would never see finished(): the loop ends on its own.
    QObject::connect(&dialog, &CFileBrowserProgressDialog::cancelled, &loop, &QEventLoop::quit);
    QObject::connect(remover.get(), &CFileBrowserItemsRemover::fileRemoved, &dialog,
                     qOverload<const QFileInfo&>(&CFileBrowserProgressDialog::stepIt));
    // With the dialog as receiver, a signal from the pool thread is queued to the dialog's thread,
    // so the model is changed there and not on the pool thread.
    QObject::connect(remover.get(), &CFileBrowserItemsRemover::fileRemoved, &dialog,
                     [&target](const QFileInfo& file) { tellRemoved(target, file); });
    // A stacked file only leaves the model: it neither advances the progress bar nor reaches the
    // callback.
    QObject::connect(remover.get(), &CFileBrowserItemsRemover::stackedFileRemoved, &dialog,
                     [&target](const QFileInfo& file) {
                         if (target.model)
                             target.model->removeFileInfo(file);
                     });
    // If the work ends on the pool thread before exec() begins, the quit is queued to this thread
    // and still ends the loop.
    QObject::connect(remover.get(), &CQRunnableItem::finished, &loop, &QEventLoop::quit);
    QObject::connect(remover.get(), &CQRunnableItem::finished, &dialog, &QDialog::close);

    QThreadPool::globalInstance()->start(remover.get());
    dialog.show();
    loop.exec();
    // Cancelled while still waiting for a pool thread: it must never start once this returns.
    if (!QThreadPool::globalInstance()->tryTake(remover.get()))
        remover->stopAndWait();
    // What the work told before it ended still reaches the grid.
    QCoreApplication::sendPostedEvents(&dialog);
    dialog.hide();

    // Read once the work can no longer set it. One flag serves the whole batch, so several
    // failures give one message.
    if (failed) {
        QOV_ztnv7::CMessageBox::critical(target.view, QOV_ztnv7::kProductNameQ,
                                         text(target, "Some files could not be moved to the trash") + "\n"
                                             + text(target, "Try deleting the images using the file manager"));
    }
}

} // namespace

void deleteImages(const SDeletionTarget& target, const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return;
    if (indexes.size() == 1) {
        deleteImage(target, indexes.first());
        return;
    }
    // Rows without a path are left out. Paths are collected before the question, while the indexes
    // are still current.
    QList<QFileInfo> files;
    for (const QModelIndex& index : indexes) {
        const QString path = index.data(FilePathRole).toString();
        if (!path.isEmpty())
            files << QFileInfo(path);
    }
    if (files.isEmpty() || !confirmed(target, "Do you really want to delete these images from the disk?"))
        return;
    removeImagesWithProgress(target, files);
}

} // namespace FileBrowser
