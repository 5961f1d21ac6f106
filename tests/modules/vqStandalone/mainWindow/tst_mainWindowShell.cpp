// The window as the shell runs it: the first show puts it where it was
// left and a close stores where it is; a new pixel density renders the
// previews and thumbnails again; the preferences command runs one dialog at
// a time and applies its choices (the preview's background grey, the crash
// watcher through the application); a written picture is one image-saved
// event at the application's usage statistics.

#include "testApplication.h"
#include <programWindow.h>

#include <qovBuildTree.h>

#include <modalAnswerer.h>
#include <stubHttpServer.h>
#include <usageEvents.h>

#include <mainWindow/fileBrowserSeams.h>
#include <mainWindow/mainWindowGeometry.h>
#include <onboardingDialog/onboardingDialog.h>
#include <onboardingDialog/onboardingRules.h>
#include <linkButtons/vq5ToolButton.h>
#include <onlineServices/hardwareInfo.h>
#include <onlineServices/statisticHandler.h>
#include <printing/printsender/printSender.h>
#include <processEngine/ProcessEngine.h>
#include <utilsDll/launchFlags.h>
#include <settingWidget/SettingsWidget.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>

namespace {

using QovTest::CProgramSession;
using QovTest::windowAction;

using CShellApplication = WindowTest::CTestApplication;

// Two screens side by side, the second of twice the pixel density.
constexpr char kScreens[] = R"({"windowFrameMargins": false, "screens": [
    {"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
    {"name": "dense", "x": 1920, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 2}]})";

CShellApplication& application()
{
    return CShellApplication::instance();
}

void store(const char* key, const QVariant& value)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(key), value);
}

QVariant stored(const char* key)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key));
}

// What the window asked of the browser page and of batch processing.
struct SBrowserLog
{
    QStringList entered;
    int left = 0;
    int refiltered = 0;
    QStringList selection;
    QList<QStringList> batches;
    bool batchRunning = false;
};

class CFakeBrowserPage final : public IFileBrowserPage
{
public:
    explicit CFakeBrowserPage(std::shared_ptr<SBrowserLog> log)
        : m_log(std::move(log))
    {
    }
    QWidget* takeWidget() override
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("fakeBrowserPage"));
        return page;
    }
    void enter(const QString& folder) override { m_log->entered << folder; }
    void leave() override { ++m_log->left; }
    QStringList selectedFiles() const override { return m_log->selection; }
    void refilter() override { ++m_log->refiltered; }

private:
    std::shared_ptr<SBrowserLog> m_log;
};

class CFakeBatch final : public IBatchProcessing
{
public:
    explicit CFakeBatch(std::shared_ptr<SBrowserLog> log)
        : m_log(std::move(log))
    {
    }
    bool isRunning() const override { return m_log->batchRunning; }
    void run(QWidget*, const QStringList& files) override { m_log->batches << files; }

private:
    std::shared_ptr<SBrowserLog> m_log;
};

// The application's usage statistics, sent to a service on the loopback
// interface that takes every event.
struct CLoopbackStatistics
{
    CLoopbackStatistics()
        : started(service.start())
        , statistics(&application())
    {
        service.setDefaultReply(CStubHttpServer::Reply::html(200, "1"));
        QOV_ztnv7::allowStatisticSending(true);
        statistics.setServiceUrl(service.url());
    }
    CStubHttpServer service;
    bool started;
    QOV_ztnv7::CStatisticHandler statistics;
};

// Drags the files onto the window's single view and drops them; the
// answer comes queued.
void drop(CMainWindow& window, const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    QMimeData mime;
    mime.setUrls(urls);
    QWidget* target = window.findChild<QWidget*>(QStringLiteral("graphicsViewSingle"));
    target = static_cast<QAbstractScrollArea*>(target)->viewport();
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent event(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

} // namespace

class CMainWindowShellTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstShowRestoresThePlacement_data();
    void firstShowRestoresThePlacement();
    void closeStoresWhatTheNextWindowRestores();
    void newPixelDensityRendersAgain();
    void preferencesApplyTheirChoices_data();
    void preferencesApplyTheirChoices();
    void preferencesRunOneDialogAtATime();
    void absentNeighboursLeaveTheirCommandsDisabled();
    void theBrowserPageTakesOverWhenPlugged();
    void batchProcessingTakesImagesWhenPlugged();
    void eachWrittenPictureIsOneImageSavedEvent();
    void printLinkWarnsAndReportsItsEnd();
    void welcomePagesShowAsOftenAsChosen_data();
    void welcomePagesShowAsOftenAsChosen();
    void aPhotoOpenedAtStartShowsBeforeTheWelcomePages();

private:
    std::unique_ptr<CMainWindow> makeWindow() const;
    CProgramSession m_session;
};

