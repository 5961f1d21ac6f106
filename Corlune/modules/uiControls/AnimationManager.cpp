/*
 * Runs size and opacity animations on widgets and keeps one map entry per animated object.
 * startAnimation builds the animation for a type, removes the target's former one and hands the
 * new one to registerAnimation, which applies the parameter file, connects the signals and starts
 * it; startPropertyAnimation does the same with an animation made by the caller. A normal end goes
 * through onAnimationFinished and finalizeAnimation, while replacement, stopAnimation and the
 * target's destruction go straight to cleanupWidgetData. The animation classes do the widget work
 * in updateCurrentValue and updateState, so showing, hiding and layout locking follow the
 * animation's state.
 */
#include "AnimationManager.h"

#include "AnimationParameters.h"

#include <loggerSupport/qovLog.h>

#include <QLayout>
#include <QMap>
#include <QMetaMethod>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

constexpr int kDefaultDurationMs = 250;
constexpr int kWidgetSizeMaximum = QWIDGETSIZE_MAX;

class CPredefinedAnimation : public QVariantAnimation
{
public:
    CPredefinedAnimation(CAnimationManager::AnimationType type, QWidget* target, QObject* parent)
        : QVariantAnimation(parent)
        , m_type(type)
        , m_target(target)
    {
    }
    CAnimationManager::AnimationType type() const { return m_type; }
    QWidget* target() const { return m_target.data(); }

    static CPredefinedAnimation* createFromFactory(CAnimationManager::AnimationType type, QObject* target,
                                                   const QVariant& value, QObject* parent);

protected:
    CAnimationManager::AnimationType m_type;
    QPointer<QWidget> m_target;
};

class CResizeAnimation : public CPredefinedAnimation
{
public:
    // The layout is managed for the even types up to 10: ResizeHeight (4) manages it,
    // ResizeHeightNoLayout (5) does not.
    CResizeAnimation(CAnimationManager::AnimationType type, QWidget* target, QObject* parent)
        : CPredefinedAnimation(type, target, parent)
        , m_manageLayout(type % 2 == 0 && type <= CAnimationManager::ResizeWidth)
        , m_horizontal(type >= CAnimationManager::ExpandWidth && type <= CAnimationManager::ResizeWidthNoLayout)
    {
    }
    bool isHorizontal() const { return m_horizontal; }

    static CResizeAnimation* createFromFactory(CAnimationManager::AnimationType type, QWidget* widget,
                                               const QVariant& value, QObject* parent)
    {
        if (!widget)
            return nullptr;
        auto* animation = new CResizeAnimation(type, widget, parent);
        const bool horizontal = animation->m_horizontal;
        const int current = horizontal ? widget->geometry().width() : widget->geometry().height();
        switch (animation->kind()) {
        case Kind::Expand:
            // An expansion runs from 0 whatever the present size; collapse and resize start from
            // the present size, which may be the middle of an animation about to be replaced.
            animation->setStartValue(0);
            animation->setEndValue(getOptimalMaxVal(widget, horizontal, value));
            break;
        case Kind::Collapse:
            animation->setStartValue(current);
            animation->setEndValue(0);
            break;
        case Kind::Resize:
            animation->setStartValue(current);
            animation->setEndValue(getOptimalMinVal(widget, horizontal, value));
            break;
        }
        return animation;
    }

protected:
    void updateCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const int size = value.toInt(&ok);
        if (!m_target || !ok)
            return;
        // Resize moves only the maximum, so the widget may still be smaller; expand and collapse
        // fix minimum and maximum together, and the last value stays in force after the end.
        if (kind() == Kind::Resize) {
            if (m_horizontal)
                m_target->setMaximumWidth(size);
            else
                m_target->setMaximumHeight(size);
        } else if (m_horizontal) {
            m_target->setFixedWidth(size);
        } else {
            m_target->setFixedHeight(size);
        }
    }

    void updateState(State newState, State oldState) override
    {
        if (m_target) {
            QLayout* layout = m_target->layout();
            const bool managed = m_manageLayout && layout;
            if (newState == Running) {
                if (kind() == Kind::Expand)
                    m_target->setVisible(true);
                const bool growing = endValue().toInt() > startValue().toInt();
                // A growing widget gets its children placed once at the end size and the layout is
                // then switched off, so the children stay put while the widget's edge moves. A
                // shrinking one keeps its present arrangement.
                if (managed && (kind() == Kind::Expand || (kind() == Kind::Resize && growing)))
                    layOutAtEndSize(layout);
                if (managed)
                    layout->setEnabled(false);
            } else if (newState == Stopped) {
                // Stopped is reached by an early stop() as well as by a normal end, so a replaced
                // collapse also hides its widget and unlocks its layout.
                if (kind() == Kind::Collapse)
                    m_target->setVisible(false);
                if (managed) {
                    layout->setEnabled(true);
                    layout->activate();
                }
            }
        }
        QVariantAnimation::updateState(newState, oldState);
    }

