// The snapshot strip on a real photo through the document engine: three
// catalogue presets, the last made darker and more colourful, each kept as a snapshot; the
// compare button shows the selected snapshot while it is held.
//   snapshots_demo PHOTO                       an interactive window
//   snapshots_demo PHOTO --screenshot OUT.png  writes OUT.png (the strip with
//       its snapshots), OUT_menu.png (a snapshot's context menu open) and
//       OUT_compare.png (compare held), then exits

#include "engineStart.h"
#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotComparePreview.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <snapshot/snapshotCollaborators.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <correctionEngine/CEEngine.h>
#include <keys/correctionEngineKeys.h>
#include <linkButtons/vq5ToolButton.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Upper limit for one signal wait, one minute. A photo that does not render or a thumbnail that
// does not arrive then ends in a failure message instead of a hang.
constexpr int kWaitMs = 60000;

// Stands in for the film strip: the preset applied last is the selected one.
class CAppliedPreset : public ISnapshotPresetSelection
{
public:
    QString selectedPresetId() const override { return id; }
    void selectPreset(const QString& presetId) override { id = presetId; }
    void clearPresetSelection() override { id.clear(); }
    // Written directly by applyPreset and through the interface by its caller. It stays empty
    // until the first preset is applied and is empty again after clearPresetSelection.
    QString id;
};

