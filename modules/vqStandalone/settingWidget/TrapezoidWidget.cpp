/*
 * Keeps the spin boxes and the ramp view in step with one CTrapezoidRange, which holds the state
 * in relative values while the boxes show absolute ones. An edit, typed or dragged, goes into the
 * range first, which may push other corners; updateSpinBoxes then shows the outcome with the
 * boxes' signals blocked, and stateChanged reports it. setStateNoEmit stops before that signal,
 * for callers that are themselves the source of the state. The end of a drag is announced
 * separately by dragFinished.
 */
#include "TrapezoidWidget.h"

#include "TrapezoidRampView.h"

#include <loggerSupport/qovLog.h>

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TrapezoidWidget::TrapezoidWidget(QWidget* parent)
    : QWidget(parent)
{
    // The order must match CTrapezoidRange::Corner, because a box's index is used as its corner.
    static const char* const names[] = {"spinBoxL1", "spinBoxL2", "spinBoxR1", "spinBoxR2"};
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(names[corner]));
        // Without this, typing 200 would report 2 and 20 on the way and push other corners along.
        box->setKeyboardTracking(false);
        // The values belong to the selected mask, which keeps its own undo
        // state.
        box->setProperty("noGUID", true);
        m_spinBoxes[size_t(corner)] = box;
    }
    // Needs the four boxes, whose limits it sets, and comes before they are connected.
    setAbsoluteRange(0, 255);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 8, 0);
    m_innerRow = new QHBoxLayout();
    m_innerRow->addWidget(spinBox(CTrapezoidRange::L2));
    m_innerRow->addStretch();
    m_innerRow->addWidget(spinBox(CTrapezoidRange::R1));
    m_outerRow = new QHBoxLayout();
    m_outerRow->addWidget(spinBox(CTrapezoidRange::L1));
    m_outerRow->addStretch();
    m_outerRow->addWidget(spinBox(CTrapezoidRange::R2));
    m_view = new CTrapezoidRampView(this);
    m_layout->addLayout(m_innerRow);
    m_layout->addWidget(m_view);
    m_layout->addLayout(m_outerRow);
    for (QSpinBox* box : m_spinBoxes)
        connect(box, &QSpinBox::valueChanged, this, &TrapezoidWidget::onSpinBoxValueChanged);
    updateSpinBoxes();
}

TrapezoidWidget::~TrapezoidWidget() = default;

QWidget* TrapezoidWidget::rampView() const
{
    return m_view;
}

bool TrapezoidWidget::isDragging() const
{
    return m_view->isDragging();
}

void TrapezoidWidget::setAbsoluteRange(double minimum, double maximum)
{
    // Refusing an empty or reversed range keeps the divisions by the range's width valid.
    if (minimum >= maximum || (minimum == m_minimum && maximum == m_maximum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    for (QSpinBox* box : m_spinBoxes) {
        // Narrowing the limits can change a box's value, which would otherwise be handled as a
        // user's edit.
        const QSignalBlocker blocker(box);
        box->setRange(int(minimum), int(maximum));
    }
    // One absolute unit as a relative distance: 1/255 for 0..255. The corners stay at their
    // relative places and just show other numbers.
    m_range.setGap(1.0 / (maximum - minimum));
    updateSpinBoxes();
    emit rangeChanged(minimum, maximum);
}

int TrapezoidWidget::absoluteValue(double relative) const
{
    // The conversion to int drops the fraction: 0.5 on 0..255 is 127.5 and shows as 127.
    return int((m_maximum - m_minimum) * relative + m_minimum);
}

double TrapezoidWidget::relativeValue(double absolute) const
{
    return (absolute - m_minimum) / (m_maximum - m_minimum);
}

void TrapezoidWidget::setStateNoEmit(double l1, double l2, double r1, double r2)
{
    setStateNoEmit(TrapezoidPoints(l1, l2, r1, r2));
}

void TrapezoidWidget::setStateNoEmit(const TrapezoidPoints& points)
{
    if (!m_range.setPoints(points))
        return;
    ASSERT_X(m_range.isOrdered(), "range out of order");
    updateSpinBoxes();
}

void TrapezoidWidget::setStateAndEmit(const TrapezoidPoints& points)
{
    // If the points are refused the range keeps its corners, and the signal below carries those.
    setStateNoEmit(points);
    emitStateChanged();
}

void TrapezoidWidget::setStateAbsolute(double l1, double l2, double r1, double r2)
{
    setStateAndEmit(TrapezoidPoints(relativeValue(l1), relativeValue(l2), relativeValue(r1), relativeValue(r2)));
}

void TrapezoidWidget::emitStateChanged()
{
    const TrapezoidPoints p = m_range.points();
    emit stateChanged(p.l1, p.l2, p.r1, p.r2);
}

void TrapezoidWidget::setTrapezoidVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Hiding also ends inversion and puts the rows back in normal order. The range keeps its
    // corners, so showing the trapezoid again brings them back.
    if (!visible)
        setInverted(false);
    for (QSpinBox* box : m_spinBoxes)
        box->setEnabled(visible);
    updateSpinBoxes();
}

void TrapezoidWidget::setInverted(bool inverted)
{
    m_inverted = inverted;
    if (m_rowsInverted != inverted) {
        m_rowsInverted = inverted;
        arrangeRows();
    }
    // Needed even when the rows stay put, since the painting depends on the inverted flag.
    m_view->update();
}

void TrapezoidWidget::arrangeRows()
{
    // A box layout shows its items in the order they were added, so swapping the rows means taking
    // the three out and adding them again. Removal does not delete them.
    m_layout->removeItem(m_innerRow);
    m_layout->removeItem(m_outerRow);
    m_layout->removeWidget(m_view);
    // The spin boxes stay beside the grippers they belong to.
    m_layout->addLayout(m_rowsInverted ? m_outerRow : m_innerRow);
    m_layout->addWidget(m_view);
    m_layout->addLayout(m_rowsInverted ? m_innerRow : m_outerRow);
    m_view->setShouldersOnTop(!m_rowsInverted);
}

void TrapezoidWidget::updateSpinBoxes()
{
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        QSpinBox* box = spinBox(corner);
        // Keeps these writes from coming back through onSpinBoxValueChanged as edits.
        const QSignalBlocker blocker(box);
        box->setValue(m_visible ? absoluteValue(m_range.value(corner)) : int(m_minimum));
    }
    // Not yet made while the constructor sets the range.
    if (m_view)
        m_view->update();
}

