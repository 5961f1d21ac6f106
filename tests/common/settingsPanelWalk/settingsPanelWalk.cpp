#include "sliderWalk.h"

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <dataModels/grainModels.h>
#include <toningPicker/toningColorPicker.h>
#include <treeCombo/treeComboBox.h>

#include <QColor>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtMath>

namespace SliderWalk {

namespace {

constexpr int kSettleMs = 400;
constexpr int kFirstRenderMs = 8000;

// The first entry of a tree combo whose value is not empty and passes `accept`.
QString firstEntry(CTreeComboBoxWrapper* combo, const std::function<bool(const QString&)>& accept)
{
    const QAbstractItemModel* model = combo->treeComboBox()->model();
    std::function<QString(const QModelIndex&)> search = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString value = index.data(CTreeComboBoxWrapper::kValueRole).toString();
            if (!value.isEmpty() && accept(value) && (index.flags() & Qt::ItemIsEnabled))
                return value;
            const QString below = search(index);
            if (!below.isEmpty())
                return below;
        }
        return QString();
    };
    return search(QModelIndex());
}

bool any(const QString&)
{
    return true;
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

QImage settle(SPreview& preview, int firstWaitMs)
{
    preview.rendered.clear();
    if (preview.rendered.wait(firstWaitMs)) {
        while (preview.rendered.wait(kSettleMs)) {
        }
    }
    return preview.lastImage();
}

void setPrerequisites(CSettingsWidget& panel)
{
    Ui_SettingsWidget& ui = *panel.ui();
    CTreeComboBoxWrapper* film = panel.isColorTab() ? ui.colorRenderingType : ui.colorRenderingType_2;
    film->setValue(firstEntry(film, [](const QString& id) { return CTintoraModels::isGrainFilm(id); }), true);
    ui.filmGrainType->setValue(
        firstEntry(ui.filmGrainType, [](const QString& id) { return CTintoraModels::isGrainFilm(id); }), true);
    // The format whose grain size the user sets.
    const QAbstractItemModel* formats = ui.filmGrainFormat->treeComboBox()->model();
    for (int row = 0; row < formats->rowCount() && !ui.filmGrainSizeSlider->isVisibleTo(&panel); ++row)
        ui.filmGrainFormat->setValue(formats->index(row, 0).data(CTreeComboBoxWrapper::kValueRole).toString(), true);
    ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
    ui.toningLowType->setValue(QStringLiteral("Selenium"), true);
    for (CTreeComboBoxWrapper* effect : {ui.filterType, ui.textureName, ui.defectName, ui.frameName})
        effect->setValue(firstEntry(effect, any), true);
    moveAsTheUser(ui.vignettingIntensitySlider_2, 50);
    moveAsTheUser(ui.blurVignettingIntensity, 50);
}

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
        const int def = mapper->defaultVisualValue();
        // Half way to the farther end.
        const int target = mapper->visualMaximum() - def >= def - mapper->visualMinimum()
                               ? def + (mapper->visualMaximum() - def + 1) / 2
                               : def - (def - mapper->visualMinimum() + 1) / 2;
        const int start = slider->visualValue();
        moveAsTheUser(slider, target == start ? def : target);
        const QImage after = settle(preview, kFirstRenderMs);
        if (after == before)
            unchanged << name;
        moveAsTheUser(slider, start);
        before = settle(preview, kFirstRenderMs);
    }
    return unchanged;
}

QImage hueRing(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double radius = std::min(1.0, std::hypot(dx, dy) / centre);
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
