/*
 * Finds panel controls without effect by changing them one at a time and comparing the preview
 * images before and after. Each comparison rests on settle(), which runs the event loop until the
 * renders caused by a change have ended. walkSliders() goes through both modes and repeats the
 * sliders without effect on a generated picture, while walkEntries() compares combo entries with
 * the empty value. Both leave the panel in black and white mode.
 */
#include "settingsPanelWalk.h"

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <dataModels/grainModels.h>
#include <toningPicker/toningColorPicker.h>
#include <treeCombo/treeComboBox.h>

#include <processEngine/ProcessEngine.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>

namespace SliderWalk {

namespace {

// The quiet spell that ends a wait when the preview has no `busy` check.
constexpr int kSettleMs = 400;
// With the engine's work in sight: how often to look, and how long nothing
// may follow.
constexpr int kBusyPollMs = 10;
constexpr int kQuietMs = 100;
// Limits the wait for the first render and, once more, the wait for those that follow it.
constexpr int kFirstRenderMs = 8000;

// The enabled entries of a tree combo whose value is not empty ("none" has
// none), in the order of the popup.
QStringList entries(CTreeComboBoxWrapper* combo)
{
    const QAbstractItemModel* model = combo->treeComboBox()->model();
    QStringList values;
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString value = index.data(CTreeComboBoxWrapper::kValueRole).toString();
            if (!value.isEmpty() && (index.flags() & Qt::ItemIsEnabled) && !values.contains(value))
                values << value;
            // Children are visited even below a row that was skipped itself, such as a heading
            // without a value.
            collect(index);
        }
    };
    collect(QModelIndex());
    return values;
}

// The first entry of a tree combo that passes `accept`.
QString firstEntry(CTreeComboBoxWrapper* combo, const std::function<bool(const QString&)>& accept)
{
    const QStringList values = entries(combo);
    const auto found = std::find_if(values.cbegin(), values.cend(), accept);
    // An empty string, the same value as "none", when no entry passes.
    return found == values.cend() ? QString() : *found;
}

bool any(const QString&)
{
    return true;
}

// Sets the film rendering of the current mode to the first grain film, so
// that every grain entry is open.
void setGrainFilm(CSettingsWidget& panel)
{
    Ui_SettingsWidget& ui = *panel.ui();
    CTreeComboBoxWrapper* film = panel.isColorTab() ? ui.colorRenderingType : ui.colorRenderingType_2;
    film->setValue(firstEntry(film, [](const QString& id) { return CTintoraModels::isGrainFilm(id); }), true);
}

// As a drag ends: the value goes out, then the manual change (which switches
// the palette on, or removes the key at the default).
void moveAsTheUser(CSlider* slider, int position)
{
    slider->setVisualValue(position, true);
    emit slider->valueChangedManually(slider->getCEParameter(), QString());
}

QString modeName(const CSettingsWidget& panel)
{
    return panel.isColorTab() ? QStringLiteral("colour") : QStringLiteral("B&W");
}

} // namespace

// The result holds references to `engine` and `rendered`, so both must outlive it.
SPreview enginePreview(CProcessEngine& engine, QSignalSpy& rendered, std::function<QImage()> lastImage)
{
    return SPreview{rendered, std::move(lastImage), [&engine] {
                        // Delivers queued events first, so that work they start is seen by the
                        // check after them.
                        QCoreApplication::sendPostedEvents();
                        return engine.isProcessingActive(ProcessingTypes(ImageProcessing));
                    }};
}

// Call it straight after the change: a render that ends before the call is not waited for.
QImage settle(SPreview& preview, int firstWaitMs)
{
    preview.rendered.clear();
    // A change that causes no render ends here after the full wait with the old image, which the
    // walks then count as unchanged.
    if (!preview.rendered.wait(firstWaitMs))
        return preview.lastImage();
    if (!preview.busy) {
        // Every render starts the 400 ms anew, with no limit on the total.
        while (preview.rendered.wait(kSettleMs)) {
        }
        return preview.lastImage();
    }
    // Until the engine has no work left and no change follows late (a
    // handler that sends more on a timer).
    QElapsedTimer waited;
    waited.start();
    // The inner loop polls while the engine works; the outer wait then asks for 100 ms without a
    // render, and a late one starts the round again. The clock started after the first render, so
    // with 8000 ms the call ends after little more than 16 seconds at worst.
    do {
        while (preview.busy() && waited.elapsed() < firstWaitMs)
            preview.rendered.wait(kBusyPollMs);
    } while (preview.rendered.wait(kQuietMs) && waited.elapsed() < firstWaitMs);
    return preview.lastImage();
}

