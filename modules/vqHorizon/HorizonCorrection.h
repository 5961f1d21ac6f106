/*
 * Declares a correction that holds the angle shown beside the angle the engine renders, so the two
 * can differ while the tool is open. It owns the tool pane through a unique_ptr, while the scene
 * items are held by plain or guarded pointers. Its state travels as bytes through serialize and
 * deserialize, not through the parameter hash.
 */
#pragma once

#include "HorizonDefines.h"

#include <vqCorrection/BaseCorrection.h>

#include <Qov/ValueArray.h>

#include <QPointer>

class CCropOverlayRect;
class HorizonLine;
class HorizonToolPane;
class QGraphicsItemGroup;

// Straightens the picture: the engine's KeystoningHorizon angle, set from
// the pane's slider or from a line laid along the horizon. The engine
// renders m_oldRotation while the tool is open; m_rotation is the angle
// shown, which the line changes and apply commits.
class HorizonCorrection : public CBaseCorrection
{
    Q_OBJECT

public:
    HorizonCorrection();
    // Defined out of line because HorizonToolPane is only declared here, and the unique_ptr needs
    // the complete type to delete it.
    ~HorizonCorrection() override;

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool reload, const QString& text) override;
    // Takes the picture's orientation code, not an angle: neither m_rotation nor m_oldRotation
    // changes.
    void setRotation(int orientation) override { m_orientation = orientation; }
    void activate() override;
    void apply(bool afterReset) override;
    void cancel() override;
    void reset() override;
    void preview() override { onPreviewed({}); }
    QString iconPath() const override;
    QUuid uuid() const override;
    QWidget* toolPanel() override;
    QGraphicsItem* itemsGroup() override;
    void setScene(QGraphicsScene* scene) override;
    void resetBeforeOpen() override;
    void setProcessEngine(IProcessEngine* engine) override;
    // This hash is always empty and setParams drops its argument, so copying parameters through
    // the pair carries no angle over.
    QVariantHash getParams() const override { return {}; }
    void setParams(const QVariantHash&) override {}
    void sendParamsToProcessEngine() override;

    double rotation() const { return m_rotation; }
    double engineRotation() const { return m_oldRotation; }
    HorizonLine* line() const { return m_horizonLine; }

signals:
    void horizonChanged();

public slots:
    void onPreviewed(const QList<QPointF>& initialPoints = {});
    void onRotationSliderChanged(double rotation);
    void onRotationLineAngleChanged(double angle);
    void onValueChangedManually();
    void onTrasformOutParamsSignalWasSent();

private:
    void showRotation(double rotation);
    void updateOverlay();

    QGraphicsScene* m_scene = nullptr;
    QGraphicsItemGroup* m_itemsGroup = nullptr;
    CCropOverlayRect* m_overlayRect = nullptr;
    // Turns null by itself when the line is destroyed, so line() can return null.
    QPointer<HorizonLine> m_horizonLine;
    std::unique_ptr<HorizonToolPane> m_toolPane;
    double m_rotation = 0;
    double m_oldRotation = 0;
    int m_orientation = 1;
    double m_savedRotation = 0;
    Qov::ValueArray m_savedEngineCropRect;
};
