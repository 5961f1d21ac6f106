#pragma once

// The calibration-module manager: owns the CAF list (which camera and lens
// module ids match an image), chooses the installed module for the image
// being edited and keeps it loaded while that image is open.
//
// This is the local part of the manager: modules are looked up in the
// modules folder only. A module that is not installed, or a choice between
// several lenses, leaves the image without calibration (logged); downloads
// and the lens-choice prompt are not part of it.
//
// Everything runs on the GUI thread except currentCalibrationModule, which
// the processing thread's calibration installer reads.

#include <correctionEngine/qovimageproxy.h>
#include <utilsDll/tasks/singleton.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace Qov {
class CalibrationModule;
namespace Metadata {
class Metadata;
}
}

class CAFModulesManagerPrivate;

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

    // Loads the CAF list (getCafDbFilePathCurrent) and starts the manager.
    // True when started; a missing or unreadable list starts it with an empty
    // list (no image then matches a module).
    static bool init(int mode = ApplicationStartMode);
    static bool isInitialized();
    // Drops the loaded module and the list; the manager stops.
    static void shutdown();
    // The name the program's exit path uses.
    static void release() { shutdown(); }

    void loadCafDb();
    // Forgets the loaded module, then remembers the image whose module is wanted.
    void setCurrentImage(const QovImageProxyPtr& image);
    // Ids of the list's modules matching the metadata's camera and lens.
    QStringList matchingModuleIds(const Qov::Metadata::Metadata* metadata) const;
    // Any thread. The loaded module (no reference added: valid until the next
    // resetCurrentModule or shutdown), or null.
    Qov::CalibrationModule* currentCalibrationModule() const;
    void resetCurrentModule();
    QString currentCafId() const;
    // Empties the remembered image-to-module pairs when path lies in another
    // folder than the first remembered image; true when emptied.
    bool clearCidCacheIfFolderChanged(const QString& path);
    // Whether the last applyCalibrationModule found modules for the image.
    bool matchingModulesFound() const;
    void setMatchingModulesFound(bool found);

    // Where the installed module cid lives in the modules folder.
    static QString moduleFilePath(const QString& cid);

    // Copies module files into the modules folder (never replacing one).
    Q_INVOKABLE bool addCafModules(const QString& folder);
    Q_INVOKABLE bool addCafModule(const QString& file);

public slots:
    // Loads the module for the current image: cid when given and installed,
    // else the module remembered for the image's path, else the only
    // installed module among the image's candidates.
    void applyCalibrationModule(const QString& cid = QString());
    void clearCidCache();

signals:
    void arbitraryAvailableCalibrationModuleLoaded(bool loaded);

private:
    CAFModulesManager();
    ~CAFModulesManager() override;

    QStringList candidateModuleIds();
    QStringList installedModuleIds() const;
    QString cachedCafIdForImage(const QString& imagePath) const;
    void applyLocalModule(const QString& cid);

    std::unique_ptr<CAFModulesManagerPrivate> m_d;
};