void setPrerequisites(CSettingsWidget& panel)
{
    Ui_SettingsWidget& ui = *panel.ui();
    // Must come before the grain type is chosen: entries() leaves out disabled rows, and some
    // grain entries are enabled only with a grain film.
    setGrainFilm(panel);
    ui.filmGrainType->setValue(
        firstEntry(ui.filmGrainType, [](const QString& id) { return CTintoraModels::isGrainFilm(id); }), true);
    // The format whose grain size the user sets.
    const QAbstractItemModel* formats = ui.filmGrainFormat->treeComboBox()->model();
    // Tries the formats in order and stops at the first that shows the size slider; if it shows
    // already, the format stays. isVisibleTo() also works while the panel itself is hidden.
    for (int row = 0; row < formats->rowCount() && !ui.filmGrainSizeSlider->isVisibleTo(&panel); ++row)
        ui.filmGrainFormat->setValue(formats->index(row, 0).data(CTreeComboBoxWrapper::kValueRole).toString(), true);
    ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
    ui.toningLowType->setValue(QStringLiteral("Selenium"), true);
    for (CTreeComboBoxWrapper* effect : {ui.filterType, ui.textureName, ui.defectName, ui.frameName})
        effect->setValue(firstEntry(effect, any), true);
    moveAsTheUser(ui.vignettingIntensitySlider_2, 50);
    moveAsTheUser(ui.blurVignettingIntensity, 50);
}

// `walked` is read as well as extended: a name already in it is skipped. The mode is part of the
// name, so a slider shown in both modes is walked in each.
QStringList walk(CSettingsWidget& panel, SPreview& preview, const QSet<QString>& only, QStringList& walked)
{
    QStringList unchanged;
    QImage before = settle(preview, kFirstRenderMs);
    for (CSlider* slider : panel.sliders(panel.isColorTab())) {
        const QString name = modeName(panel) + QLatin1Char('/') + slider->objectName();
        if (!slider->isBound() || !slider->isVisibleTo(&panel) || (!only.isEmpty() && !only.contains(name))
            || walked.contains(name))
            continue;
        walked << name;
        const CAbstractRangeMapper* mapper = slider->rangeMapper();
        // With a range of 0 to 100, a default of 0 gives the target 50, and a default of 80 gives
        // 80 - 81 / 2 = 40. The added 1 rounds up, so that even a range of 0 to 1 moves, from 0 to
        // 1.
        const int def = mapper->defaultVisualValue();
        // Half way to the farther end.
        const int target = mapper->visualMaximum() - def >= def - mapper->visualMinimum()
                               ? def + (mapper->visualMaximum() - def + 1) / 2
                               : def - (def - mapper->visualMinimum() + 1) / 2;
        const int start = slider->visualValue();
        // A slider that already stands on the target goes to its default instead, so that there is
        // a real move to judge.
        moveAsTheUser(slider, target == start ? def : target);
        const QImage after = settle(preview, kFirstRenderMs);
        if (after == before)
            unchanged << name;
        moveAsTheUser(slider, start);
        // Taken afresh after the slider is put back, so the next slider is compared with the
        // restored state and not with this one's change.
        before = settle(preview, kFirstRenderMs);
    }
    return unchanged;
}

