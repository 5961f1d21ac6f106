#pragma once

// The program as a test or a demo runs it: the user's folders kept private,
// the correction engine, the preset catalogue, the document engine tied to
// the preset and undo controllers as the program ties it, and, when asked,
// the editor window built by the program's own composition
// (CMainWindowParts) in a chosen launch mode, or the settings panel alone
// beside the document engine. Each stage can be started alone: render tests
// start only the engine, the panel and strip tests stop before the window.
//
// Waits are on what they stand for (the engine without work, the window
// without a region still to ask for), never on a quiet time.
//
// The window and the panel are held through a deleter their own code made
// (programWindow.cpp), so a test that starts neither links none of their
// code; window tests include programWindow.h.

#include <qovTestSupport.h>

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/qovimageproxy.h>
#include <interfaces/IApplication.h>
#include <mainWindow/fileBrowserSeams.h>

#include <Qov/Dictionary.h>

#include <QFile>
#include <QImage>
#include <QModelIndex>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

class CMainWindow;
struct CMainWindowOptions;
class CProcessEngine;
class CSettingsWidget;
struct OpenFileExInfo;

namespace QovTest {

struct SDialogAnswers;

class CProgramSession
{
public:
    static constexpr int kWaitMs = 120000;
    static constexpr const char* kSmallPhoto = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331, orientation 1

    CProgramSession();
    ~CProgramSession();
    CProgramSession(const CProgramSession&) = delete;
    CProgramSession& operator=(const CProgramSession&) = delete;

    // ---- How the window is launched; set before start() or showWindow() ----
    LaunchMode launchMode = LaunchMode::Standalone;
    // The browsing page; the real file browser when null.
    std::unique_ptr<IFileBrowserPage> fileBrowserPage;
    // Saves go to the background saver program (this one when not empty).
    // Off by default: saves are checked as the window writes them, and the
    // saver program has its own road tests.
    bool saveInBackground = false;
    QString saverProgram;
    // The application's crash-menu switch.
    bool crashMenu = false;
    // The window's file dialogs answer from `dialogs`; Qt's own when false.
    bool scriptedDialogs = true;

    // ---- The stages ----
    // The user's data folder (the private HOME's data/ when empty) and a
    // window that keeps the size it is given (test screens are small).
    static void startHome(const QString& dataFolder = QString());
    // The engine data the build generates (build/bin).
    static QString buildEngineData();
    // The correction engine with the data of `dataFolder`.
    static bool startEngine(const QString& dataFolder = buildEngineData());
    // The correction engine through the program's own start sequence with no
    // data but empty feature toggles, written into `folder`.
    static bool startBareEngine(const QString& folder);
    // The preset catalogue the presets and the strip read.
    static void startCatalogue();
    // The program's fonts and style, for a window people look at.
    static void startLook();
    // The document engine, tied to the preset and undo controllers.
    void startDocumentEngine();
    // Whole program without the window: home, engine, catalogue, document
    // engine. False when a stage failed.
    bool startProgram(const QString& dataFolder = QString(), const QString& engineData = buildEngineData());

    // From initTestCase of a window test: the whole program, the window shown.
    void start();
    void start(const CMainWindowOptions& options);
    // From initTestCase of a render test: the bare engine in `dir`, the small
    // photo loaded into `photo`.
    void startRenderEngine();
    // Ends what was started (cleanupTestCase).
    void stop();

    // ---- The window (programWindow.cpp) ----
    // A new composed window over the same document engine (the previous one
    // goes first), shown at a size a test screen holds.
    bool showWindow();
    bool showWindow(const CMainWindowOptions& options);
    // Opens the photo in the window and waits for its first preview and the
    // renders after it.
    bool open(const QString& path);
    // The same with what the window's open is given, as the navigator and
    // the hosts open.
    bool open(const QString& path, const OpenFileExInfo& info);
    // Runs `change`, waits for the after picture it causes and the renders
    // after it; the last after picture (null when none came). In programWindow.h.
    template <typename Change>
    QImage afterOf(Change change);
    // The first tile of the strip whose preset is black and white, or none;
    // the user's click on a tile, once the strip has taken it (it waits out
    // a double click's time first): false when it never did.
    QModelIndex firstBlackAndWhiteTile() const;
    bool clickTile(const QModelIndex& index);

    // ---- The settings panel alone beside the document engine (programWindow.cpp) ----
    // Opens `photo` (a name in tests/data/photos) in the document engine and
    // builds the panel beside it, both registered with the undo controller
    // as the window registers them.
    bool showPanel(const char* photo);
    // From initTestCase of a panel test: the program without the window, the
    // panel beside the document engine with `photo` open.
    void startPanel(const char* photo);
    // Back to the base preset, every palette switched on, an empty history
    // with its baseline taken, the engine idle.
    void resetPanel();
    // Waits for the next preview and the renders after it; its after image.
    QImage nextPreview();

    // ---- The program's own application (programApplication.cpp) ----
    // The test's CApplication started as the program starts: the user's
    // folders shared with the programs the test starts (the program the host
    // simulator runs reads the same presets, sessions and settings), the
    // engine with the build's data, the product's start-up hooks. From
    // initTestCase; the application then composes its window itself.
    static void startApplication();
    // The window the application composed, or null.
    static CMainWindow* applicationWindow();
    // Waits until the window shows a picture and the renders after it are done.
    static bool waitForPicture(CMainWindow* shown);

    // ---- The document engine ----
    // Opens the photo afresh in the document engine and waits for its first
    // render; its before picture (null when it failed).
    QPixmap openInEngine(const QString& path);
    // Waits until the document engine has no work pending, settling or
    // running and, with a window, the window has no sharp region still to ask
    // for; every result delivered. False when that did not come in kWaitMs.
    bool settle();
    // The same for a window of the program's own application.
    static bool settle(CProcessEngine* engine, const CMainWindow* window);
    // The current value of an engine key.
    Qov::Value engineValue(const char* key) const;

    static QString photoPath(const char* name);
    static QovImageProxyPtr loadPhoto(const char* name);

    // ---- What a started session holds ----
    std::unique_ptr<CProcessEngine> engine;
    std::shared_ptr<CMainWindow> window;
    std::shared_ptr<CSettingsWidget> panel;
    // What the window's file dialogs answer, and what they were asked.
    std::shared_ptr<SDialogAnswers> dialogs;
    // The session's own folder: the bare engine's toggles and what a test writes.
    QTemporaryDir dir;
    QovImageProxyPtr photo;
    // The last after image the document engine rendered.
    QImage lastAfter;

private:
    bool m_engineStarted = false;
};

// The description an ICC profile gives of itself; empty for no profile.
QString profileDescription(const std::vector<uint8_t>& icc);

} // namespace QovTest