void CMainWindowShellTest::initTestCase()
{
    m_session.start();
    application().window = m_session.window.get();
    m_session.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_session.window.get()));
}

void CMainWindowShellTest::cleanupTestCase()
{
    application().window = nullptr;
    m_session.stop();
}

std::unique_ptr<CMainWindow> CMainWindowShellTest::makeWindow() const
{
    return std::make_unique<CMainWindow>(m_session.engine.get(), CMainWindowOptions());
}

void CMainWindowShellTest::firstShowRestoresThePlacement_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QRect>("rect");
    // The screen the window was left on, by name; "gone" for a number no screen has.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("expectedSize"); // empty: maximized
    const QSize own(1100, 800);
    const QString wide = QStringLiteral("wide");
    const QString dense = QStringLiteral("dense");
    QTest::newRow("a size of its own, centred") << false << QRect(5, 5, 1400, 900) << wide << QSize(1400, 900);
    QTest::newRow("on the other screen") << false << QRect(2000, 5, 1200, 780) << dense << QSize(1200, 780);
    QTest::newRow("a screen that is gone: the current one")
        << false << QRect(5, 5, 1000, 760) << QStringLiteral("gone") << QSize(1000, 760);
    QTest::newRow("too large for its screen: the size stays") << false << QRect(0, 0, 2400, 1300) << wide << own;
    QTest::newRow("nothing stored: the size stays") << false << QRect() << wide << own;
    QTest::newRow("maximized") << true << QRect(5, 5, 1400, 900) << wide << QSize();
    QTest::newRow("maximized on the other screen") << true << QRect() << dense << QSize();
}

void CMainWindowShellTest::firstShowRestoresThePlacement()
{
    QFETCH(bool, maximized);
    QFETCH(QRect, rect);
    QFETCH(QString, screen);
    QFETCH(QSize, expectedSize);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto named = std::find_if(screens.cbegin(), screens.cend(),
                                    [&screen](const QScreen* s) { return s->name() == screen; });
    store(MainWindowSettingsKeys::kMainWindowIsMaximized, maximized);
    store(MainWindowSettingsKeys::kMainWindowRect, rect);
    store(CommonSettingsKeys::kMainWindowScreenNumber, named == screens.cend() ? 7 : int(named - screens.cbegin()));
    const std::unique_ptr<CMainWindow> window = makeWindow();
    const QString expectedScreen = named == screens.cend() ? window->screen()->name() : screen;
    window->resize(1100, 800);
    QSignalSpy firstShow(window.get(), &CMainWindow::firstTimeShowed);
    QSignalSpy shown(window.get(), &CMainWindow::windowIsShown);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->screen()->name(), expectedScreen);
    const QRect available = window->screen()->availableGeometry();
    if (expectedSize.isEmpty()) {
        QVERIFY(window->isMaximized());
        QCOMPARE(window->geometry(), available);
    } else {
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->size(), expectedSize);
        if (expectedSize == rect.size())
            QCOMPARE(window->pos(), MainWindowGeometry::centredTopLeft(available, expectedSize));
    }
    // A later show places nothing again.
    window->hide();
    window->move(3, 4);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->pos(), QPoint(3, 4));
    QCOMPARE(firstShow.size(), 1);
    QCOMPARE(shown.size(), 2);
}

