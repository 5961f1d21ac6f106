/*
 * Runs foldable palettes whose height moves between a bare header and the full content, plus the
 * switch and reset button in that header and a pinned copy of it. A header click ends in
 * setChecked, whose toggled signal reaches onToggled, where the height changes. A click on the
 * switch goes through pressEnableButton to setEnableButtonPressed, which climbs to the enclosing
 * groups. Hover end, queued style refreshes and size reports run from timers, so several events
 * can end in one update. A mirror passes folding and resets on to its group and reads the
 * highlight from it.
 */
#include "GroupBox.h"

#include "AnimationManager.h"
#include "exclusiveHighlight.h"

#include <undo/UndoController.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

namespace {

constexpr int kUnfoldedHeight = 2000;
constexpr int kTopLevelUnfoldedHeight = 3000;
constexpr int kFoldAnimationMs = 150;
constexpr int kHoverEndMs = 200;
constexpr int kResizeCheckMs = 200;
constexpr int kSizeSignalLockMs = 400;
constexpr QSize kEnableButtonSize(24, 13);

const GroupBoxMetrics kGroupBoxMetrics{2.0f, 4, 11};
const GroupBoxMetrics kCGroupBoxMetrics{25.0f, 34, 11};

const QColor kHoverMarkerColor(0xa3, 0x3f, 0x12);

} // namespace

GroupBox::GroupBox(QWidget* parent)
    : QGroupBox(parent)
    , m_hoverPen(kHoverMarkerColor, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
    // leaveEvent starts this timer, so the marker outlasts the mouse by 200 ms. Ancestors are
    // repainted too, because they draw their own marker for a hovered group inside them.
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        m_hovered = false;
        updateWithAncestors(this);
    });
    connect(this, &QGroupBox::toggled, this, &GroupBox::onToggled);
    setChecked(false);
    setMaximumHeight(kHeaderHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    m_enableButton = new CEnableButton(this);
    m_resetButton = new GroupResetButton(this);
    connect(m_resetButton, &AbstractResetButton::activated, this, &GroupBox::resetSubControls);
    connect(m_resetButton, &AbstractResetButton::isPaintedChanged, this, &GroupBox::refreshStyleRecursive);
    updateToolbarGeometry();
}

GroupBox::~GroupBox() = default;

QVariant GroupBox::saveState() const
{
    QVariantMap state;
    state.insert(QStringLiteral("checked"), isChecked());
    state.insert(QStringLiteral("enabled"), isEnableButtonPressed());
    return state;
}

