#pragma once

#include <vqCorrection/BaseCorrection.h>

#include <QPointF>
#include <QPointer>
#include <QSize>

class QGraphicsItemGroup;
class VignettingGraphicsItem;

// Places the centre of the artistic vignetting with a pin on the picture.
// The centre is kept as the user sees it on an upright picture; turns of the
// picture change where the pin shows it, and the engine receives it where
// the pin shows it.
class VignettingCorrection : public CBaseCorrection
{
    Q_OBJECT

public:
    VignettingCorrection();
    ~VignettingCorrection() override;

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool reload, const QString& text) override;
    void setRotation(int orientation) override;
    void activate() override;
    void apply(bool afterReset) override;
    void cancel() override;
    void reset() override;
    QString iconPath() const override;
    QUuid uuid() const override;
    QWidget* toolPanel() override { return nullptr; }
    QGraphicsItem* itemsGroup() override;
    void setScene(QGraphicsScene* scene) override;
    void resetBeforeOpen() override;
    QVariantHash getParams() const override;
    // A preset without this tool's centre puts the pin in the middle.
    void setParams(const QVariantHash& params) override;
    void sendParamsToProcessEngine() override;

    QPointF position() const { return m_position; }
    VignettingGraphicsItem* pin() const;

signals:
    void positionChanged();

public slots:
    void onItemPropChanged(QPointF prop);
    void onSceneRectChanged(const QRectF& rect);

protected:
    virtual const char* centerPointKey() const;
    virtual QString correctionName() const;
    // The keys of the undo state.
    virtual QString xPropKey() const;
    virtual QString yPropKey() const;
    virtual QString angleKey() const;
    virtual QString ceAngleKey() const;

private:
    QPointF shownCentre() const;
    void updateItemPosition();
    void resetPosition();
    void record(const QString& what);

    QGraphicsItemGroup* m_itemsGroup = nullptr;
    QPointer<VignettingGraphicsItem> m_pin;
    QPointer<QGraphicsScene> m_scene;
    QPointF m_position{0.5, 0.5};
    QPointF m_savedPosition{0.5, 0.5};
    double m_ceAngle = 0;
    double m_angle = 0;
    QSize m_sceneSize{-1, -1};
};

// The same pin for the centre of the blur vignetting.
class VignettingBlurCorrection : public VignettingCorrection
{
    Q_OBJECT

public:
    QUuid uuid() const override;

protected:
    const char* centerPointKey() const override;
    QString correctionName() const override;
    QString xPropKey() const override;
    QString yPropKey() const override;
    QString angleKey() const override;
    QString ceAngleKey() const override;
};