// Stands in for the main window: a toolbar with the compare control over a plain preview, and the strip
// placed under the toolbar.
class CDemoWindow : public QWidget
{
public:
    // The engine is borrowed, not owned, and the connections below call into it, so it has to
    // outlive the window. The widgets are children of the window or of its toolbar and are deleted
    // with it.
    explicit CDemoWindow(CProcessEngine* engine)
        : m_engine(engine)
    {
        setWindowTitle(QStringLiteral("snapshots_demo"));
        // The # selectors match object names, so the toolbar rule takes effect only together with
        // the setObjectName call below.
        setStyleSheet(QStringLiteral("QWidget{background:#2b2b2b;color:#cccccc;}"
                                     "#toolbar{background:#1e1e1e;}"
                                     "#snapshotWidgetContainer{background:#161616;border:1px solid #444444;}"
                                     "#label{color:#999999;font-weight:bold;}"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* toolbar = new QWidget(this);
        toolbar->setObjectName(QStringLiteral("toolbar"));
        toolbar->setFixedHeight(48);
        auto* bar = new QHBoxLayout(toolbar);
        bar->setContentsMargins(8, 2, 8, 2);
        button = new SnapshotButton(toolbar);
        bar->addWidget(button);
        bar->addStretch();
        layout->addWidget(toolbar);
        preview = new SnapshotComparePreview(engine, this);
        layout->addWidget(preview, 1);

        // The strip is given the button's own take-snapshot action, so the button has to exist
        // first. It is not added to the layout: it floats over the preview at the place showAt
        // gives it.
        strip = new SnapshotWidget(nullptr, &presets, engine, button->takeSnapshotAction(), this);
        strip->hide();
        // Picking a snapshot asks the engine for that snapshot by id; the second signal argument
        // is dropped. With the engine as context object, the connection ends when the engine is
        // destroyed.
        connect(strip, &SnapshotWidget::snapshotSelected, engine,
                [engine](const QUuid& id, const QString&) { engine->createSnaphot(id); });
        connect(button, &SnapshotButton::snapshotClicked, this, [this, toolbar] {
            // Leaves 8 pixels free on either side: in a window 1280 wide the strip starts at x =
            // 8, directly under the 48-pixel toolbar, and is 1264 wide.
            strip->showAt(QPoint(8, toolbar->height()), width() - 16);
            strip->raise();
        });
        connect(button, &SnapshotButton::snapshotTriggered, strip, &SnapshotWidget::onCreateSnapshot);
        connect(button, &SnapshotButton::compareActionActivated, preview, &SnapshotComparePreview::startCompare);
        connect(button, &SnapshotButton::compareActionDeactivated, preview, &SnapshotComparePreview::stopCompare);
        // Ties the action to the window itself, so a shortcut set on it is matched while the
        // window is active.
        addAction(button->takeSnapshotAction());
    }

    // Clicks the real button instead of calling showAt, so the screenshot run opens the strip by
    // the same signal path as a user.
    void showStrip() { button->snapshotButton()->click(); }

    SnapshotButton* button = nullptr;
    SnapshotComparePreview* preview = nullptr;
    SnapshotWidget* strip = nullptr;
    // Shared state: the strip holds its address and applyPreset writes to it, which is how the
    // strip learns which preset is in force.
    CAppliedPreset presets;

private:
    CProcessEngine* m_engine;
};

// Replaces the engine's current settings by those of a catalogue preset. An id the catalogue does
// not know gives an empty dictionary and false, with engine and selection left as they were.
bool applyPreset(CProcessEngine& engine, CAppliedPreset& presets, const QString& presetId)
{
    const Qov::Dictionary preset = CPresetUtils::presetLibrary().dictionaryForPreset(presetId);
    if (preset.IsEmpty())
        return false;
    // Clearing comes first because the preset is added on top of what is there: a setting of the
    // previous look that the new preset does not mention would otherwise carry over.
    engine.clearAfterImageParams(false);
    engine.addCEDictionaryParameters(preset);
    engine.waitUntilProcessingIsActive();
    // Set last, so a snapshot taken after this call finds the id that belongs to the new settings.
    presets.id = presetId;
    return true;
}

// Takes a snapshot and waits for its thumbnail.
bool takeSnapshot(CProcessEngine& engine, SnapshotWidget& strip, const QString& name)
{
    // wait() counts only signals that arrive while it runs the event loop, so the thumbnail must
    // come after onTakeSnapshot has returned. With no thumbnail within kWaitMs the result is
    // false.
    QSignalSpy thumbnails(&engine, &CProcessEngine::imageForSnapshotCreated);
    strip.onTakeSnapshot(name);
    return thumbnails.wait(kWaitMs);
}

bool grabScreen(const QString& path)
{
    // Lets pending paint events run first, so the picture shows the current state. Window 0 means
    // the whole screen, which is why a menu, a window of its own, is in the picture too.
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

QString withSuffix(const QString& path, const QString& suffix)
{
    // Puts the suffix before the last extension only: "shots/a.b.png" with "_menu" becomes
    // "shots/a.b_menu.png".
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + suffix + QStringLiteral(".") + info.suffix());
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 1 when this step fails or when a preset, snapshot or screenshot fails later; 2
    // for wrong arguments, missing engine data, an engine that does not start or a photo that does
    // not open.
    if (!QOV_ztnv7::ProcessStart::prepare("snapshots_demo"))
        return 1;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The snapshot strip on a photo"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("photo"), QStringLiteral("The photo to open."));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Writes the screen to FILE, FILE_menu and FILE_compare, exits."),
                                        QStringLiteral("FILE"));
    parser.addOption(shotOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        // showHelp ends the process, so first() below is not reached with an empty list.
        parser.showHelp(2);
    }
    const QString photo = parser.positionalArguments().first();
    // Empty without the option; that is what later chooses between the interactive window and the
    // screenshots.
    const QString shot = parser.value(shotOption);

    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        QTextStream(stderr) << "snapshots_demo: no engine data (lsn.gpa, FilmLooks.lua) in " << tried << "\n";
        return 2;
    }
    // Gives the run a data folder of its own, set before the engine starts. The folder and its
    // contents are deleted when main returns.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 2;
    }
    CPresetUtils::installPresetLibraryLookup();
    auto* translator = new QTranslator(&app);
    // Without the translation resource the texts stay as they are in the source.
    if (translator->load(QStringLiteral(":/translations/snapshots_en.qm")))
        QCoreApplication::installTranslator(translator);

    int status = 0;
    {
        // The inner block makes the window and then the engine go out of scope before
        // releaseQovEngine below. The window is declared after the engine, so it is destroyed
        // first and its pointer stays good.
        CProcessEngine engine;
        engine.resetBeforeOpen();
        // Listens before openFile is called, so the first render is recorded together with its
        // pictures.
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QString error;
        if (!engine.openFile(photo, false, Qov::Dictionary(), &error) || !rendered.wait(kWaitMs)) {
            out << "Cannot open " << photo << ": " << error << "\n";
            return 2;
        }
        engine.waitUntilProcessingIsActive();

        CDemoWindow window(&engine);
        window.resize(1280, 860);
        // The first render happened before the window existed, so its recorded arguments are
        // handed over here. Argument 0 is the picture the strip also starts from, argument 2 the
        // after picture.
        window.preview->onImagesRendered(rendered.at(0).at(0).value<QPixmap>(), QSize(),
                                         rendered.at(0).at(2).value<QPixmap>(), QSize());
        CUndoController& undo = Singleton<CUndoController>::instance();
        undo.setProcessEngine(&engine);
        // Engine and strip are both registered before the "Open" step is created, so the first
        // history step can cover them both.
        undo.addSerializableInterface(&engine);
        undo.addSerializableInterface(window.strip);
        window.strip->resetWithInitialImage(rendered.at(0).at(0).value<QPixmap>());
        undo.createUndoCommand(QStringLiteral("Open"));
        window.show();

        // Three looks, each kept as a snapshot.
        bool ok = applyPreset(engine, window.presets, QStringLiteral("KodakPortra400"))
                  && takeSnapshot(engine, *window.strip, QStringLiteral("Portra"))
                  && applyPreset(engine, window.presets, QStringLiteral("KodakTriX400"))
                  && takeSnapshot(engine, *window.strip, QString());
        ok = ok && applyPreset(engine, window.presets, QStringLiteral("CineTealAndOrange"));
        // These edits go on top of the preset without touching presets.id, so the strip still sees
        // the preset as the selected one.
        engine.onCEPropertyFloatChanged(CorrectionEngineKeys::kExposureBias.key().stdString(), -0.7);
        engine.onCEPropertyIntChanged(CorrectionEngineKeys::kHSLMasterSaturation.stdString(), 40);
        engine.waitUntilProcessingIsActive();
        ok = ok && takeSnapshot(engine, *window.strip, QStringLiteral("Teal dark"));
        // The reference to compare with: the first look; the picture itself goes on with a colour film.
        window.strip->view()->selectSnapshot(window.strip->model()->index(2, 0).data(SnapshotModel::IdRole).toUuid());
        ok = ok && applyPreset(engine, window.presets, QStringLiteral("FujiVelvia50"));
        engine.waitUntilProcessingIsActive();
        // Runs the event loop for a moment, so queued updates reach the model and the history
        // before they are counted.
        QTest::qWait(200);
        out << "snapshots: " << window.strip->model()->rowCount() << " rows, history " << undo.count()
            << " steps, last \"" << undo.lastActionText() << "\"\n";
        if (!ok) {
            out << "A preset or a snapshot failed\n";
            status = 1;
        }

        if (!shot.isEmpty()) {
            window.showStrip();
            QTest::qWait(300);
            const bool stripSaved = grabScreen(shot);
            // The context menu of the second user snapshot, grabbed while it is open.
            bool menuSaved = false;
            SnapshotView* list = window.strip->view();
            const QPoint at = list->visualRect(list->model()->index(3, 0)).center();
            // Armed before the event is sent, because an open menu holds sendEvent in its own
            // event loop. The timer fires inside that loop, takes the picture and closes the menu,
            // which lets sendEvent return; the locals captured by reference are still alive then.
            QTimer::singleShot(300, &window, [&] {
                menuSaved = grabScreen(withSuffix(shot, QStringLiteral("_menu")));
                if (QWidget* menu = QApplication::activePopupWidget())
                    menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
            // The strip lies over the preview and would cover part of the comparison.
            window.strip->hide();
            window.button->setCompareButtonDown(true);
            QTest::qWait(200);
            const bool compareSaved = grabScreen(withSuffix(shot, QStringLiteral("_compare")));
            window.button->setCompareButtonDown(false);
            out << "screenshots: " << (stripSaved && menuSaved && compareSaved ? "written" : "FAILED") << "\n";
            if (!(stripSaved && menuSaved && compareSaved))
                status = 1;
        } else {
            status = app.exec();
        }
        // The engine has to finish its work before the window and the engine itself are destroyed
        // at the end of the block.
        engine.waitUntilProcessingIsActive();
    }
    CeUtils::releaseQovEngine();
    return status;
}
