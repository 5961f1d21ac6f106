#pragma once

#include "CropFrameOwner.h"

#include <vqCorrection/BaseCorrection.h>

#include <Qov/ValueArray.h>

#include <QPointer>

#include <memory>

class CCropOverlayRect;
class CCropRect;
class CCropSizeLabel;
class CCropToolPane;
class QGraphicsItemGroup;

// The crop tool: a frame over the picture, free or at a fixed ratio, that
// becomes the engine's crop on apply. It keeps the crop and ratio at
// activation for cancel, and records each step for undo.
class CCropCorrection : public CBaseCorrection, public ICropFrameOwner
{
    Q_OBJECT

public:
    CCropCorrection();
    ~CCropCorrection() override;

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool reload, const QString& text) override;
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
    void setProcessEngine(IProcessEngine* engine) override;
    QVariantHash getParams() const override { return {}; }
    void setParams(const QVariantHash&) override {}
    void sendParamsToProcessEngine() override {}

    double getSceneAspectRatio() const override;
    QPolygonF getAllowedPolygon() const override;
    QRectF currentCrop() const override;
    bool keepsFrameOnSceneChange() const override;

    CCropRect* frame() const { return m_frame; }
    CCropOverlayRect* overlay() const { return m_overlay; }
    CCropSizeLabel* sizeLabel() const { return m_sizeLabel; }
    double cropRatio() const { return m_cropRatio; }
    const Qov::ValueArray& cropRectArray() const { return m_cropRectArray; }

    // The frame reshaped for a crop ratio, in scene coordinates.
    QRectF adjustCurrentCropRectToNewCropRatio(double ratio) const;

signals:
    void moveImageToNewPosition(QPointF newPosition);
    void cropScene(QRectF rect);

public slots:
    // A pane value: a landscape ratio, 0 (the picture's own) or -1 (free).
    void onAspectRatioChanged(qreal value);
    void onTrasformOutParamsSignalWasSent();

private:
    void onCropRectWasRotated();
    void onCropRectMoved();
    void onUserCropRectDoubleClick();
    void updateToolPaneRatio(double cropRatio);
    void setActiveInEngine(bool active);
    Qov::ValueArray frameAsCrop() const;
    QSize sourceSize() const;
    QRectF sceneRect() const;

    QPointer<CCropRect> m_frame;
    CCropOverlayRect* m_overlay = nullptr;
    CCropSizeLabel* m_sizeLabel = nullptr;
    bool m_frameConnected = false;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsItemGroup* m_group = nullptr;
    // The tool owns its pane: the host only lends it to the tool bar.
    std::unique_ptr<CCropToolPane> m_pane;
    Qov::ValueArray m_savedCropRectArray;
    Qov::ValueArray m_cropRectArray;
    double m_savedCropRatio = 0;
    double m_cropRatio = 0;
    bool m_cropRectRotatedOnScene = false;
};