void CMainWindowShellTest::closeStoresWhatTheNextWindowRestores()
{
    store(MainWindowSettingsKeys::kMainWindowIsMaximized, true);
    store(MainWindowSettingsKeys::kMainWindowRect, QRect());
    store(CommonSettingsKeys::kMainWindowScreenNumber, 7);
    int number = -1;
    {
        const std::unique_ptr<CMainWindow> first = makeWindow();
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        first->setWindowState(Qt::WindowNoState);
        first->setGeometry(20, 30, 1220, 870);
        number = int(QGuiApplication::screens().indexOf(first->screen()));
        QVERIFY(first->close());
    }
    QCOMPARE(stored(MainWindowSettingsKeys::kMainWindowIsMaximized).toBool(), false);
    QCOMPARE(stored(MainWindowSettingsKeys::kMainWindowRect).toRect().size(), QSize(1220, 870));
    QCOMPARE(stored(CommonSettingsKeys::kMainWindowScreenNumber).toInt(), number);
    const std::unique_ptr<CMainWindow> next = makeWindow();
    next->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.get()));
    QVERIFY(!next->isMaximized());
    QCOMPARE(next->size(), QSize(1220, 870));
}

void CMainWindowShellTest::newPixelDensityRendersAgain()
{
    CMainWindow& window = *m_session.window;
    // The strip's renders carry the version of its thumbnails.
    QSignalSpy thumbnails(m_session.engine.get(), &CProcessEngine::thumbnailCreated);
    const auto newestVersion = [&thumbnails] {
        quint64 newest = 0;
        for (const QList<QVariant>& arguments : thumbnails)
            newest = std::max(newest, arguments.at(2).value<quint64>());
        return newest;
    };
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    QTRY_VERIFY_WITH_TIMEOUT(!thumbnails.isEmpty(), CProgramSession::kWaitMs);
    const double ratio = window.devicePixelRatioF();
    QSignalSpy rendered(m_session.engine.get(), &CProcessEngine::loResImagesRendered);
    // The density the previews have: nothing is rendered.
    QVERIFY(!window.applyDevicePixelRatio(ratio));
    m_session.settle();
    QVERIFY(rendered.isEmpty());
    const quint64 version = newestVersion();

    // A screen of twice the density: both previews and the strip again.
    QVERIFY(window.applyDevicePixelRatio(ratio * 2));
    m_session.settle();
    const auto hasBoth = [&rendered] {
        bool before = false;
        bool after = false;
        for (const QList<QVariant>& arguments : rendered) {
            before = before || !arguments.at(0).value<QPixmap>().isNull();
            after = after || !arguments.at(2).value<QPixmap>().isNull();
        }
        return before && after;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasBoth(), CProgramSession::kWaitMs);
    // The strip's thumbnails are rendered again, as a new version.
    QTRY_VERIFY_WITH_TIMEOUT(newestVersion() > version, CProgramSession::kWaitMs);
    QVERIFY(window.applyDevicePixelRatio(ratio));
    m_session.settle();
}

void CMainWindowShellTest::preferencesApplyTheirChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("grey");
    QTest::addColumn<std::optional<bool>>("crashWatcher");
    QTest::newRow("saved") << QStringLiteral("pushButtonSave") << 90 << std::optional<bool>(true);
    QTest::newRow("cancelled") << QStringLiteral("pushButtonCancel") << 40 << std::optional<bool>();
}