void GroupBox::restoreState(int flags, const QVariant& state)
{
    if (!state.isValid() || qobject_cast<MirrorGroupBox*>(this) || state.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = state.toMap();
    const QVariant checked = map.value(QStringLiteral("checked"));
    // Only real booleans are taken over: a missing key or another type leaves the current state
    // alone instead of counting as false. Flags 1, 2 and 3 restore the fold state, the switch or
    // both.
    if ((flags & RestoreFoldState) && checked.typeId() == QMetaType::Bool) {
        setChecked(checked.toBool());
        // setChecked emits toggled only on a change, so the height is set here in either case.
        applyFoldHeight(this, isChecked());
    }
    const QVariant enabled = map.value(QStringLiteral("enabled"));
    if ((flags & RestoreEnableState) && enabled.typeId() == QMetaType::Bool)
        setEnableButtonPressed(enabled.toBool());
}

void GroupBox::setForcedHidden(bool hidden)
{
    // The flag has to change before setVisible: if it were still set when the group is released,
    // setVisible(true) would return without showing anything.
    m_forcedHidden = hidden;
    setVisible(!hidden);
}

void GroupBox::setVisible(bool visible)
{
    if (m_forcedHidden && visible)
        return;
    QGroupBox::setVisible(visible);
}

bool GroupBox::isActive() const
{
    QObject* holder = exclusiveHighlight();
    for (QObject* object = holder; object; object = object->parent()) {
        if (object == this)
            return true;
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
            break;
    }
    return false;
}

void GroupBox::pressEnableButton(bool on)
{
    setEnableButtonPressed(on);
}

// The climb ends at the first enclosing group that is already on, where the call returns at once.
// enableButtonToggled is emitted after the parent's call, so the outermost changed group reports
// first. Switching off leaves the enclosing groups as they are.
void GroupBox::setEnableButtonPressed(bool on)
{
    if (on == m_enableButton->isPressed())
        return;
    m_enableButton->setPressed(on);
    if (on) {
        if (GroupBox* parentGroup = parentGroupBox(this))
            parentGroup->setEnableButtonPressed(true);
    }
    refreshStyleRecursive();
    emit enableButtonToggled(on);
}

void GroupBox::setCheckable(bool checkable)
{
    // QGroupBox::setCheckable(true) checks the box and would emit toggled, which starts an unfold.
    // With signals blocked the old state is back before onToggled can hear of it.
    const QSignalBlocker blocker(this);
    const bool wasChecked = isChecked();
    QGroupBox::setCheckable(checkable);
    if (checkable)
        QGroupBox::setChecked(wasChecked);
}

bool GroupBox::isEnableButtonPressed() const
{
    return m_enableButton->isPressed();
}

// Undo recording is suspended only while the controls go back; the single command is created after
// the inner block has ended the suspension.
void GroupBox::resetSubControls()
{
    emit resetActivated0();
    {
        CUndoSuspension suspension;
        // The group's own button is passed along because its activated signal runs this very
        // method, and activating it from here would recurse.
        AbstractResetButton::activateOtherResetButtons(m_resetButton, this);
        pressEnableButton(false);
    }
    CUndoController::instance().createUndoCommand(title() + QStringLiteral(" subconstrols reset"));
}

const GroupBoxMetrics& GroupBox::headerMetrics() const
{
    return kGroupBoxMetrics;
}

int GroupBox::targetHeight(bool unfolded) const
{
    return unfolded ? kUnfoldedHeight : kHeaderHeight;
}

void GroupBox::hideEnableButton()
{
    if (!m_enableButtonVisible)
        return;
    m_enableButtonVisible = false;
    m_enableButton->hide();
    refreshStyleRecursive();
}

void GroupBox::disableHoverMarker()
{
    if (!m_showHoverMarker)
        return;
    m_showHoverMarker = false;
    update();
}

void GroupBox::hideHoverStateLabel()
{
    m_hovered = false;
    updateWithAncestors(this);
}

void GroupBox::enableCollapseExpandAnimation(bool b)
{
    m_animationEnabled = b;
}

void GroupBox::lockSizeChangedSignal()
{
    // Each lock holds for its own time: an earlier lock running out does not
    // end a later one.
    ++m_sizeChangedLocks;
    // A resize is checked 200 ms after it happens. With a lock taken at 0 ms, a resize at 100 is
    // checked at 300 and stays silent, while one at 250 is checked at 450 and can be reported.
    QTimer::singleShot(kSizeSignalLockMs, this, &GroupBox::delayedUnlockSizeChangedSignal);
}

MirrorGroupBox* GroupBox::mirror() const
{
    return m_mirror.data();
}

void GroupBox::setMirror(MirrorGroupBox* mirror)
{
    m_mirror = mirror;
    if (!mirror)
        return;
    // The group only tells the mirror to refresh its style, while the mirror's clicks and toggles
    // set the group's fold state. setChecked emits nothing for an unchanged state, so clicked
    // followed by toggled folds once. The last connection makes the mirror's reset activate this
    // group's button and so run its resetSubControls.
    connect(this, &QGroupBox::clicked, mirror, &GroupBox::refreshStyle);
    connect(this, &QGroupBox::toggled, mirror, &GroupBox::refreshStyle);
    connect(mirror, &QGroupBox::clicked, this, &QGroupBox::setChecked);
    connect(mirror, &QGroupBox::toggled, this, &QGroupBox::setChecked);
    connect(mirror->resetButton(), &AbstractResetButton::activated, m_resetButton, &AbstractResetButton::activated);
}

void GroupBox::updateToolbarGeometry()
{
    if (!m_enableButton) {
        ASSERT(m_enableButton);
        return;
    }
    const GroupBoxMetrics& metrics = headerMetrics();
    m_enableButton->setGeometry(QRect(QPoint(metrics.switchX, metrics.switchY), kEnableButtonSize));
    if (!m_resetButton) {
        ASSERT(m_resetButton);
        return;
    }
    int y = 0;
    // In a group 300 wide with a button 40 wide, x becomes 300 - 40 - 1 + 3 = 262, or 284 when two
    // or more group boxes enclose the group.
    int correction = nestingDepth(this) < 2 ? 3 : 25;
    if (qobject_cast<TopLevelGroupBox*>(this)) {
        y = 9;
        correction = 3;
    }
    m_resetButton->move(width() - m_resetButton->width() - 1 + correction, y);
}

void GroupBox::refreshStyle()
{
    m_styleRefreshPending = false;
    setStyle(isActive());
    if (MirrorGroupBox* groupMirror = mirror())
        QTimer::singleShot(0, groupMirror, &GroupBox::refreshStyle);
}

void GroupBox::refreshStyleRecursive()
{
    refreshStyle();
    for (GroupBox* subGroup : findChildrenNoNestedGroups<GroupBox>(this))
        subGroup->refreshStyleRecursive();
}

// m_styleApplied stays false until the group has an object name, so a later call tries again even
// for the same state. The selector joins class and name, such as CGroupBox#toning, to aim the
// colour at this group.
void GroupBox::setStyle(bool active)
{
    if (m_styleApplied && active == m_activeStyle)
        return;
    m_activeStyle = active;
    ASSERT_X_RETURN(!objectName().isEmpty(), "can't set style that way");
    m_styleApplied = true;
    const QString sheet = QStringLiteral("%1#%2{color: %3;}")
                              .arg(QString::fromLatin1(metaObject()->className()), objectName(),
                                   active ? QStringLiteral("#ffffff") : QStringLiteral("#999999"));
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

bool GroupBox::hasHoveredSubGroup() const
{
    const QList<GroupBox*> groups = findChildren<GroupBox*>();
    return std::any_of(groups.begin(), groups.end(), [](const GroupBox* group) { return group->m_hovered; });
}

void GroupBox::pressEnableButtonByMode(int mode)
{
    pressEnableButton(mode == 2 ? m_resetButton->isResetNeeded() : mode == 0);
}

void GroupBox::scheduleStyleRefreshUpwards(QObject* object)
{
    // The climb goes on past a group with a refresh already queued, since groups further out may
    // have none. While the flag is set no second refresh is queued; refreshStyle clears it.
    for (QObject* current = object; current; current = current->parent()) {
        if (!current->isWidgetType())
            continue;
        auto* group = qobject_cast<GroupBox*>(current);
        if (!group || group->m_styleRefreshPending)
            continue;
        group->m_styleRefreshPending = true;
        QTimer::singleShot(0, group, &GroupBox::refreshStyle);
    }
}

void GroupBox::updateWithAncestors(QWidget* widget)
{
    if (!widget)
        return;
    widget->update();
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<GroupBox*>(ancestor))
            ancestor->update();
    }
}

