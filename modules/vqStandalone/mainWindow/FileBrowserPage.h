#pragma once

// The window's file browser page: a slot for the folder tree beside the
// folder's thumbnail grid (or the recent images' grid), and the bottom bar
// with the path bar, the recent-images switch, the sort menu and the
// thumbnail size slider. The window drives it through IFileBrowserPage.

#include "fileBrowserSeams.h"

#include <QCoreApplication>
#include <QPointer>

class CBrowserFolderListing;
class CFileBrowserButton;
class CFileBrowserView;
class CFolderPathWidget;
class CFolderTreeView;
class CIntegerSlider;
class CVQ5LinkButton;
class CRecentFilesView;
class QActionGroup;
class QHBoxLayout;
class QSplitter;
class QStackedWidget;

class CFileBrowserPage final : public IFileBrowserPage
{
    Q_DECLARE_TR_FUNCTIONS(CFileBrowserPage)

public:
    CFileBrowserPage();
    ~CFileBrowserPage() override;

    QWidget* takeWidget() override;
    void enter(const QString& folder) override;
    void leave() override;
    QStringList selectedFiles() const override;
    void refilter() override;
    void recentFileModified(const QFileInfo& file) override;
    void recentFilesUpdated(const QStringList& files) override;
    void imageWritten(const QFileInfo& file) override;
    void setBatchProcessingAvailable(bool available) override;
    void attach(const SFileBrowserPageHooks& hooks) override;
    IFolderListing* folderListing() override;
    bool placeLearningPanel(QWidget* panel, QWidget* barSpacer) override;

    // Puts the folder tree in its place left of the grid; the page owns it.
    void setFolderTree(QWidget* tree);
    // Shows the recent images in place of the folder (or the folder again).
    void showRecentImages(bool recent);

    CFileBrowserView* folderView() const { return m_folderView; }
    CRecentFilesView* recentView() const { return m_recentView; }
    CFolderPathWidget* pathBar() const { return m_pathBar; }
    CFolderTreeView* folderTree() const { return m_folderTree; }
    CIntegerSlider* sizeSlider() const { return m_sizeSlider; }
    CVQ5LinkButton* sortButton() const { return m_sortButton; }
    // The grids' columns as the size slider sets them (12 minus its value).
    int thumbnailColumns() const;
    void setThumbnailColumns(int columns);
    CFileBrowserButton* recentButton() const { return m_recentButton; }

private:
    QWidget* buildBottomBar();
    CVQ5LinkButton* buildSortButton(QWidget* parent);
    void showFolder(const QString& folder);
    void applySortChoice();
    // The path bar names the folder of what the shown grid shows.
    void showPathOfShownGrid();

    QPointer<QWidget> m_widget;
    bool m_widgetTaken = false;
    QHBoxLayout* m_contentRow = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_treeSlot = nullptr;
    CFolderTreeView* m_folderTree = nullptr;
    QStackedWidget* m_grids = nullptr;
    CFileBrowserView* m_folderView = nullptr;
    CRecentFilesView* m_recentView = nullptr;
    CFolderPathWidget* m_pathBar = nullptr;
    CFileBrowserButton* m_recentButton = nullptr;
    CVQ5LinkButton* m_sortButton = nullptr;
    QActionGroup* m_sortCriteria = nullptr;
    QActionGroup* m_sortDirections = nullptr;
    CIntegerSlider* m_sizeSlider = nullptr;
    CBrowserFolderListing* m_listing = nullptr;
    SFileBrowserPageHooks m_hooks;
};