void CMainWindowShellTest::preferencesApplyTheirChoices()
{
    QFETCH(QString, button);
    QFETCH(int, grey);
    QFETCH(std::optional<bool>, crashWatcher);
    CMainWindow& window = *m_session.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    store(CommonSettingsKeys::kSceneBackgroundColor, 40);
    window.loadPreviewBackgroundColor();
    QCOMPARE(window.previewBackgroundLevel(), 40);
    application().crashWatcher.reset();

    QovTest::CModalAnswerer answerer;
    answerer.handle([&button](QDialog* dialog) {
        // The background row's own slider, where the user's drag lands.
        dialog->findChild<QSlider*>(QStringLiteral("colorSlider_Slider"))->setValue(90);
        QCheckBox* crashReports = dialog->findChild<QCheckBox*>(QStringLiteral("sendCrashLogCheckbox"));
        crashReports->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    // The command's shortcut opens the dialog.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(window.previewBackgroundLevel(), grey);
    QCOMPARE(stored(CommonSettingsKeys::kSceneBackgroundColor).toInt(), grey);
    QCOMPARE(application().crashWatcher, crashWatcher);
}

void CMainWindowShellTest::preferencesRunOneDialogAtATime()
{
    CMainWindow& window = *m_session.window;
    QAction* command = windowAction(window, "actionView_Settings");
    QovTest::CModalAnswerer answerer;
    // A second request from inside the open dialog opens nothing (a second
    // dialog would find no answer and be reported).
    answerer.handle([command](QDialog* dialog) {
        command->trigger();
        dialog->reject();
    });
    command->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts().size(), 1);
    // Closed, it opens again.
    answerer.reject();
    command->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
}

void CMainWindowShellTest::absentNeighboursLeaveTheirCommandsDisabled()
{
    // No file browser or batch processing yet: nothing pretends to work.
    // The on-canvas tools wait for a picture.
    const std::unique_ptr<CMainWindow> window = makeWindow();
    for (const char* name :
         {"actionOpen_folder", "actionReturnToFileBrowser", "actionBatchProcessing", "actionCrop", "actionHorizon"})
        QVERIFY2(!windowAction(*window, name)->isEnabled(), name);
    // Their tool bar buttons look disabled: dimmer than when enabled.
    for (const char* name : {"actionCrop", "actionHorizon"}) {
        const auto buttons = window->findChildren<CVQ5ToolButton*>();
        const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const CVQ5ToolButton* button) {
            return button->defaultAction() == windowAction(*window, name);
        });
        QVERIFY2(found != buttons.end(), name);
        QVERIFY2(!(*found)->isEnabled(), name);
        const QIcon icon = (*found)->icon();
        const auto brightest = [](const QImage& image) {
            int largest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 128)
                        largest = std::max(largest, qGray(image.pixel(x, y)));
            return largest;
        };
        const int enabled = brightest(icon.pixmap(QSize(44, 44), QIcon::Normal).toImage());
        const int disabled = brightest(icon.pixmap(QSize(44, 44), QIcon::Disabled).toImage());
        QVERIFY2(disabled + 60 < enabled,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(QLatin1String(name)).arg(disabled).arg(enabled)));
    }
    for (const char* name : {"vignettingSettingsPanel_2", "vignettingBlurSettingsPanel_2"})
        QVERIFY2(!window->settingsWidget()->findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);
    window->startTool(ICorrectionToolHost::ETool::CreativeVignetting);
    QCOMPARE(window->currentTool(), ICorrectionToolHost::ETool::None);
    QVERIFY(!window->isCorrectionToolActive());
    window->switchToFilesBrowser(true, QDir::homePath());
    QVERIFY(!window->isFileBrowserShown());
}