// Folding only lowers the maximum, and Qt shrinks the widget to it. Unfolding has to lift the
// maximum before the resize, because a resize is cut to the maximum in force.
void GroupBox::applyFoldHeight(GroupBox* group, bool unfolded)
{
    if (!group)
        return;
    if (!unfolded) {
        group->setMaximumHeight(group->targetHeight(false));
        return;
    }
    group->setMaximumHeight(QWIDGETSIZE_MAX);
    group->resize(group->width(), group->minimumSizeHint().height());
}

GroupBox* GroupBox::parentGroupBox(QWidget* widget)
{
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* group = qobject_cast<GroupBox*>(ancestor))
            return group;
    }
    return nullptr;
}

// Counts plain QGroupBox ancestors too, unlike parentGroupBox, and leaves out the widget itself: a
// palette inside one palette has depth 1.
int GroupBox::nestingDepth(QWidget* widget)
{
    int depth = 0;
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<QGroupBox*>(ancestor))
            ++depth;
    }
    return depth;
}

void GroupBox::applyChildCheckState(QWidget* child, int mode)
{
    // The search begins at the child's parent, so passing a group acts on the group around it.
    GroupBox* group = child ? parentGroupBox(child) : nullptr;
    if (!group)
        return;
    CUndoSuspension suspension;
    group->pressEnableButtonByMode(mode);
}

