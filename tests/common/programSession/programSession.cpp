/*
 * Brings up the correction engine, the preset catalogue and the document engine in stages, and
 * takes them down again in stop(). startProgram runs the stages in order and gives up when the
 * correction engine does not start; stop() drops window, panel and photo first, then the document
 * engine, and the correction engine last. The preset and undo controllers are shared by the whole
 * process, so they are given the document engine at its start and lose it before it is destroyed.
 * Pictures arrive through the engine's signals, which is why openInEngine and settle wait on the
 * event loop.
 */
#include "programSession.h"

#include <qovBuildTree.h>

#include <qovTestSupport.h>

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CorrectionEngineRuntime.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <Qov/ColorSpace.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace QovTest {

CProgramSession::CProgramSession() = default;

CProgramSession::~CProgramSession()
{
    // After an explicit stop() this finds the pointers null and m_engineStarted false, and so
    // releases nothing twice.
    stop();
}

void CProgramSession::startHome(const QString& dataFolder)
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(dataFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/data")
                                                                       : dataFolder);
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
}

QString CProgramSession::buildEngineData()
{
    return QovBuildTree::qPath(QOV_ENGINE_BIN);
}

bool CProgramSession::startEngine(const QString& dataFolder)
{
    return CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(dataFolder));
}

bool CProgramSession::startBareEngine(const QString& folder)
{
    CeUtils::releaseQovEngine();
    CeUtils::setCorrectionEngineRuntime(nullptr);
    QFile toggles(folder + QStringLiteral("/HN7.lua"));
    if (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0)
        return false;
    // Closing flushes what QFile still buffers, so the engine finds the whole text when it reads
    // the file by name.
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    return CeUtils::initializeQovEngine(paths);
}

void CProgramSession::startCatalogue()
{
    CPresetUtils::installPresetLibraryLookup();
}

void CProgramSession::startLook()
{
    QOV_ztnv7::addApplicationFonts();
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
}

void CProgramSession::startDocumentEngine()
{
    engine = std::make_unique<CProcessEngine>();
    engine->resetBeforeOpen();
    // The engine is also the context object, so the connection, and the `this` it captures, ends
    // with the engine. A null after picture leaves lastAfter at the previous one.
    QObject::connect(engine.get(), &CProcessEngine::loResImagesRendered, engine.get(),
                     [this](const QPixmap&, const QSize&, const QPixmap& after, const QSize&) {
                         if (!after.isNull())
                             lastAfter = after.toImage();
                     });
    CPresetController::instance().setProcessEngine(engine.get());
    CUndoController::instance().setProcessEngine(engine.get());
    dialogs.reset();
}

bool CProgramSession::startProgram(const QString& dataFolder, const QString& engineData)
{
    startHome(dataFolder);
    // Remembered so that stop() releases the correction engine only when this session started it;
    // the static startEngine, called directly, leaves the flag alone.
    m_engineStarted = startEngine(engineData);
    if (!m_engineStarted)
        return false;
    startCatalogue();
    startDocumentEngine();
    return true;
}

void CProgramSession::start()
{
    // A failed QVERIFY returns from this function, so no window is built over a program that did
    // not start.
    QVERIFY(startProgram());
    QVERIFY(showWindow());
}

void CProgramSession::start(const CMainWindowOptions& options)
{
    QVERIFY(startProgram());
    QVERIFY(showWindow(options));
}

void CProgramSession::startRenderEngine()
{
    QVERIFY(dir.isValid());
    m_engineStarted = startBareEngine(dir.path());
    QVERIFY(m_engineStarted);
    photo = loadPhoto(kSmallPhoto);
    QVERIFY(photo);
}

void CProgramSession::stop()
{
    // Work under way ends while the window and panel that may show its results still exist.
    if (engine)
        engine->waitUntilProcessingIsActive();
    if (window) {
        // The controller outlives the window, so its pointers are cleared before the window goes
        // and would otherwise dangle.
        CPresetController::instance().setMainWindow(nullptr);
        CPresetController::instance().setParentWidget(nullptr);
    }
    window.reset();
    panel.reset();
    photo.reset();
    if (engine) {
        CPresetController::instance().setProcessEngine(nullptr);
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(nullptr);
        // The window registered the engine's state for undo; the engine goes
        // before the next session's window comes.
        undo.removeSerializableInterface(engine.get());
        engine.reset();
    }
    if (m_engineStarted)
        CeUtils::releaseQovEngine();
    m_engineStarted = false;
}

QPixmap CProgramSession::openInEngine(const QString& path)
{
    engine->waitUntilProcessingIsActive();
    engine->resetBeforeOpen();
    QSignalSpy rendered(engine.get(), &CProcessEngine::loResImagesRendered);
    QString error;
    if (!engine->openFile(path, false, Qov::Dictionary(), &error)) {
        qWarning("%s does not open: %s", qPrintable(path), qPrintable(error));
        return QPixmap();
    }
    // wait() counts only signals emitted after it is called. A render that already came during
    // openFile is therefore looked for in the spy first; without that check the wait could run its
    // full two minutes and fail.
    if (rendered.isEmpty() && !rendered.wait(kWaitMs))
        return QPixmap();
    // The first signal's first argument is the before picture; the after picture is the third.
    return rendered.at(0).at(0).value<QPixmap>();
}

bool CProgramSession::settle()
{
    return settle(engine.get(), window.get());
}

bool CProgramSession::settle(CProcessEngine* documentEngine, const CMainWindow* shown)
{
    if (!documentEngine)
        return true;
    const QDeadlineTimer deadline(kWaitMs);
    // Without a window there is no region to wait for, so this holds at once and only the engine
    // counts.
    const auto regionAsked = [shown] { return !shown || !shown->isHiResRegionScheduled(); };
    while (!deadline.hasExpired()) {
        // Hands on what waits for changes to settle, and delivers every
        // result; what the results start (a render the panel asks for as the
        // photo's start arrives) is seen on the next round.
        documentEngine->waitUntilProcessingIsActive();
        QCoreApplication::processEvents();
        if (!regionAsked()) {
            // Runs the event loop until the window has asked for its region, within what is left
            // of the deadline. The request can start a new render, so the round begins again
            // instead of returning.
            if (!QTest::qWaitFor(regionAsked, int(deadline.remainingTime())))
                return false;
            continue;
        }
        // Asked last, because the results delivered above may have started more work; if so,
        // another round follows.
        if (!documentEngine->isProcessingActive())
            return true;
    }
    return false;
}

Qov::Value CProgramSession::engineValue(const char* key) const
{
    // Needs startDocumentEngine to have run, as `engine` is null before it.
    return engine->getCurrentParameters().GetValueForKey(key);
}

QString CProgramSession::photoPath(const char* name)
{
    return testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

QovImageProxyPtr CProgramSession::loadPhoto(const char* name)
{
    const QString path = photoPath(name);
    Qov::Image* image = CeUtils::loadQovImage(path, CeUtils::LoadFull, {});
    if (!image)
        return QovImageProxyPtr();
    return QovImageProxyPtr(new CQovImageProxy(image, path));
}

QString profileDescription(const std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return QString();
    auto* space = new Qov::ColorSpace(icc.data(), icc.size());
    const QString description = QString::fromStdString(space->GetDescription());
    // The object is reference counted, hence Release and not delete; the description has been
    // copied into a QString by then.
    space->Release();
    return description;
}

} // namespace QovTest
