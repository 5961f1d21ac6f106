#pragma once

// The start of a look-at tool that shows the editor window on the real
// engine: an empty data folder of its own (no user presets take part), the
// engine with the data engineDataFolder() finds, the program's fonts and
// style, and a window that is not maximised. CEditorDemo then holds the
// document engine, ties the preset and undo singletons to it while it lives
// and releases the correction engine at its end.

#include "engineStart.h"
#include "toolPaths.h"

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/widgets/customQovAppStyle.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace QovTools {

// False, with the reason on the error output under `program`'s name, when
// the engine data is missing.
inline bool startEditorDemo(const QTemporaryDir& userData, const char* program)
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QString tried;
    const QString dataDir = engineDataFolder(&tried);
    if (dataDir.isEmpty() || !startEngine(dataDir)) {
        QTextStream(stderr) << program << ": no engine data in " << tried << "\n";
        return false;
    }
    QOV_ztnv7::addApplicationFonts();
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    CPresetUtils::installPresetLibraryLookup();
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
    return true;
}

class CEditorDemo
{
public:
    CEditorDemo()
    {
        engine.resetBeforeOpen();
        CPresetController::instance().setProcessEngine(&engine);
        CUndoController::instance().setProcessEngine(&engine);
    }
    ~CEditorDemo()
    {
        CPresetController::instance().setMainWindow(nullptr);
        CPresetController::instance().setProcessEngine(nullptr);
        CUndoController::instance().setProcessEngine(nullptr);
        CeUtils::releaseQovEngine();
    }
    CEditorDemo(const CEditorDemo&) = delete;
    CEditorDemo& operator=(const CEditorDemo&) = delete;

    CProcessEngine engine;
};

} // namespace QovTools