private:
    enum class Kind
    {
        Expand,
        Collapse,
        Resize
    };
    Kind kind() const
    {
        // The width types repeat the height types six places later: CollapseWidth is 8, 8 % 6 = 2,
        // a collapse.
        switch (m_type % 6) {
        case 0:
        case 1:
            return Kind::Expand;
        case 2:
        case 3:
            return Kind::Collapse;
        default:
            return Kind::Resize;
        }
    }

    void layOutAtEndSize(QLayout* layout) const
    {
        // Only the animated axis takes the end size; a widget 300 wide and 0 high expanding to 120
        // is laid out in 300 x 120.
        QRect area = m_target->rect();
        if (m_horizontal)
            area.setWidth(endValue().toInt());
        else
            area.setHeight(endValue().toInt());
        layout->setGeometry(area);
    }

    bool m_manageLayout;
    bool m_horizontal;
};

class COpacityAnimation : public CPredefinedAnimation
{
public:
    using CPredefinedAnimation::CPredefinedAnimation;

    static COpacityAnimation* createFromFactory(CAnimationManager::AnimationType type, QObject* target, QObject* parent)
    {
        if (!target || type < CAnimationManager::FadeIn || type > CAnimationManager::FadeOutKeepVisibility)
            return nullptr;
        // Only a property declared in the class's meta-object counts; one added with setProperty
        // at run time is not found here.
        const bool hasOpacity = target->metaObject()->indexOfProperty("opacity") >= 0;
        ASSERT_X_RETURN_VALUE(hasOpacity, "opacity property isn't defined in target widget", nullptr);
        auto* animation = new COpacityAnimation(type, qobject_cast<QWidget*>(target), parent);
        const bool fadeIn = type <= CAnimationManager::FadeInKeepVisibility;
        animation->setStartValue(fadeIn ? 0.0 : 1.0);
        animation->setEndValue(fadeIn ? 1.0 : 0.0);
        return animation;
    }

protected:
    void updateCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double opacity = value.toDouble(&ok);
        if (m_target && ok)
            m_target->setProperty("opacity", opacity);
    }

    void updateState(State newState, State oldState) override
    {
        if (m_target) {
            // The KeepVisibility types match neither test, so they change the opacity and leave
            // the widget shown or hidden as it was.
            if (m_type == CAnimationManager::FadeIn && newState == Running)
                m_target->setVisible(true);
            if (m_type == CAnimationManager::FadeOut && newState == Stopped)
                m_target->setVisible(false);
        }
        QVariantAnimation::updateState(newState, oldState);
    }
};

CPredefinedAnimation* CPredefinedAnimation::createFromFactory(CAnimationManager::AnimationType type, QObject* target,
                                                              const QVariant& value, QObject* parent)
{
    if (!target)
        return nullptr;
    if (type >= CAnimationManager::ExpandHeight && type <= CAnimationManager::ResizeWidthNoLayout)
        return CResizeAnimation::createFromFactory(type, qobject_cast<QWidget*>(target), value, parent);
    if (type >= CAnimationManager::FadeIn && type <= CAnimationManager::FadeOutKeepVisibility)
        return COpacityAnimation::createFromFactory(type, target, parent);
    ASSERT_X(false, "Animation type not implemented");
    return nullptr;
}

} // namespace

