#pragma once

// The calibration-module manager: owns the CAF list (which camera and lens
// module ids match an image), chooses the installed module for the image
// being edited and keeps it loaded while that image is open.
//
// A module that is not installed is fetched (CafDownloader), asking first
// which lens took the picture when several fit; the list is refreshed at
// most once a day (CafDbUpdater) and replaced at the next start. Both are
// the network side (CCafNetworkSide), which only a program that installs it
// has (setNetworkSideFactory).
//
// Everything runs on the GUI thread except currentCalibrationModule, which
// the processing thread's calibration installer reads.

#include "CAFUtils.h"
#include "CalibrationModuleRef.h"

#include <correctionEngine/qovimageproxy.h>
#include <utilsDll/tasks/singleton.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Qov {
class CAFList;
class CalibrationModule;
namespace Metadata {
class Metadata;
}
}

class CAFModulesManagerPrivate;
class CafInteractionWidget;
class CCafNetworkSide;

class CAFModulesManager : public QObject, public Singleton<CAFModulesManager>
{
    Q_OBJECT
    friend class Singleton<CAFModulesManager>;

public:
    enum StartMode
    {
        RestartMode = 0,
        ApplicationStartMode = 1
    };

    // Starts the manager. At application start the shipped list and the two
    // built-in modules are put in place first, and a downloaded list waiting
    // for this start replaces the current one; this and reading the list
    // run on a worker thread (waitForCafList). False when the modules folder
    // cannot be made; a list that cannot be put in place is logged and
    // leaves calibration off.
    static bool init(int mode = ApplicationStartMode);
    static bool isInitialized();
    // Drops the loaded module and the list; the manager stops.
    static void shutdown();
    // The name the program's exit path uses.
    static void release() { shutdown(); }

    // Makes the network side (the list's update check, the module downloads
    // and their prompts) of every manager started from now on; without it a
    // manager has none. The program with windows installs it
    // (CCafNetworkDownloads::install) before it starts the manager.
    using NetworkSideFactory = std::function<std::unique_ptr<CCafNetworkSide>()>;
    static void setNetworkSideFactory(NetworkSideFactory factory);

    // Reads the current list again (waits for the start's reading first).
    void loadCafDb();
    // Blocks until the list read at start is in memory; every use of the list
    // waits for it.
    void waitForCafList() const;
    // Loads the list again, keeping the notification bar.
    void restart();
    // Forgets the loaded module, then remembers the image whose module is wanted.
    void setCurrentImage(const QovImageProxyPtr& image);
    // Ids of the list's modules matching the metadata's camera and lens.
    QStringList matchingModuleIds(const Qov::Metadata::Metadata* metadata) const;
    // Any thread. A reference to the loaded module (released by the holder),
    // or an empty one.
    CalibrationModuleRef currentCalibrationModule() const;
    void resetCurrentModule();
    QString currentCafId() const;
    // Empties the remembered image-to-module pairs when path lies in another
    // folder than the first remembered image; true when emptied.
    bool clearCidCacheIfFolderChanged(const QString& path);
    // Whether the last applyCalibrationModule found modules for the image.
    bool matchingModulesFound() const;
    void setMatchingModulesFound(bool found);

    // Where the installed module cid lives in the modules folder; empty for
    // an id that is not a plain name.
    static QString moduleFilePath(const QString& cid);

    // The bar over the preview where downloads and the lens question show.
    void setNotificationWidget(const QPointer<CafInteractionWidget>& widget);
    // The lens of a list entry; empty when unknown.
    QString lensOfModule(const QString& cid) const;

    // Copies module files into the modules folder (never replacing one).
    Q_INVOKABLE bool addCafModules(const QString& folder);
    Q_INVOKABLE bool addCafModule(const QString& file);

public slots:
    // Chooses the module for the current image (cid when given): the module
    // remembered for the image's path, an installed candidate, or else a
    // download, asking which lens when several fit.
    void applyCalibrationModule(const QString& cid = QString());
    void clearCidCache();

signals:
    void detectedNewCafListVersion(const QString& oldVersion, const QString& newVersion);
    void arbitraryAvailableCalibrationModuleLoaded(bool loaded);
    // A downloaded module is installed and the user asked to apply it.
    void requestApplyModule(const QString& cid);
    void moduleDownloaded(const DownloadedModuleData& data);
    void cafDbDownloaded();

private:
    CAFModulesManager();
    ~CAFModulesManager() override;

    void onCafListReady();
    static bool loadCafDbFile(Qov::CAFList& list, const QString& path);
    static NetworkSideFactory& networkSideFactory();
    void onDbDownloaded();
    void onCalibrationModuleLoaded(Qov::CalibrationModule* module);
    void applyDownloadedModule(const QString& cid);
    void onModuleDownloaded(const QString& cid, DownloadedModuleData::DownloadingMethod method);

    QStringList candidateModuleIds();
    QStringList installedModuleIds() const;
    QString cachedCafIdForImage(const QString& imagePath) const;
    void applyLocalModule(const QString& cid);
    QStringList newestInstalledPerCandidate(const QStringList& candidates) const;
    QStringList installedMatchingIds(const QStringList& candidates) const;
    bool attemptToFindOldModule(QStringList& installedMatching, const QStringList& newest,
                                const QStringList& candidates) const;
    QList<CafAmbiguityStructure> buildAmbiguityChoices(const QStringList& candidates, const QStringList& newest) const;
    // Whether the file is the module the list names cid for.
    bool isListedModule(const QString& cid, const QString& path) const;
    static void copyBuiltInModules();

    std::unique_ptr<CAFModulesManagerPrivate> m_d;
};
