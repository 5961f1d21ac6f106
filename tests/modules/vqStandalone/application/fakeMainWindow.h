#pragma once

#include <interfaces/IShellMainWindow.h>

#include <QList>
#include <QStringList>
#include <QWidget>

// Records what the application asks of its main window.
class CFakeMainWindow final : public QWidget, public IShellMainWindow
{
public:
    QStringList opened;
    // For each openFile: whether the path was to go into the recent images,
    // and whether the window was already shown.
    QList<bool> addedToRecent;
    QList<bool> shownWhenOpened;
    QStringList browsedFolders;
    QList<QStringList> batches;
    bool fileBrowserShown = true;
    bool openSucceeds = true;
    int panelWidthRestores = 0;
    int backgroundReloads = 0;
    int onboardingOffers = 0;

    bool openFile(const QString& path, bool addToRecentFiles) override
    {
        opened.append(path);
        addedToRecent.append(addToRecentFiles);
        shownWhenOpened.append(isVisible());
        return openSucceeds;
    }
    void onOpen(const QString& path) override { opened.append(path); }
    void onClose(const QString& folder) override { browsedFolders.append(folder); }
    void switchToFilesBrowser(bool, const QString& folder) override { browsedFolders.append(folder); }
    bool isFileBrowserShown() const override { return fileBrowserShown; }
    void startBatchProcessing(const QStringList& paths) override { batches.append(paths); }
    void initSettingsPaneWidth() override { ++panelWidthRestores; }
    void loadPreviewBackgroundColor() override { ++backgroundReloads; }
    void showOnboardingIfNeeded() override { ++onboardingOffers; }
    void setExportAllPresetsEnabled(bool) override {}
};