void GroupBox::switchOnEnclosingGroup(QObject* object)
{
    if (object && object->isWidgetType())
        applyChildCheckState(static_cast<QWidget*>(object), 0);
}

void GroupBox::onAnimationStarted()
{
    emit beginToggled();
}

void GroupBox::onAnimationFinished()
{
    // The unfold ran to the content's height; later growth may use the
    // whole unfolded height.
    if (isChecked())
        setMaximumHeight(targetHeight(true));
    emit endToggled();
}

// Each resize queues a check, and the first to run takes the sum of the height changes so far;
// later ones find 0. Growing from 100 to 160 and back to 130 leaves 30 and emits once. A sum that
// meets a lock is dropped, not kept for later.
void GroupBox::delayedResizeEvent()
{
    if ((m_pendingHeightDelta > 0 || m_doubleClicked) && m_sizeChangedLocks == 0)
        emit sizeChanged(this);
    m_pendingHeightDelta = 0;
    m_doubleClicked = false;
}

void GroupBox::delayedUnlockSizeChangedSignal()
{
    if (m_sizeChangedLocks > 0)
        --m_sizeChangedLocks;
}

void GroupBox::onToggled(bool bUnfold)
{
    if (m_animationEnabled) {
        // Unfolding stops at the laid-out content, so the whole animation
        // time is visible.
        const int target = bUnfold ? std::min(targetHeight(true), std::max(kHeaderHeight, minimumSizeHint().height()))
                                   : targetHeight(false);
        // Content 420 high gives the target 420 and a hint of 10 gives 38. Content of 2600 is cut
        // to 2000, but a top-level group, with its limit of 3000, takes it whole.
        CAnimationManager::startAnimation(this, CAnimationManager::ResizeHeightNoLayout, kFoldAnimationMs,
                                          QEasingCurve(QEasingCurve::InQuad), target, QString(),
                                          QStringLiteral("PaletteWidget"));
        return;
    }
    emit beginToggled();
    applyFoldHeight(this, bUnfold);
    emit endToggled();
}

bool GroupBox::event(QEvent* event)
{
    const bool result = QGroupBox::event(event);
    // The content changed size: an unfolded group follows it at once, unless
    // an animation is driving its height.
    if (event->type() == QEvent::LayoutRequest && isChecked() && !CAnimationManager::isAnimationRunning(this)
        && maximumHeight() > kHeaderHeight) {
        // Cutting the hint to the maximum height keeps a resize that cannot take effect from being
        // requested again at every layout pass.
        const int wanted = std::min(minimumSizeHint().height(), maximumHeight());
        if (wanted != height())
            resize(width(), wanted);
    }
    return result;
}

bool GroupBox::isOnEnableButton(const QPoint& pos) const
{
    return m_enableButton && m_enableButton->rect().contains(m_enableButton->mapFrom(this, pos));
}

void GroupBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // An accepted press stays with this group, while an ignored one would travel on to an
    // enclosing group. The position is kept in both cases, since mouseReleaseEvent does nothing
    // without it.
    if (isOnEnableButton(pos))
        event->accept();
    else
        QGroupBox::mousePressEvent(event);
    m_pressPos = pos;
}

void GroupBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressPos)
        return;
    const QPoint pressPos = *m_pressPos;
    m_pressPos.reset();
    const QPoint pos = event->position().toPoint();
    if (isOnEnableButton(pos)) {
        event->accept();
        pressEnableButton(!isEnableButtonPressed());
        return;
    }
    // A click may slip by one pixel: from (10, 10) to (11, 10) the length is 1 and the group
    // toggles, to (11, 11) it is 2 and does not. Row 37 is the last header row.
    if (pos.y() < kHeaderHeight && (pos - pressPos).manhattanLength() < 2) {
        setChecked(!isChecked());
        m_resetButton->setEnabled(true);
        return;
    }
    QGroupBox::mouseReleaseEvent(event);
}

// QWidget's handler calls mousePressEvent, so the second release toggles the group again. Folding
// and unfolding can then cancel out in m_pendingHeightDelta, and the flag makes delayedResizeEvent
// report the size all the same.
void GroupBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    m_doubleClicked = true;
}

void GroupBox::updateResetButtonPainted()
{
    m_resetButton->setPainted(m_resetButton->isResetNeeded() || isEnableButtonPressed());
}

void GroupBox::mouseMoveEvent(QMouseEvent* event)
{
    QGroupBox::mouseMoveEvent(event);
    updateResetButtonPainted();
}

void GroupBox::enterEvent(QEnterEvent* event)
{
    m_hoverTimer.stop();
    updateResetButtonPainted();
    m_hovered = true;
    QWidget::enterEvent(event);
    updateWithAncestors(this);
    emit hoverStateLabelShown(this);
}

void GroupBox::leaveEvent(QEvent* event)
{
    m_hoverTimer.start(kHoverEndMs);
    m_resetButton->setPainted(false);
    QGroupBox::leaveEvent(event);
}

void GroupBox::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    if (!m_showHoverMarker || !(m_hovered || hasHoveredSubGroup()))
        return;
    QPainter painter(this);
    painter.setPen(m_hoverPen);
    const qreal x = headerMetrics().markerX;
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void GroupBox::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    updateToolbarGeometry();
    m_pendingHeightDelta += event->size().height() - event->oldSize().height();
    QTimer::singleShot(kResizeCheckMs, this, &GroupBox::delayedResizeEvent);
}

void GroupBox::showEvent(QShowEvent* event)
{
    // The first show takes the height straight from the fold state; later shows keep the height
    // the group has.
    if (m_applyFoldOnFirstShow) {
        applyFoldHeight(this, isChecked());
        m_applyFoldOnFirstShow = false;
    }
    QWidget::showEvent(event);
}

CEnableButton::CEnableButton(GroupBox* group)
    : QWidget(group)
    , m_group(group)
{
}

// Goes from a group's switch to its mirror's and stops at the first switch already in the wanted
// state, which would also end a chain that leads back.
void CEnableButton::setPressed(bool pressed)
{
    for (CEnableButton* button = this; button;) {
        if (pressed == button->m_pressed)
            return;
        button->m_pressed = pressed;
        button->update();
        MirrorGroupBox* groupMirror = button->m_group ? button->m_group->mirror() : nullptr;
        button = groupMirror ? groupMirror->enableButton() : nullptr;
    }
}

void CEnableButton::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Loaded once, at the first paint: a QPixmap may be created only after the application object
    // exists.
    static const QPixmap on(QStringLiteral(":/icons/settingsPanel/correction-switch-on.png"));
    static const QPixmap off(QStringLiteral(":/icons/settingsPanel/correction-switch-off.png"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pressed ? on : off);
}

CGroupBox::CGroupBox(QWidget* parent)
    : GroupBox(parent)
{
    // The base constructor has placed the buttons already, but a virtual call made there reaches
    // only GroupBox::headerMetrics. This second call applies the metrics of this class.
    updateToolbarGeometry();
}

void CGroupBox::setCEParameter(const CCEDualString& parameter)
{
    ASSERT_BARE(m_parameters.isEmpty());
    m_parameters.append(parameter);
}