void TrapezoidWidget::onSpinBoxValueChanged(int value)
{
    // The corner is found from the signal's sender, so this works only as a slot called by one of
    // the boxes.
    const auto* box = qobject_cast<QSpinBox*>(sender());
    if (!box || m_minimum == m_maximum)
        return;
    const auto found = std::find(m_spinBoxes.begin(), m_spinBoxes.end(), box);
    ASSERT_X_RETURN(found != m_spinBoxes.end(), "not one of the corners");
    const int corner = int(found - m_spinBoxes.begin());
    // A typed shoulder takes its foot along, keeping the slope.
    double slope = 0;
    // Read before setCorner, whose push may move the foot and so change the slope.
    if (corner == CTrapezoidRange::L2)
        slope = m_range.value(CTrapezoidRange::L2) - m_range.value(CTrapezoidRange::L1);
    else if (corner == CTrapezoidRange::R1)
        slope = m_range.value(CTrapezoidRange::R2) - m_range.value(CTrapezoidRange::R1);
    m_range.setCorner(corner, relativeValue(value));
    const int shown = absoluteValue(m_range.value(corner));
    // A 0 typed for R1 on 0..255 is held at 1/255, so its box shows 1. The box's signals are not
    // blocked here, so setValue runs this slot again with the corrected value before the outer
    // call goes on.
    if (shown != value) {
        // The corner was held back (one level from the end): the box echoes
        // the value it took.
        spinBox(corner)->setValue(shown);
    }
    // setCorner ignores a foot beyond 0..1, which then stays where the push left it: with l1 0.2
    // and l2 0.4, setting l2 to 0.1 pushes l1 to 0.1, and the wanted -0.1 is dropped.
    if (corner == CTrapezoidRange::L2)
        m_range.setCorner(CTrapezoidRange::L1, m_range.value(CTrapezoidRange::L2) - slope);
    else if (corner == CTrapezoidRange::R1)
        m_range.setCorner(CTrapezoidRange::R2, m_range.value(CTrapezoidRange::R1) + slope);
    ASSERT_X(m_range.isOrdered(), "range out of order");
    updateSpinBoxes();
    emitStateChanged();
}

void TrapezoidWidget::dragCorner(int corner, double value, std::optional<std::pair<int, double>> follower)
{
    const TrapezoidPoints before = m_range.points();
    // The shoulder goes first, as it may push its foot; the follower then puts the foot at its own
    // target.
    m_range.setCorner(corner, value);
    if (follower)
        m_range.setCorner(follower->first, follower->second);
    ASSERT_X(m_range.isOrdered(), "range out of order");
    updateSpinBoxes();
    // Mouse moves that leave the corners alone, such as pulling further past an end, send no
    // signal.
    if (!(before == m_range.points()))
        emitStateChanged();
}

void TrapezoidWidget::dragBand(const TrapezoidPoints& points)
{
    setStateAndEmit(points);
}

void TrapezoidWidget::finishDrag(bool moved)
{
    // A press and release that changed nothing is not reported.
    if (moved)
        emit dragFinished();
}
