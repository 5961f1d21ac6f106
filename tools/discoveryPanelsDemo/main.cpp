// discoveryPanelsDemo --panel timeMachine|event|onboarding|learning|presetInfo|createPreset|userPreset
//                               |about|sideBySide|stacked|compare|crop|busy|foldTab
//                    [--photo FILE] [--screenshot FILE [--shot-delay MS]]
//
// Shows the editor window on the real engine (a photo open when given) with
// one discovery panel open: the time machine's decades list and history
// panel, an event over the window, the welcome pages, the learning panel
// beside the file browser, a film's description as its information mark
// opens it, the page that names a new preset, or a new user preset made of
// the current settings in the strip; or one of the window's joined parts:
// the about box, the side-by-side page with its captions (or with the views
// stacked), the compare button's strip of references, the crop tool's bar in
// a window 1400 pixels wide, the busy indicator
// while the photo renders (a photo whose renders last longer than the
// indicator's 300 ms delay, a large one), the fold tab unfolding. It stays
// open until closed, or writes the screen to the screenshot file and quits;
// it prints what it did.

#include "demoSession.h"

#include <programWindow.h>

#include <FilmStrip/FilmDelegate.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <correctionEngine/CEEngine.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <mainWindow/timeMachinePanels.h>
#include <processEngine/ProcessEngine.h>
#include <linkButtons/vq5ToolButton.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <storageLocation/storageLocation.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineModel.h>
#include <undo/UndoController.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/progressPainter.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>
#include <vqStandalone/application/mainWindowParts.h>

