// settingsPanelDemo: opens a photo in the document engine and shows the
// settings panel on the right of its after preview, as the main window will.
// Every panel change re-renders the preview; undo steps go to the program's
// undo controller, with panel and engine registered.
//
//   settingsPanelDemo --photo FILE [--preset ID] [--screenshot FILE] [--walk-sliders]
//
// With --screenshot the demo applies the preset, drags "Brightness" with the
// mouse, writes the window to FILE and exits: 0 when the preview after the
// preset and the one after the drag both arrived and differ, 1 when not,
// 2 when there is nothing to show (no engine data, unreadable photo, unknown
// preset), 3 for bad arguments.
//
// With --walk-sliders the demo moves, in both modes, every slider the panel
// shows off its default (with its palette's prerequisites set) and checks
// that the preview changes; a slider that changes nothing on the photo is
// tried again on a generated hue ring. Then every film, grain, filter,
// texture, leak and frame entry but "none" must change the preview too. It
// exits 1 naming any slider or entry that left the preview unchanged.
//
// With --shots DIR the demo writes, after the preset, the window in colour
// and in black-and-white mode with every palette unfolded (at the top and at
// the contrast palette), the highlight toning popup, and the window scrolled
// half way with the headers pinned.

#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <settingsPanelWalk.h>

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <vqPresets/presetUtils.h>

#include <colorCombo/colorComboBox.h>
#include <toningPicker/toningColorPicker.h>
#include <uiControls/GroupBox.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTranslator>

namespace {

constexpr int kPreviewWaitMs = 60000;

// The preview pane: shows every after image the engine renders.
class CPreviewPane : public QLabel
{
public:
    explicit CPreviewPane(CProcessEngine& engine)
    {
        setMinimumSize(640, 720);
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background-color: #1b1b1b; color: #999999;"));
        setText(QStringLiteral("Rendering..."));
        connect(&engine, &CProcessEngine::loResImagesRendered, this,
                [this](const QPixmap&, const QSize&, const QPixmap& after, const QSize&) {
                    if (after.isNull())
                        return;
                    m_last = after.toImage();
                    setPixmap(after.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                });
    }
    const QImage& lastImage() const { return m_last; }

private:
    QImage m_last;
};

// Waits for the next preview whose image differs from `before` (or any
// preview when `before` is null).
bool waitForNewPreview(QSignalSpy& rendered, const CPreviewPane& pane, const QImage& before)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kPreviewWaitMs) {
        rendered.clear();
        if (!rendered.wait(static_cast<int>(kPreviewWaitMs - timer.elapsed())))
            return false;
        if (!pane.lastImage().isNull() && (before.isNull() || pane.lastImage() != before))
            return true;
    }
    return false;
}

// Drags a slider's handle to the right by `pixels`, in small mouse steps.
void dragSlider(Slider* slider, int pixels)
{
    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int dx = 4; dx <= pixels; dx += 4) {
        QTest::mouseMove(slider, start + QPoint(dx, 0), 16);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(pixels, 0));
}

bool startEngine(QTextStream& err)
{
    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        err << "settingsPanelDemo: no engine data (lsn.gpa, FilmLooks.lua) in " << tried << "\n";
        return false;
    }
    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(dataDir))) {
        err << "settingsPanelDemo: the correction engine did not start\n";
        return false;
    }
    return true;
}