void CMainWindowShellTest::theBrowserPageTakesOverWhenPlugged()
{
    const std::unique_ptr<CMainWindow> window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto log = std::make_shared<SBrowserLog>();
    window->setFileBrowserPage(std::make_unique<CFakeBrowserPage>(log));
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("fakeBrowserPage")));
    QVERIFY(windowAction(*window, "actionOpen_folder")->isEnabled());
    QAction* back = windowAction(*window, "actionReturnToFileBrowser");
    QVERIFY(back->isEnabled());
    QVERIFY(!windowAction(*window, "actionBatchProcessing")->isEnabled());

    // Open folder asks with the image-folder picker, under the command's name.
    {
        QString title;
        QString okText;
        QStringList filters;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            okText = dialog->labelText(QFileDialog::Accept);
            filters = dialog->nameFilters();
            dialog->reject();
        });
        windowAction(*window, "actionOpen_folder")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(title, QStringLiteral("Open folder"));
        QCOMPARE(okText, QStringLiteral("Select Folder"));
        QCOMPARE(filters.size(), 1);
        QVERIFY2(filters.first().startsWith(QStringLiteral("Image Files (")) && filters.first().contains(QStringLiteral("*.jpg")),
                 qPrintable(filters.first()));
        QVERIFY(log->entered.isEmpty());
    }

    // Into the browser with a folder, and back to the editing page.
    const QString folder = QDir::homePath();
    window->switchToFilesBrowser(true, folder);
    QVERIFY(window->isFileBrowserShown());
    QCOMPARE(log->entered, QStringList{folder});
    // The editor's panel keys do nothing to the hidden editor meanwhile.
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splitterSettings"));
    const QList<int> sizes = splitter->sizes();
    const bool navigator = window->isNavigatorVisible();
    const bool histogram = window->isHistogramVisible();
    QOV_ztnv7::CSettings settings;
    const QVariant storedNavigator = settings.value(QLatin1String(MainWindowSettingsKeys::kNavigatorVisible));
    const QVariant storedHistogram = settings.value(QLatin1String(MainWindowSettingsKeys::kHistogramVisible));
    window->toggleNavigator();
    window->toggleHistogram();
    QTest::qWait(400);
    QCOMPARE(splitter->sizes(), sizes);
    QCOMPARE(window->isNavigatorVisible(), navigator);
    QCOMPARE(window->isHistogramVisible(), histogram);
    QCOMPARE(settings.value(QLatin1String(MainWindowSettingsKeys::kNavigatorVisible)), storedNavigator);
    QCOMPARE(settings.value(QLatin1String(MainWindowSettingsKeys::kHistogramVisible)), storedHistogram);
    window->switchToFilesBrowser(false, QString());
    QVERIFY(!window->isFileBrowserShown());
    QCOMPARE(log->left, 1);
    // The command returns to the last folder; an unreadable one too.
    back->trigger();
    // (A command given while the engine renders runs once it is over.)
    QTRY_VERIFY_WITH_TIMEOUT(window->isFileBrowserShown(), CProgramSession::kWaitMs);
    window->switchToFilesBrowser(true, QStringLiteral("/no/such/folder"));
    QCOMPARE(log->entered, (QStringList{folder, QString(), QString()}));
    window->switchToFilesBrowser(false, QString());

    // A dropped folder is shown in the browser.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/dropped")));
    drop(*window, {folder + QStringLiteral("/dropped")});
    QVERIFY(window->isFileBrowserShown());
    QCOMPARE(log->entered.last(), folder + QStringLiteral("/dropped"));

    // Whatever the preferences' answer, the browser sorts and filters again.
    QovTest::CModalAnswerer answerer;
    answerer.reject();
    window->onSettings();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(log->refiltered, 1);
}

void CMainWindowShellTest::batchProcessingTakesImagesWhenPlugged()
{
    const std::unique_ptr<CMainWindow> window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto log = std::make_shared<SBrowserLog>();
    window->setBatchProcessing(std::make_unique<CFakeBatch>(log));
    QVERIFY(windowAction(*window, "actionBatchProcessing")->isEnabled());
    const QStringList images = {CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"),
                                CProgramSession::photoPath("olympus_c7070wz_rgb8.tif")};
    // The windows share the engine: one still rendering for the last test takes no drop.
    QVERIFY(CProgramSession::settle(m_session.engine.get(), window.get()));
    drop(*window, images);
    QCOMPARE(log->batches, QList<QStringList>{images});
    // What the batch cannot take goes with the images, for it to name with its reason.
    const QString undecodable = QDir::homePath() + QStringLiteral("/caf\uFFFD.jpg");
    drop(*window, images + QStringList{undecodable});
    QCOMPARE(log->batches.size(), 2);
    QCOMPARE(log->batches.takeLast(), images + QStringList{undecodable});
    // While a batch runs no other starts.
    log->batchRunning = true;
    drop(*window, images);
    windowAction(*window, "actionBatchProcessing")->trigger();
    QCOMPARE(log->batches.size(), 1);
    // The command without a browser page: the dialog chooses its files.
    log->batchRunning = false;
    windowAction(*window, "actionBatchProcessing")->trigger();
    QCOMPARE(log->batches, (QList<QStringList>{images, QStringList()}));
}