class CAnimationManager::pimpl
{
public:
    // Keyed by address; the animation is held weakly, so an entry whose animation was deleted
    // elsewhere reads as null, not as a dangling pointer.
    QMap<QObject*, QPointer<QVariantAnimation>> m_animations;
    const QByteArray m_startedMethod = "onAnimationStarted";
    const QByteArray m_finishedMethod = "onAnimationFinished";
};

CAnimationManager::CAnimationManager()
    : d(std::make_unique<pimpl>())
{
}

CAnimationManager::~CAnimationManager() = default;

bool CAnimationManager::startAnimation(QObject* target, AnimationType type, const QVariant& value, const QString& name,
                                       const QString& group)
{
    return startAnimation(target, type, kDefaultDurationMs, QEasingCurve(QEasingCurve::Linear), value, name, group);
}

bool CAnimationManager::startAnimation(QObject* target, AnimationType type, int durationMs, const QEasingCurve& curve,
                                       const QVariant& value, const QString& name, const QString& group)
{
    if (!target)
        return false;
    CAnimationManager& manager = instance();
    // Made before the former animation is touched: a failure leaves that one running, and a
    // collapse that interrupts an expansion at 60 of 100 starts from 60.
    CPredefinedAnimation* animation = CPredefinedAnimation::createFromFactory(type, target, value, &manager);
    if (!animation)
        return false;
    manager.cleanupWidgetData(target, true);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    manager.registerAnimation(target, animation, name, group);
    return true;
}

void CAnimationManager::startPropertyAnimation(QObject* target, QPropertyAnimation* animation, const QString& name,
                                               const QString& group)
{
    if (!target || !animation)
        return;
    ASSERT_BARE(animation->targetObject() == target);
    CAnimationManager& manager = instance();
    manager.cleanupWidgetData(target, true);
    manager.registerAnimation(target, animation, name, group);
}

bool CAnimationManager::isAnimationRunning(QObject* target)
{
    if (!target)
        return false;
    const auto& animations = instance().d->m_animations;
    const auto found = animations.constFind(target);
    if (found == animations.constEnd() || !found.value())
        return false;
    return found.value()->state() == QAbstractAnimation::Running;
}

void CAnimationManager::stopAnimation(QObject* target)
{
    instance().cleanupWidgetData(target, true);
}