// The screenshots looked at when the panel changes: both modes unfolded, a
// toning popup, pinned headers.
int writeShots(QWidget& window, CSettingsWidget& panel, QSignalSpy& rendered, const CPreviewPane& pane,
               const QString& folder, QTextStream& out)
{
    SliderWalk::SPreview preview{rendered, [&pane] { return pane.lastImage(); }};
    bool saved = true;
    const auto shoot = [&](QWidget& widget, const QString& name) {
        QCoreApplication::processEvents();
        const QString file = QDir(folder).filePath(name);
        saved = widget.grab().save(file) && saved;
        out << "Wrote " << file << "\n";
    };
    // The white balance palette of the picture as it opened (a RAW one
    // shows its camera's presets).
    const auto showWhiteBalance = [&panel, &out] {
        // The picture says which of the two palettes shows (the window's
        // preset after an open asks the same).
        panel.showHidePalettesDeactivationButtons();
        GroupBox* whiteBalance = panel.ui()->whiteBalanceRawGroup->isVisibleTo(&panel)
                                     ? panel.ui()->whiteBalanceRawGroup
                                     : panel.ui()->whiteBalanceRGBGroup;
        whiteBalance->setChecked(true);
        // The palette unfolds (animated) before the content is long enough
        // to scroll it into view.
        const bool unfolded = QTest::qWaitFor(
            [whiteBalance] { return whiteBalance->height() >= whiteBalance->minimumSizeHint().height(); }, 2000);
        if (!unfolded)
            out << "The white balance palette did not unfold\n";
        QScrollBar* bar = panel.ui()->colorEffectsScrollArea->verticalScrollBar();
        const int target = whiteBalance->mapTo(panel.ui()->colorEffectsScrollAreaContents, QPoint()).y() - 200;
        // The scroll range follows the grown content a moment later.
        if (!QTest::qWaitFor([bar, target] { return bar->maximum() >= target; }, 2000))
            out << "The panel cannot scroll to the white balance palette\n";
        bar->setValue(target);
    };
    SliderWalk::settle(preview, kPreviewWaitMs);
    showWhiteBalance();
    shoot(window, QStringLiteral("whiteBalance.png"));
    for (const bool color : {true, false}) {
        panel.switchToColorTabAndApplyControls(color);
        SliderWalk::setPrerequisites(panel);
        for (GroupBox* palette : panel.findChildren<GroupBox*>())
            palette->setChecked(true);
        SliderWalk::settle(preview, kPreviewWaitMs);
        panel.scrollToTop();
        shoot(window, color ? QStringLiteral("colourUnfolded.png") : QStringLiteral("blackAndWhiteUnfolded.png"));
        // The contrast and white balance palettes (RAW or RGB, after the
        // picture), whose headers hold more than a title.
        QScrollBar* bar = panel.ui()->colorEffectsScrollArea->verticalScrollBar();
        bar->setValue(panel.ui()->contrastGroup->mapTo(panel.ui()->colorEffectsScrollAreaContents, QPoint()).y() - 100);
        shoot(window, color ? QStringLiteral("colourDevelopment.png") : QStringLiteral("blackAndWhiteDevelopment.png"));
    }
    QScrollBar* bar = panel.ui()->colorEffectsScrollArea->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    shoot(window, QStringLiteral("headersPinned.png"));
    panel.ui()->toningGroup->setHiddenState(false);
    panel.ui()->colorEffectsScrollArea->ensureWidgetVisible(panel.ui()->toningHiType);
    CColorComboBox* colours = panel.ui()->toningHiType->colorComboBox();
    colours->showPopup();
    QCoreApplication::processEvents();
    if (QWidget* popup = colours->tableView() ? colours->tableView()->window() : nullptr)
        shoot(*popup, QStringLiteral("toningPopup.png"));
    colours->hidePopup();
    // Back in colour: the panel and the preview as before the switch.
    panel.switchToColorTabAndApplyControls(true);
    SliderWalk::settle(preview, kPreviewWaitMs);
    showWhiteBalance();
    shoot(window, QStringLiteral("afterRoundTrip.png"));
    return saved ? 0 : 1;
}

