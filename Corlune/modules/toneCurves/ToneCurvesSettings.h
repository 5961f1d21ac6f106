#pragma once

// The tone-curve palette's widget: a square view of the curve scene, four
// channel buttons and a reset button. Button clicks become activation
// requests; the buttons follow the scene's active channel.

#include "ToneCurvesTooltip.h"
#include "ToneCurvesTypes.h"

#include <QPointer>
#include <QWidget>

class CVQ5LinkButton;
class QButtonGroup;
class QGraphicsView;
class ToneCurvesScene;

class CToneCurvesSettings final : public QWidget
{
    Q_OBJECT

public:
    CToneCurvesSettings(ToneCurvesScene* scene, QWidget* parent);
    ~CToneCurvesSettings() override;

    QGraphicsView* view() const { return m_view; }
    CVQ5LinkButton* channelButton(int channel) const;
    CVQ5LinkButton* resetButton() const { return m_resetButton; }
    CToneCurvesTooltip* tooltip() const { return m_tooltip; }

signals:
    void resetButtonClicked();
    void channelActivationRequired(ToneCurvesChannel channel);

public slots:
    void fitSceneToView();
    void onChannelActivationRequired(int nChannel);
    void onChannelActivated(ToneCurvesChannel channel);
    void displayAnchorInfo(ToneCurvesChannel channel, int nPoint, QPointF ptScenePos);
    void hideAnchorTooltip();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QGraphicsView* m_view = nullptr;
    QWidget* m_channelsPanel = nullptr;
    QButtonGroup* m_group = nullptr;
    CVQ5LinkButton* m_resetButton = nullptr;
    QPointer<CToneCurvesTooltip> m_tooltip;
};
