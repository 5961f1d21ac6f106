// discoveryPanelsDemo --panel timeMachine|event|onboarding|learning|presetInfo|createPreset|userPreset
//                    [--photo FILE]
//
// Shows the editor window on the real engine (a photo open when given) with
// one discovery panel open: the time machine's decades list and history
// panel, an event over the window, the welcome pages, the learning panel
// beside the file browser, a film's description as its information mark
// opens it, the page that names a new preset, or a new user preset made of
// the current settings in the strip. It stays open until closed; it prints
// what it did.

#include "editorDemo.h"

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
#include <storageLocation/storageLocation.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineModel.h>
#include <undo/UndoController.h>
#include <utilsDll/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/widgets/customQovAppStyle.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>
#include <vqStandalone/application/mainWindowParts.h>

#include <QApplication>
#include <QAction>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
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
                      QStringLiteral("timeMachine, event, onboarding, learning, about, sideBySide, busy, foldTab, "
                                     "presetInfo, createPreset or userPreset"),
                      QStringLiteral("panel"), QStringLiteral("timeMachine")});
    parser.addOption({QStringLiteral("photo"), QStringLiteral("a photo to open"), QStringLiteral("file")});
    parser.process(app);
    const QString panel = parser.value(QStringLiteral("panel"));
    QTextStream out(stdout);

    QTemporaryDir userData;
    if (!QovTools::startEditorDemo(userData, "discoveryPanelsDemo"))
        return 2;
    QOV_ztnv7::CSettings().setValue(QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar), true);

    QovTools::CEditorDemo demo;
    CProcessEngine& engine = demo.engine;
    CMainWindowParts::SOptions parts;
    parts.window.showFileBrowser = panel == QLatin1String("learning");
    const std::unique_ptr<CMainWindow> owned(CMainWindowParts::compose(&engine, std::move(parts)));
    CMainWindow& window = *owned;
    window.resize(1900, 1040);
    window.move(10, 10);
    window.show();
    if (parser.isSet(QStringLiteral("photo")))
        window.openFile(parser.value(QStringLiteral("photo")), true);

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
        } else if (panel == QLatin1String("sideBySide")) {
            while (window.currentView() != CMainWindow::PageDoubled)
                window.findChild<QAction*>(QStringLiteral("actionChangeView"))->trigger();
            out << "Side by side with captions\n";
        } else if (panel == QLatin1String("busy")) {
            // The engine says it works: the indicator shows once the work lasts.
            emit engine.processingStarted();
            out << "Busy indicator over the preview\n";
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
    return app.exec();
}