// Both modes on the photo, then what changed nothing on a hue ring; then
// every film, grain and effect entry on the hue ring or photo left open.
int walkSliders(CSettingsWidget& panel, CProcessEngine& engine, QSignalSpy& rendered, const CPreviewPane& pane,
                const QString& preset, QTextStream& out, QTextStream& err)
{
    SliderWalk::SPreview preview = SliderWalk::enginePreview(engine, rendered, [&pane] { return pane.lastImage(); });
    const SliderWalk::SWalkResult sliders = SliderWalk::walkSliders(panel, engine, preview, preset, 600);
    if (!sliders.error.isEmpty()) {
        err << "settingsPanelDemo: " << sliders.error << "\n";
        return 2;
    }
    out << "Walked " << sliders.walked.size() << " sliders\n";
    if (!sliders.retriedOnHueRing.isEmpty())
        out << "Again on a hue ring: " << sliders.retriedOnHueRing.join(QStringLiteral(", ")) << "\n";
    const SliderWalk::SWalkResult entries = SliderWalk::walkEntries(panel, preview);
    out << "Walked " << entries.walked.size() << " film, grain and effect entries\n";
    for (const QString& name : sliders.unchanged + entries.unchanged)
        out << "Unchanged preview: " << name << "\n";
    return sliders.unchanged.isEmpty() && entries.unchanged.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("settingsPanelDemo"))
        return 1;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The settings panel beside a live preview."));
    parser.addHelpOption();
    const QCommandLineOption photoOption(QStringLiteral("photo"), QStringLiteral("The photo to open."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption presetOption(QStringLiteral("preset"), QStringLiteral("A preset to apply."),
                                          QStringLiteral("ID"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Drag Brightness, write the window to FILE and exit."),
                                              QStringLiteral("FILE"));
    const QCommandLineOption walkOption(QStringLiteral("walk-sliders"),
                                        QStringLiteral("Move every shown slider and check the preview; exit."));
    const QCommandLineOption shotsOption(QStringLiteral("shots"),
                                         QStringLiteral("Write the look-at screenshots to DIR and exit."),
                                         QStringLiteral("DIR"));
    parser.addOptions({photoOption, presetOption, screenshotOption, walkOption, shotsOption});
    if (!parser.parse(app.arguments()) || !parser.isSet(photoOption)) {
        err << "settingsPanelDemo: " << (parser.errorText().isEmpty() ? "--photo is needed" : parser.errorText())
            << " (see --help)\n";
        return 3;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }

    // The panel's texts and the catalogue's names (films, grains, effects).
    QTranslator panelTexts;
    QTranslator catalogueNames;
    if (panelTexts.load(QStringLiteral(":/translations/settingsPanel_en.qm")))
        QCoreApplication::installTranslator(&panelTexts);
    if (catalogueNames.load(QStringLiteral(":/translations/catalogue_en.qm")))
        QCoreApplication::installTranslator(&catalogueNames);
    // User presets must not take part: an empty data folder of our own.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!startEngine(err))
        return 2;
    CPresetUtils::installPresetLibraryLookup();

    int status = 0;
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QWidget window;
        window.setWindowTitle(QStringLiteral("Settings panel"));
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* preview = new CPreviewPane(engine);
        auto* panel = new CSettingsWidget(&window, &engine);
        panel->setMinimumWidth(403);
        layout->addWidget(preview, 1);
        layout->addWidget(panel);
        QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(&engine);
        undo.addSerializableInterface(panel);
        undo.addSerializableInterface(&engine);

        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QString error;
        if (!engine.openFile(parser.value(photoOption), false, Qov::Dictionary(), &error)) {
            err << "settingsPanelDemo: cannot open " << parser.value(photoOption) << ": " << error << "\n";
            status = 2;
        } else {
            window.resize(1100, 900);
            window.show();
            // As the main window does after every open.
            panel->updateAutoSettingsPaletteAfterImageOpen();
            const bool opened = waitForNewPreview(rendered, *preview, QImage());
            out << (opened ? "Opened " : "No preview for ") << parser.value(photoOption) << "\n";
            const QString preset = parser.value(presetOption);
            if (!preset.isEmpty() && !panel->setPreset(preset)) {
                err << "settingsPanelDemo: no preset \"" << preset << "\"\n";
                status = 2;
            } else if (parser.isSet(screenshotOption)) {
                const QImage opening = preview->lastImage();
                const bool presetShown = preset.isEmpty() || waitForNewPreview(rendered, *preview, opening);
                out << "Preset " << (preset.isEmpty() ? QStringLiteral("(none)") : preset)
                    << (presetShown ? " rendered" : " gave no new preview") << ", "
                    << (panel->isColorTab() ? "colour" : "black-and-white") << " mode\n";
                const QImage afterPreset = preview->lastImage();
                dragSlider(panel->ui()->brightnessSlider->innerSlider(), 40);
                const bool dragShown = waitForNewPreview(rendered, *preview, afterPreset);
                out << "Brightness " << panel->ui()->brightnessSlider->getValue().toDouble()
                    << (dragShown ? ": the preview changed" : ": no changed preview") << "\n";
                QCoreApplication::processEvents();
                const QString file = parser.value(screenshotOption);
                const bool saved = window.grab().save(file);
                out << (saved ? "Wrote " : "Could not write ") << file << "\n";
                status = opened && presetShown && dragShown && saved ? 0 : 1;
            } else if (parser.isSet(shotsOption)) {
                status = writeShots(window, *panel, rendered, *preview, parser.value(shotsOption), out);
            } else if (parser.isSet(walkOption)) {
                status = walkSliders(*panel, engine, rendered, *preview, preset, out, err);
            } else {
                status = app.exec();
            }
        }
        engine.waitUntilProcessingIsActive();
    }
    CeUtils::releaseQovEngine();
    return status;
}