// Each picture written is one image-saved event with the photo's facts and
// the format written; a save refused before anything is written is none.
void CMainWindowShellTest::eachWrittenPictureIsOneImageSavedEvent()
{
    CLoopbackStatistics usage;
    QVERIFY(usage.started);
    CStubHttpServer& service = usage.service;
    application().statistics = &usage.statistics;
    const auto detach = qScopeGuard([] { application().statistics = nullptr; });

    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    const CProcessEngine& engine = *m_session.engine;
    const QSize size = engine.getOriginalImageSize();
    const QString maker = engine.metadataValueAsText(Qov::Metadata::kTagMake);
    QVERIFY(!maker.isEmpty());
    QTemporaryDir dir;
    const QStringList targets{dir.filePath(QStringLiteral("one.jpg")), dir.filePath(QStringLiteral("two.tif"))};
    for (const QString& target : targets)
        QVERIFY(window.saveTo(target, true));
    QovTest::CModalAnswerer answerer;
    answerer.accept(); // the warning that PNG is not written
    QVERIFY(!window.saveTo(dir.filePath(QStringLiteral("three.png")), true));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QTRY_COMPARE(service.requests().size(), 2);
    QTest::qWait(200);
    QCOMPARE(service.requests().size(), 2);

    const QList<QovTest::SUsageEvent> events = QovTest::decodeUsageEvents(service);
    const QStringList written{QStringLiteral("JPG"), QStringLiteral("TIFF")};
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject& properties = events[i].properties;
        QCOMPARE(events[i].name, QStringLiteral("Image saved"));
        QCOMPARE(properties.value("Output format").toString(), written[i]);
        QCOMPARE(properties.value("Input format").toString(), QStringLiteral("JPG"));
        QCOMPARE(properties.value("Input megapixels").toString(),
                 QString::number(qint64(size.width()) * size.height() / 1000000.0, 'f', 1));
        QCOMPARE(properties.value("Body maker").toString(), maker);
    }
}

void CMainWindowShellTest::printLinkWarnsAndReportsItsEnd()
{
    // The window the program composes with its print link: a crash request
    // without a print manager is a warning, and an abnormal end of the print
    // manager reaches the usage statistics as the print module's.
    CLoopbackStatistics usage;
    QVERIFY(usage.started);
    CStubHttpServer& service = usage.service;
    QOV_ztnv7::CStatisticHandler& statistics = usage.statistics;
    QOV_ztnv7::ComputerData hardware;
    hardware.platform = QStringLiteral("Linux");
    statistics.receiveHardwareData(&hardware);
    CPrintSender::Options printing;
    printing.hasPrinter = [] { return false; };
    CPrintSender sender(printing);
    CMainWindowParts::SServices services;
    services.printSender = &sender;
    services.statistics = &statistics;
    CMainWindowParts::SOptions parts;
    parts.saveInBackground = false;
    const std::unique_ptr<CMainWindow> window(
        CMainWindowParts::compose(m_session.engine.get(), std::move(parts), services));
    QVERIFY(window);

    QovTest::CModalAnswerer answerer;
    QString title;
    QString text;
    answerer.handleAs<QMessageBox>(std::function<void(QMessageBox*)>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    }));
    sender.crashPrintManager();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(title, QStringLiteral("Warning"));
    QCOMPARE(text, QStringLiteral("Cannot crash Print Manager because it is not started!"));

    emit sender.printManagerEndedAbnormally(QStringLiteral("Crashed"));
    QTRY_COMPARE(service.requests().size(), 1);
    const QovTest::SUsageEvent event = QovTest::decodeUsageEvent(service.requests().constFirst());
    QCOMPARE(event.name, QStringLiteral("Abnormal termination"));
    QCOMPARE(event.properties.value("Process").toString(), QStringLiteral("Print Module"));
    QCOMPARE(event.properties.value("Reason").toString(), QStringLiteral("Crashed"));
}

void CMainWindowShellTest::welcomePagesShowAsOftenAsChosen_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("lastShownDaysAgo"); // -1: never recorded
    QTest::addColumn<bool>("shownByThisVersion");
    QTest::addColumn<int>("shownOverTwoStarts");
    using F = Onboarding::ShowFrequency;
    QTest::newRow("every time") << int(F::Everytime) << 0 << true << 2;
    QTest::newRow("weekly, last shown eight days ago") << int(F::Everyweek) << 8 << true << 1;
    QTest::newRow("weekly, shown yesterday") << int(F::Everyweek) << 1 << true << 0;
    QTest::newRow("first start of this version") << int(F::FirstStart) << -1 << false << 1;
    QTest::newRow("this version showed them") << int(F::FirstStart) << 30 << true << 0;
    QTest::newRow("never") << int(F::Never) << -1 << false << 0;
}

