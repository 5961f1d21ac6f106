#pragma once

// The mask brush: the on-canvas tool with which the user paints into the
// selected mask. It turns each finished drag into a stroke with the brush
// size corrected for the view's zoom (the settings panel adds it to the
// mask, which makes the undo step and sends the masks), owns the coloured
// overlay of the selected mask for the opened picture, applies and stores
// the overlay's colour and opacity, and decides whether the overlay shows.

#include "BrushSettingsWidget.h"
#include "BrushStroke.h"

#include <vqCorrection/BaseCorrection.h>

#include <QColor>
#include <QImage>
#include <QPointer>

#include <optional>

class CMaskOverlayItem;
class CMaskToolPane;

class CMaskCorrection : public CBaseCorrection
{
    Q_OBJECT

public:
    static constexpr const char* kColorKey = "maskOverlayColor";
    static constexpr const char* kOpacityKey = "maskOverlayOpacity";

    CMaskCorrection();
    ~CMaskCorrection() override;

    // The brush diameter in picture pixels of a brush of `size` (screen
    // pixels, the radius) at the view's zoom in percent.
    static int strokeSize(int size, double zoomPercent);

    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray&, const QByteArray&) const override { return false; }
    void setRotation(int) override {}
    void activate() override;
    void apply(bool afterReset) override;
    void cancel() override;
    void reset() override;
    QString iconPath() const override;
    QUuid uuid() const override;
    QWidget* toolPanel() override;
    QGraphicsItem* itemsGroup() override;
    void setScene(QGraphicsScene* scene) override;
    void resetBeforeOpen() override;
    QVariantHash getParams() const override { return {}; }
    void setParams(const QVariantHash&) override {}
    void sendParamsToProcessEngine() override {}

    // Without a pane: 0, 0, 0 (logged).
    BrushParams getBrushParams() const;
    std::optional<BrushType> currentBrushType() const;
    void setBrushType(std::optional<BrushType> type);
    double overlayOpacity() const;
    QColor overlayColor() const;
    // Back to the low-resolution layer: the view changed.
    void resetOverlay();
    // Shows the overlay when requested, the pane is visible and its
    // "Show mask" is on.
    void setMaskOverlayVisible(bool requested);
    CMaskOverlayItem* overlayItem() const;

signals:
    void maskApplied();
    void brushToggled(std::optional<BrushType> type);
    void brushSettingsChanged();
    void hiResMaskChanged(QImage overlay);
    // The overlay's opacity after it was applied, 0 to 1.
    void overlayOpacityChanged(double opacity);
    void newStrokeCreated(BrushStroke stroke);

public slots:
    // `stroke` in picture coordinates; zoomValue in percent.
    void onStrokeFinished(QList<QPointF> stroke, BrushType type, double zoomValue);

private:
    void setActiveInEngine(bool active);
    void applyOverlayOpacity();
    void applyOverlayColor();

    QPointer<CMaskToolPane> m_toolPane;
    QPointer<QGraphicsScene> m_scene;
    QPointer<CMaskOverlayItem> m_overlayItem;
    bool m_overlayRequested = true;
};
