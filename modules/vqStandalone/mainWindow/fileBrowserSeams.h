#pragma once

// The file browser's page and batch processing, which the window hosts once
// they exist (CMainWindow::setFileBrowserPage, setBatchProcessing). While
// the window has neither, its browsing and batch commands are disabled, a
// switch to the browser stays on the editing page, and dropped folders or
// several images are answered with a message.

#include <QString>
#include <QStringList>

class QFileInfo;

#include <functional>

class IFolderListing;
class QWidget;

// What the browser page asks of the window.
struct SFileBrowserPageHooks
{
    // Opens the image in the editor (a double click, Return, "Open").
    std::function<void(const QString& path)> open;
    // Files or folders dropped on the grid, as dropped on the window.
    std::function<void(const QStringList& paths)> drop;
    // Hands the files to batch processing.
    std::function<void(const QStringList& files)> batch;
    // Lets the user pick a folder to show (the path bar's folder button).
    std::function<void()> chooseFolder;
    // The recent images, newest first, and one of them gone to the trash.
    std::function<QStringList()> recentFiles;
    std::function<void(const QString& path)> recentFileRemoved;
    // Empties the recent images' list (the button's "Clear").
    std::function<void()> clearRecentFiles;
    // A folder was shown (for the recent folders).
    std::function<void(const QString& folder)> folderShown;
    // The path bar shows another folder than before.
    std::function<void()> folderChanged;
    // The shown folder got a new path on disk; the grid shows it there.
    std::function<void(const QString& oldPath, const QString& newPath)> folderRenamed;
    // The shown folder went away: removed (its volume still mounted) or
    // with its volume (a card taken out).
    std::function<void(const QString& folder, bool withVolume)> folderLost;
};

class IFileBrowserPage
{
public:
    virtual ~IFileBrowserPage() = default;
    // The whole page: the folder tree, the thumbnail grid and the bottom tool
    // bar (path, sort menu, thumbnail size). The window puts it on its
    // browser page, which owns it from then on; called once.
    virtual QWidget* takeWidget() = 0;
    // The page is shown with `folder`; an empty folder shows the last one again.
    virtual void enter(const QString& folder) = 0;
    // The editing page replaces it: the page keeps its folder as the last one
    // and rests (no thumbnail loading).
    virtual void leave() = 0;
    // The files chosen in the grid.
    virtual QStringList selectedFiles() const = 0;
    // Sorts and filters again: the preferences may have changed what shows.
    virtual void refilter() = 0;
    // A file of the recent images' list changed on disk: its thumbnail is
    // loaded again.
    virtual void recentFileModified(const QFileInfo& /*file*/) {}
    // The recent images' list changed: the page shows the new one if it shows it.
    virtual void recentFilesUpdated(const QStringList& /*files*/) {}
    // The editor is about to write the image to `file`: the folder's grid
    // loads its thumbnail again and brings it into view once it changed.
    virtual void imageWritten(const QFileInfo& /*file*/) {}
    // Whether the grids' menus offer "Process in batch": not while the
    // background saver works (the window would not start a batch then).
    virtual void setBatchProcessingAvailable(bool /*available*/) {}
    // The window's requests, given once when the page is set.
    virtual void attach(const SFileBrowserPageHooks& /*hooks*/) {}
    // The grid's sorted rows for the previous/next navigation; null: the
    // window lists folders itself.
    virtual IFolderListing* folderListing() { return nullptr; }
    // Takes the window's learning panel left of the grids, above the bottom
    // bar, and `barSpacer` as the bar's first item (it keeps the bar's
    // items clear of the panel while that shows); the page owns both from
    // then on. False: the page has no place for them and the window keeps
    // the panel beside the whole page.
    virtual bool placeLearningPanel(QWidget* /*panel*/, QWidget* /*barSpacer*/) { return false; }
};

class IBatchProcessing
{
public:
    virtual ~IBatchProcessing() = default;
    // A batch is being processed: no other starts.
    virtual bool isRunning() const = 0;
    // Runs the batch dialog for `files`, modal on `parent`.
    virtual void run(QWidget* parent, const QStringList& files) = 0;
};