void CMainWindowShellTest::welcomePagesShowAsOftenAsChosen()
{
    // Each launch path calls showOnboardingIfNeeded right after showing the window; the pages
    // open as a modal dialog over it as often as the user chose.
    QFETCH(int, frequency);
    QFETCH(int, lastShownDaysAgo);
    QFETCH(bool, shownByThisVersion);
    QFETCH(int, shownOverTwoStarts);
    // Every other test runs with the pages switched off.
    const auto restore =
        qScopeGuard([] { store(OnboardingSettingsKeys::kShowFrequency, int(Onboarding::ShowFrequency::Never)); });
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), frequency);
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kWasShownForThisVersion), shownByThisVersion);
    if (lastShownDaysAgo < 0)
        settings.remove(QLatin1String(OnboardingSettingsKeys::kLastShownDate));
    else
        settings.setValue(QLatin1String(OnboardingSettingsKeys::kLastShownDate),
                          QDate::currentDate().addDays(-lastShownDaysAgo));
    // A refused port: the reachability probe answers at once, with the program's own page.
    settings.setValue(QLatin1String(Onboarding::kProbeHostKey), QStringLiteral("127.0.0.1:9"));

    const std::unique_ptr<CMainWindow> window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QovTest::CModalAnswerer answerer;
    QList<QPointer<QWidget>> parents;
    for (int shown = 0; shown < shownOverTwoStarts; ++shown)
        answerer.handleAs<COnboardingDialog>([&parents](COnboardingDialog* dialog) {
            parents << dialog->parentWidget();
            dialog->reject();
        });
    for (int start = 1; start <= 2; ++start) {
        window->showOnboardingIfNeeded();
        // The page is chosen without blocking: the dialog opens on the probe's answer.
        const int expected = std::min(start, shownOverTwoStarts);
        QTRY_COMPARE(answerer.texts().size(), expected);
        QTest::qWait(300); // a dialog that should not open has had its chance
        QCOMPARE(answerer.texts().size(), expected);
    }
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    for (const QPointer<QWidget>& parent : std::as_const(parents))
        QCOMPARE(parent.data(), window.get());
    if (shownOverTwoStarts > 0) {
        QVERIFY(Onboarding::wasShownByThisVersion());
        QCOMPARE(Onboarding::lastShownDate(), QDate::currentDate());
    }
}

// At a start with a photo, the photo's first preview shows before the welcome
// pages open over the window, and goes on showing behind them.
void CMainWindowShellTest::aPhotoOpenedAtStartShowsBeforeTheWelcomePages()
{
    const auto restore =
        qScopeGuard([] { store(OnboardingSettingsKeys::kShowFrequency, int(Onboarding::ShowFrequency::Never)); });
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), int(Onboarding::ShowFrequency::Everytime));
    settings.setValue(QLatin1String(Onboarding::kProbeHostKey), QStringLiteral("127.0.0.1:9"));
    // Whatever happens, no dialog outlives the test.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<COnboardingDialog*>(widget))
                dialog->reject();
    });
    closer.start(40000);

    CMainWindow& window = *m_session.window;
    QSignalSpy firstPreview(&window, &CMainWindow::firstPreviewShown);
    QVERIFY(window.openFile(CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg"), true));
    window.showOnboardingIfNeeded();
    QPointer<COnboardingDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog = qobject_cast<COnboardingDialog*>(QApplication::activeModalWidget()), 20000);
    QCOMPARE(firstPreview.size(), 1);
    // The web view's library, loaded only now, made the page's view.
    QVERIFY(dialog->view()->inherits("QWebEngineView"));
    // Modal without an event loop of its own: the window goes on working behind it.
    QSignalSpy shown(&window, &CMainWindow::afterPictureShown);
    window.onRotateRight();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
    QVERIFY(dialog && dialog->isVisible());
    dialog->reject();
}

int main(int argc, char* argv[])
{
    const QString home = QovTest::isolateEnvironment();
    const QString screens = home + QStringLiteral("/screens.json");
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) || file.write(kScreens) < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + screens));
    CShellApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The welcome pages load their web view's library from beside the program, as it runs from the build.
    QCoreApplication::addLibraryPath(QovBuildTree::qPath(QOV_ENGINE_BIN));
    CMainWindowShellTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainWindowShell.moc"