SWalkResult walkSliders(CSettingsWidget& panel, CProcessEngine& engine, SPreview& preview, const QString& preset,
                        int ringSize)
{
    SWalkResult result;
    const auto walkBothModes = [&](const QSet<QString>& only) {
        QStringList unchanged;
        // New for each pass; a list kept from the first would make walk() skip every slider of the
        // second.
        QStringList walked;
        for (const bool color : {true, false}) {
            panel.switchToColorTabAndApplyControls(color);
            // Repeated after each switch, as it sets the film of the current mode only.
            setPrerequisites(panel);
            unchanged += walk(panel, preview, only, walked);
        }
        // Only the first pass fills this, so the shorter second pass does not replace the full
        // list.
        if (result.walked.isEmpty())
            result.walked = walked;
        return unchanged;
    };
    result.unchanged = walkBothModes({});
    if (result.unchanged.isEmpty())
        return result;
    result.retriedOnHueRing = result.unchanged;
    QTemporaryDir folder;
    const QString ring = folder.filePath(QStringLiteral("hueRing.jpg"));
    QString error;
    // On failure the names from the first pass stay in `unchanged` and `error` is set, so check
    // `error` before reading the result as final.
    if (!hueRing(ringSize).save(ring, "JPG", 95) || !engine.openFile(ring, false, Qov::Dictionary(), &error)) {
        result.error = QStringLiteral("no hue ring picture: %1").arg(error);
        return result;
    }
    settle(preview, kFirstRenderMs);
    if (!preset.isEmpty())
        panel.setPreset(preset);
    const QStringList names = result.unchanged;
    // Only sliders without effect on both pictures remain in `unchanged`.
    result.unchanged = walkBothModes(QSet<QString>(names.cbegin(), names.cend()));
    return result;
}

SWalkResult walkEntries(CSettingsWidget& panel, SPreview& preview)
{
    SWalkResult result;
    // Each entry (only those in `only` when it is not empty) against "none".
    const auto walkCombo = [&](CTreeComboBoxWrapper* combo, const QStringList& only) {
        const QString prefix = modeName(panel) + QLatin1Char('/') + combo->objectName() + QLatin1Char('=');
        const QString start = combo->getValue();
        combo->setValue(QString(), true);
        // One reference serves all entries of the combo, since nothing else changes until the
        // combo is put back.
        const QImage none = settle(preview, kFirstRenderMs);
        for (const QString& entry : entries(combo)) {
            if (!only.isEmpty() && !only.contains(entry))
                continue;
            result.walked << prefix + entry;
            combo->setValue(entry, true);
            if (settle(preview, kFirstRenderMs) == none)
                result.unchanged << prefix + entry;
        }
        combo->setValue(start, true);
        // Lets the restoring render end here, so it is not taken for the next combo's.
        settle(preview, kFirstRenderMs);
    };
    Ui_SettingsWidget& ui = *panel.ui();
    panel.switchToColorTabAndApplyControls(true);
    for (CTreeComboBoxWrapper* combo :
         {ui.colorRenderingType, ui.filmGrainType, ui.filterType, ui.textureName, ui.defectName, ui.frameName})
        walkCombo(combo, {});
    // The grain entry "current film rendering" is open only with a grain film.
    const QString film = ui.colorRenderingType->getValue();
    setGrainFilm(panel);
    walkCombo(ui.filmGrainType, {QStringLiteral("CurrentColorRendering")});
    ui.colorRenderingType->setValue(film, true);
    panel.switchToColorTabAndApplyControls(false);
    walkCombo(ui.colorRenderingType_2, {});
    return result;
}

// `size` must be at least 2, because the tone is divided by size - 1. For 512, the pixel (384,
// 256) lies 128 right of the centre: hue 0, saturation 0.5, tone about 0.5.
QImage hueRing(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            // The corners lie farther out than the ring's radius and are held at full saturation.
            const double radius = std::min(1.0, std::hypot(dx, dy) / centre);
            // atan2() gives -0.5 to 0.5 of a turn, while the colour needs 0 to 1: straight up is
            // -0.25 and becomes 0.75.
            double hue = std::atan2(dy, dx) / (2 * M_PI);
            if (hue < 0)
                hue += 1.0;
            // Saturation grows outwards; the tone runs from dark at the top
            // to light at the bottom.
            const double tone = 0.1 + 0.8 * y / (size - 1.0);
            image.setPixelColor(
                x, y, QColor::fromHslF(static_cast<float>(hue), static_cast<float>(radius), static_cast<float>(tone)));
        }
    }
    return image;
}

} // namespace SliderWalk