void CGroupBox::setCEParameters(const CCEDualStringsList& parameters)
{
    ASSERT_BARE(m_parameters.isEmpty());
    m_parameters = parameters;
}

void CGroupBox::pressEnableButton(bool on)
{
    if (on == isEnableButtonPressed())
        return;
    setEnableButtonPressed(on);
    emitParameterSignal(on);
}

// The number of keys picks the signal; an empty list goes out through parametersChanged as well.
void CGroupBox::emitParameterSignal(bool active)
{
    if (m_parameters.size() == 1)
        emit parameterChanged(m_parameters.first(), active);
    else
        emit parametersChanged(m_parameters, active);
}

void CGroupBox::resetSubControls()
{
    GroupBox::resetSubControls();
    emit resetActivated(objectName(), m_parameters);
}

const GroupBoxMetrics& CGroupBox::headerMetrics() const
{
    return kCGroupBoxMetrics;
}

TopLevelGroupBox::TopLevelGroupBox(QWidget* parent)
    : GroupBox(parent)
{
    // Kept so that MirrorGroupBox can give the shrunken button its size back.
    m_savedResetButtonSize = m_resetButton->size();
    m_resetButton->resize(1, 1);
    m_showHoverMarker = false;
    m_enableButton->hide();
    // During the base constructor the cast to TopLevelGroupBox in updateToolbarGeometry fails,
    // because the object is still a plain GroupBox. Now it succeeds and the button moves to y 9.
    updateToolbarGeometry();
}

int TopLevelGroupBox::targetHeight(bool unfolded) const
{
    return unfolded ? kTopLevelUnfoldedHeight : kHeaderHeight;
}

MirrorGroupBox::MirrorGroupBox(QGroupBox* mirroredGroup, QWidget* parent)
    : TopLevelGroupBox(parent)
    , m_mirroredGroup(mirroredGroup)
{
    m_resetButton->resize(m_savedResetButtonSize);
    setProperty("noGUID", true);
    ASSERT_X_RETURN(mirroredGroup, "bug");
    setTitle(mirroredGroup->title());
    if (auto* group = qobject_cast<GroupBox*>(mirroredGroup))
        group->setMirror(this);
    // The name must not stay empty, because setStyle builds its selector from it. A group named
    // toning gives mirrorOf_toning.
    setObjectName(QStringLiteral("mirrorOf_") + mirroredGroup->objectName());
}

void MirrorGroupBox::setForcedHidden(bool hidden)
{
    if (auto* group = qobject_cast<GroupBox*>(m_mirroredGroup.data()))
        group->setForcedHidden(hidden);
}

bool MirrorGroupBox::isActive() const
{
    if (auto* group = qobject_cast<GroupBox*>(m_mirroredGroup.data()))
        return group->isActive();
    return GroupBox::isActive();
}

// Turns off the mirror's own switch only. It runs before the group's reset, because the GroupBox
// constructor made this connection before setMirror added the forwarding one, and Qt calls slots
// in the order of connection.
void MirrorGroupBox::resetSubControls()
{
    emit resetActivated0();
    CUndoSuspension suspension;
    pressEnableButton(false);
}

// Folds on the press, not on the release. The base handler is left out, so m_pressPos stays empty
// and the inherited mouseReleaseEvent returns at once; otherwise one click would toggle the mirror
// as well.
void MirrorGroupBox::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() >= kHeaderHeight)
        return;
    if (m_mirroredGroup)
        m_mirroredGroup->setChecked(!m_mirroredGroup->isChecked());
    emit headerClicked();
}

void MirrorGroupBox::mouseMoveEvent(QMouseEvent* event)
{
    QGroupBox::mouseMoveEvent(event);
    m_resetButton->setPainted(m_resetButton->isResetNeeded() || isEnableButtonPressed());
    // For a mirrored GroupBox its reset state replaces the mirror's own, set just before.
    if (auto* group = qobject_cast<GroupBox*>(m_mirroredGroup.data()))
        m_resetButton->setPainted(group->resetButton()->isResetNeeded() || isEnableButtonPressed());
}
