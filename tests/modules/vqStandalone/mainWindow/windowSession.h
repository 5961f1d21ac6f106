#pragma once

// The editor window on the real correction engine and document engine, built
// and joined by the program's own composition (CMainWindowParts), with file
// dialogs that answer from a list, and the
// waits a test needs: the first preview of an opened photo, the next settled
// after picture, the end of the thumbnails' rendering.

#include <qovTestSupport.h>

#include <mainWindow/MainWindow.h>
#include <mainWindow/mainWindowDialogs.h>
#include <vqStandalone/application/mainWindowParts.h>

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

namespace WindowTest {

// File dialogs that give queued answers (an empty answer is a cancel) and
// keep what they were asked.
class CScriptedDialogs final : public IMainWindowDialogs
{
public:
    struct SLog
    {
        QStringList openFolders;
        QStringList saveProposals;
        std::deque<QString> openAnswers;
        std::deque<QString> saveAnswers;
    };
    explicit CScriptedDialogs(std::shared_ptr<SLog> log)
        : m_log(std::move(log))
    {
    }
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        m_log->openFolders << folder;
        return next(m_log->openAnswers);
    }
    QString saveFileName(QWidget*, const QString&, const QString& proposedPath, const QString&) override
    {
        m_log->saveProposals << proposedPath;
        return next(m_log->saveAnswers);
    }

private:
    static QString next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::shared_ptr<SLog> m_log;
};

class CWindowSession
{
public:
    static constexpr int kWaitMs = 120000;
    // How long without a new after picture settle() waits at least.
    int settleQuietMs = 1500;
    // How the window is launched; set before start().
    LaunchMode launchMode = LaunchMode::Standalone;
    // The browsing page start() gives the window; the real file browser when null.
    std::unique_ptr<IFileBrowserPage> fileBrowserPage;
    // Saves go to the background saver program (this one when not empty).
    // Off by default: saves are checked as the window writes them, and the
    // saver program has its own road tests.
    bool saveInBackground = false;
    QString saverProgram;
    // The application's crash-menu switch.
    bool crashMenu = false;

    // From initTestCase: the engine with the build's data, the window shown.
    void start(const CMainWindowOptions& options = CMainWindowOptions())
    {
        QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
        QVERIFY(CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QStringLiteral(QOV_ENGINE_BIN))));
        CPresetUtils::installPresetLibraryLookup();
        // The test screen is small: the window keeps the size the test gives it.
        QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
        engine = std::make_unique<CProcessEngine>();
        engine->resetBeforeOpen();
        CPresetController::instance().setProcessEngine(engine.get());
        CUndoController::instance().setProcessEngine(engine.get());
        dialogs = std::make_shared<CScriptedDialogs::SLog>();
        showWindow(options);
    }

    // A new window over the same engine (the previous one, if any, goes first).
    void showWindow(const CMainWindowOptions& options = CMainWindowOptions())
    {
        window.reset();
        CMainWindowParts::SOptions parts;
        parts.window = options;
        parts.launchMode = launchMode;
        parts.saveInBackground = saveInBackground;
        parts.saverProgram = saverProgram;
        parts.crashMenu = crashMenu;
        parts.dialogs = std::make_unique<CScriptedDialogs>(dialogs);
        parts.fileBrowserPage = std::move(fileBrowserPage);
        window.reset(CMainWindowParts::compose(engine.get(), std::move(parts)));
        QVERIFY(window);
        window->resize(1600, 1000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void stop()
    {
        if (engine)
            engine->waitUntilProcessingIsActive();
        CPresetController::instance().setMainWindow(nullptr);
        CPresetController::instance().setParentWidget(nullptr);
        window.reset();
        CPresetController::instance().setProcessEngine(nullptr);
        CUndoController::instance().setProcessEngine(nullptr);
        // The window registered the engine's state for undo; the engine goes
        // before the next session's window comes.
        CUndoController::instance().removeSerializableInterface(engine.get());
        engine.reset();
        CeUtils::releaseQovEngine();
    }

    static QString photo(const char* name)
    {
        return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
    }

    // Opens the photo and waits for its first preview and the renders after it.
    bool open(const QString& path)
    {
        QSignalSpy shown(window.get(), &CMainWindow::firstPreviewShown);
        if (!window->openFile(path, true))
            return false;
        if (shown.isEmpty() && !shown.wait(kWaitMs))
            return false;
        settle();
        return true;
    }

    // Waits until no after picture has come for settleQuietMs and the engine
    // has no work left; a picture that the last of the work delivers starts
    // the wait again.
    void settle()
    {
        QSignalSpy shown(window.get(), &CMainWindow::afterPictureShown);
        qsizetype seen = -1;
        while (seen != shown.count()) {
            while (shown.wait(settleQuietMs)) {
            }
            seen = shown.count();
            engine->waitUntilProcessingIsActive();
            QCoreApplication::processEvents();
        }
    }

    // Runs `change`, then waits for the after picture it causes and the
    // renders after it; the last after picture (null when none came).
    template <typename Change>
    QImage afterOf(Change change)
    {
        QSignalSpy shown(window.get(), &CMainWindow::afterPictureShown);
        change();
        if (shown.isEmpty() && !shown.wait(kWaitMs))
            return QImage();
        settle();
        return window->afterPixmap().toImage();
    }

    // The first tile of the strip whose preset is black and white, or none.
    QModelIndex firstBlackAndWhiteTile() const
    {
        const QAbstractItemModel* model = window->filmWidget()->filmView()->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(FilmRoles::kHeaderMarker).isValid())
                continue;
            const QString id = index.data(FilmRoles::kId).toString();
            bool isColor = true;
            if (!id.isEmpty() && CPresetUtils::presetDictionary(id, &isColor).Count() > 0 && !isColor)
                return index;
        }
        return QModelIndex();
    }

    // The user clicks the tile.
    void clickTile(const QModelIndex& index)
    {
        FilmView* view = window->filmWidget()->filmView();
        view->scrollTo(index);
        QCoreApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    }

    std::unique_ptr<CProcessEngine> engine;
    std::unique_ptr<CMainWindow> window;
    std::shared_ptr<CScriptedDialogs::SLog> dialogs;
};

// The window's action of that object name (the form's names).
inline QAction* windowAction(const CMainWindow& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    if (!action)
        qWarning("No action %s", name);
    return action;
}

// Mean of (r + g + b) / 3 over the picture, and the largest channel spread
// of any pixel (0 for a grey picture).
struct SPictureFigures
{
    double meanLevel = 0;
    int largestChannelSpread = 0;
};

inline SPictureFigures pictureFigures(const QImage& picture)
{
    SPictureFigures figures;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return figures;
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            sum += (r + g + b) / 3.0;
            figures.largestChannelSpread = std::max(figures.largestChannelSpread,
                                                    std::max({r, g, b}) - std::min({r, g, b}));
        }
    }
    figures.meanLevel = sum / (double(rgb.width()) * rgb.height());
    return figures;
}

} // namespace WindowTest
