#pragma once

// The user's steps with the mask brush in the real window, shared by the
// road tests that paint masks: the brush size, opening the tool from the
// mask palette, closing it, and where a point of the stored photo lies in
// the picture's scene.

#include <programWindow.h>

#include <keys/processingIds.h>
#include <luminosityMask/BrushSettingsWidget.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <luminosityMask/MaskToolPane.h>
#include <vqCorrection/CorrectionHost.h>

#include <Qov/Target.h>

#include <QToolButton>

namespace QovTest {

inline CMaskCorrection* maskBrushTool()
{
    return qobject_cast<CMaskCorrection*>(
        dynamic_cast<QObject*>(CorrectionHost::instance().getCorrection(CorrectionToolIds::kMaskBrush)));
}

inline void setMaskBrush(int size, int feather, int opacity)
{
    const QList<LabeledSlider*> sliders = BrushSettingsWidget::instance()->sliders();
    sliders.at(0)->slider()->setValue(size);
    sliders.at(1)->slider()->setValue(feather);
    sliders.at(2)->slider()->setValue(opacity);
}

// The palette's brush button opens the tool, ready to paint; then the add
// brush is chosen. False when the tool did not open so.
inline bool startMaskBrush(CProgramSession& session, CSettingsWidget& panel)
{
    LuminosityWidget& masks = *panel.luminosityWidget();
    if (!masks.brushButton()->isEnabled())
        return false;
    // The tool bar opens above the picture: the view has its size once it is open.
    QSignalSpy opened(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionActivated);
    QTest::mouseClick(masks.brushButton(), Qt::LeftButton);
    if (opened.isEmpty() && !opened.wait(CProgramSession::kWaitMs))
        return false;
    session.settle();
    CMaskCorrection* tool = maskBrushTool();
    if (CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kMaskBrush || !tool
        || !tool->currentBrushType() || !masks.brushButton()->isChecked())
        return false;
    // The brush last chosen stays chosen.
    if (tool->currentBrushType() != Add)
        qobject_cast<CMaskToolPane*>(tool->toolPanel())->addButton()->click();
    return tool->currentBrushType() == Add;
}

inline void closeMaskBrush(CProgramSession& session, CSettingsWidget& panel)
{
    if (CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kMaskBrush)
        return;
    QSignalSpy closed(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionActivated);
    QTest::mouseClick(panel.luminosityWidget()->brushButton(), Qt::LeftButton);
    if (closed.isEmpty())
        closed.wait(CProgramSession::kWaitMs);
    session.settle();
}

// The scene point of a point of the stored photo (fractions).
inline QPointF scenePointOfPhoto(const CProgramSession& session, const QPointF& photoPoint)
{
    const QList<QPointF> scene = session.engine->projectPointCoordinates({photoPoint}, Qov::kLocalCorrections,
                                                                         Qov::kOutputImage, 0);
    return scene.isEmpty() ? QPointF(-1, -1) : scene.first();
}

} // namespace QovTest