#include <QApplication>
#include <QGuiApplication>
#include <QAction>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("panel"),
                      QStringLiteral("timeMachine, event, onboarding, learning, about, sideBySide, stacked, "
                                     "compare, crop, busy, foldTab, presetInfo, createPreset or userPreset"),
                      QStringLiteral("panel"), QStringLiteral("timeMachine")});
    parser.addOption({QStringLiteral("photo"), QStringLiteral("a photo to open"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("writes the screen to the file, then quits"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("shot-delay"), QStringLiteral("milliseconds from the panel to the screenshot"),
                      QStringLiteral("ms"), QStringLiteral("1500")});
    parser.process(app);
    const QString panel = parser.value(QStringLiteral("panel"));
    QTextStream out(stdout);

    QTemporaryDir userData;
    QovTest::CProgramSession session;
    if (!QovTools::startDemoSession(session, userData, "discoveryPanelsDemo"))
        return 2;
    QOV_ztnv7::CSettings().setValue(QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar), true);

    CMainWindowOptions options;
    options.showFileBrowser = panel == QLatin1String("learning");
    if (!session.showWindow(options))
        return 2;
    CMainWindow& window = *session.window;
    window.resize(1900, 1040);
    window.move(10, 10);
    // The busy indicator shows while the photo renders: it opens with the panel.
    const bool busy = panel == QLatin1String("busy");
    if (parser.isSet(QStringLiteral("photo")) && !busy)
        window.openFile(parser.value(QStringLiteral("photo")), true);
    const auto screenshot = [&] {
        const QString file = parser.value(QStringLiteral("screenshot"));
        const bool written = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        out << (written ? "Screenshot written to " : "Screenshot NOT written to ") << file << "\n";
        out.flush();
        QCoreApplication::exit(written ? 0 : 1);
    };
    const auto screenshotLater = [&] {
        if (parser.isSet(QStringLiteral("screenshot")) && !busy)
            QTimer::singleShot(parser.value(QStringLiteral("shot-delay")).toInt(), &window, screenshot);
    };

    QTimer::singleShot(1500, &window, [&] {
        FilmWidget* strip = window.filmWidget();
        if (panel == QLatin1String("timeMachine") || panel == QLatin1String("event")) {
            strip->universalFilter()->pressTimeMachineButton();
            DecadesListView* decades = strip->decadesListWidget()->decadesList();
            decades->selectDecade(QStringLiteral("1930's"));
            emit decades->decadeSelected(decades->currentIndex());
            out << "Time machine on at " << decades->getCurrentDecade() << "\n";
            if (panel == QLatin1String("event")) {
                const auto* events =
                    decades->currentIndex().data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
                window.timeMachinePanels()->showEvent(events->index(0, 0));
                out << "Event shown: " << events->index(0, 0).data(TimeMachineRoles::kEventTitle).toString() << "\n";
            }
        } else if (panel == QLatin1String("about")) {
            window.findChild<QAction*>(QStringLiteral("actionAbout"))->trigger();
            out << "About box shown\n";
        } else if (panel == QLatin1String("sideBySide") || panel == QLatin1String("stacked")) {
            while (window.currentView() != CMainWindow::PageDoubled)
                window.findChild<QAction*>(QStringLiteral("actionChangeView"))->trigger();
            if (panel == QLatin1String("stacked")) {
                window.findChild<CSideBySidePictureRotateWidget*>()->rotateButton()->click();
                out << "The two views stacked\n";
            } else {
                out << "Side by side with captions\n";
            }
        } else if (panel == QLatin1String("crop")) {
            window.resize(1400, 900);
            window.findChild<QAction*>(QStringLiteral("actionCrop"))->trigger();
            out << "The crop tool's bar at 1400 pixels\n";
        } else if (panel == QLatin1String("compare")) {
            window.onShowSnapshot();
            out << "The compare button's references\n";
        } else if (busy) {
            // The photo's first renders: the indicator shows once they last
            // longer than its delay; the shot is taken as it shows.
            window.openFile(parser.value(QStringLiteral("photo")), true);
            auto* watch = new QTimer(&window);
            const auto waited = std::make_shared<QElapsedTimer>();
            waited->start();
            QObject::connect(watch, &QTimer::timeout, &window, [&, watch, waited] {
                const auto* indicator = window.findChild<QOV_ztnv7::ProgressPainter*>();
                if (indicator && indicator->isVisible()) {
                    watch->stop();
                    out << "Busy indicator shown after " << waited->elapsed() << " ms\n";
                    if (parser.isSet(QStringLiteral("screenshot")))
                        QTimer::singleShot(150, &window, screenshot);
                } else if (waited->elapsed() > 20000) {
                    watch->stop();
                    out << "The renders were quicker than the indicator's delay: it did not show\n";
                    out.flush();
                    QCoreApplication::exit(1);
                }
            });
            watch->start(5);
            out << "Busy indicator over the preview while the photo renders\n";
        } else if (panel == QLatin1String("foldTab")) {
            // The panel closed, the pointer over its handle: the tab unfolds.
            window.findChild<QAction*>(QStringLiteral("actionShowHideAllPanels"))->trigger();
            QTimer::singleShot(1500, &window, [&window, &out] {
                QWidget* handle = window.findChild<QSplitter*>(QStringLiteral("splitterSettings"))->handle(1);
                const QPoint centre = handle->rect().center();
                QMouseEvent move(QEvent::MouseMove, centre, handle->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(handle, &move);
                out << "Fold tab unfolding over the panel's handle\n";
                out.flush();
            });
        } else if (panel == QLatin1String("presetInfo")) {
            // The first described film, as a click on its information mark asks.
            FilmView* view = strip->filmView();
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex tile = view->model()->index(row, 0);
                if (tile.data(FilmRoles::kHeaderMarker).isValid() || !FilmDelegate::hasInformation(tile))
                    continue;
                view->emitPresetInfoChecked(tile);
                out << "Description of " << tile.data(FilmRoles::kId).toString() << "\n";
                break;
            }
        } else if (panel == QLatin1String("createPreset") || panel == QLatin1String("userPreset")) {
            window.findChild<QAction*>(QStringLiteral("actionCreatePreset"))->trigger();
            out << "Create page over the window\n";
            if (panel == QLatin1String("userPreset")) {
                PresetInfoWidget* info = window.presetInfoWidget();
                info->findChild<QLineEdit*>(QStringLiteral("lePresetName"))->setText(QStringLiteral("Warm afternoon"));
                info->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
                strip->ensureVisibleOfSelectedPreset();
                out << "New user preset " << strip->getSelectedPresetId() << " in the strip\n";
            }
        } else if (panel == QLatin1String("onboarding")) {
            out << "Welcome pages opening\n";
            out.flush();
            window.onQovHubOnboarding();
        } else {
            out << "File browser with the learning panel\n";
        }
        out.flush();
    });
    // The about box runs its own loop: the shot is timed from before it opens.
    QTimer::singleShot(1400, &window, screenshotLater);
    return app.exec();
}