void CAnimationManager::registerAnimation(QObject* target, QVariantAnimation* animation, const QString& name,
                                          const QString& group)
{
    if (!target || !animation)
        return;
    // Without a group the target's object name selects the section; an unnamed target then gets no
    // overrides.
    const QString parametersGroup = group.isEmpty() ? target->objectName() : group;
    const QString parametersName = name.isEmpty() ? QStringLiteral("animation") : name;
    CAnimationParameters(parametersGroup)
        .applyToAnimation(parametersGroup, animation, animation->easingCurve(), parametersName);
    // Qt clears the QPointers to an object before it emits destroyed, so stopping the animation
    // here no longer reaches the dying widget; the entry is found by the object's address alone.
    connect(target, &QObject::destroyed, this, [this](QObject* object) { cleanupWidgetData(object, true); });
    connect(animation, &QAbstractAnimation::finished, this, &CAnimationManager::onAnimationFinished);
    d->m_animations.insert(target, animation);
    // The target hears of the start before start() is called, so for a fresh animation
    // isAnimationRunning() is still false inside onAnimationStarted().
    notify(target, d->m_startedMethod);
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

void CAnimationManager::cleanupWidgetData(QObject* pObj, bool bDestroyAnimationObject)
{
    if (!pObj)
        return;
    const auto found = d->m_animations.find(pObj);
    if (found == d->m_animations.end())
        return;
    QPointer<QVariantAnimation> animation = found.value();
    // The entry goes first, so a nested call for the same object finds nothing and returns.
    d->m_animations.erase(found);
    if (animation) {
        // Cut off before stop(), so that no finished signal can reach onAnimationFinished for an
        // animation ended early. stop() must precede delete: it lets the derived updateState hide
        // the widget or re-enable the layout, which the base class destructor could not.
        disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        if (bDestroyAnimationObject)
            delete animation.data();
    }
    // Drops the destroyed connection too; otherwise each new animation on the same object would
    // add another.
    disconnect(pObj, nullptr, this, nullptr);
}

void CAnimationManager::onAnimationFinished()
{
    QObject* source = sender();
    if (!source)
        return;
    QWidget* target = nullptr;
    // dynamic_cast is needed because CPredefinedAnimation has no Q_OBJECT, which qobject_cast
    // relies on.
    if (auto* predefined = dynamic_cast<CPredefinedAnimation*>(source)) {
        target = predefined->target();
    } else if (auto* property = qobject_cast<QPropertyAnimation*>(source)) {
        target = qobject_cast<QWidget*>(property->targetObject());
    } else {
        ASSERT_X(false, "unknown animation type");
        source->deleteLater();
        return;
    }
    if (!target) {
        finalizeAnimation(nullptr);
        source->deleteLater();
        return;
    }
    finalizeAnimation(target);
    // deleteLater, since the animation is still emitting the signal that led here.
    source->deleteLater();
}

void CAnimationManager::finalizeAnimation(QWidget* widget)
{
    ASSERT_BARE(widget);
    if (!widget)
        return;
    // The target's own method runs while the entry is still present; the signal comes after its
    // removal, so a listener may start the next animation on this widget without this call
    // removing it.
    notify(widget, d->m_finishedMethod);
    cleanupWidgetData(widget, false);
    emit animationFinished(widget);
}

void CAnimationManager::notify(QObject* target, const QByteArray& method) const
{
    if (!target)
        return;
    // Matched by exact signature, such as onAnimationFinished(), so a method with required
    // parameters is not called; a target without the method is skipped.
    const QByteArray signature = method + "()";
    const int index = target->metaObject()->indexOfMethod(signature.constData());
    if (index >= 0)
        target->metaObject()->method(index).invoke(target, Qt::DirectConnection);
}

int getOptimalMaxVal(QWidget* widget, bool horizontal, const QVariant& value)
{
    ASSERT_BARE(widget);
    if (!widget)
        return 0;
    bool ok = false;
    int result = value.toInt(&ok);
    if (!ok) {
        const QSize geometry = widget->geometry().size();
        const QSize hint = widget->sizeHint();
        const QSize maximum = widget->maximumSize();
        // Tries the sizes in turn until one is above 0: a widget collapsed to height 0 with a hint
        // of 80 gives 80.
        result = horizontal ? geometry.width() : geometry.height();
        if (result <= 0)
            result = horizontal ? hint.width() : hint.height();
        if (result <= 0)
            result = horizontal ? maximum.width() : maximum.height();
    }
    if (result == kWidgetSizeMaximum) {
        // Never animate to the widget-size maximum: stop at the height (or
        // width) the content asks for once laid out.
        ASSERT_BARE(result != kWidgetSizeMaximum);
        // With a layout hint of 200 x 80 and a minimum hint of 50 x 90 the height becomes 90. An
        // invalid hint of -1 ends as 0.
        QSize laidOut = widget->layout() ? widget->layout()->totalSizeHint() : widget->minimumSizeHint();
        laidOut = laidOut.expandedTo(widget->minimumSizeHint());
        result = std::max(0, horizontal ? laidOut.width() : laidOut.height());
    }
    return result;
}

int getOptimalMinVal(QWidget* widget, bool horizontal, const QVariant& value)
{
    ASSERT_BARE(widget);
    if (!widget)
        return 0;
    bool ok = false;
    const int result = value.toInt(&ok);
    if (ok)
        return result;
    return horizontal ? widget->minimumSize().width() : widget->minimumSize().height();
}
