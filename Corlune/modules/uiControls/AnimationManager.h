#pragma once

// The process-wide runner of one-shot widget animations.
//
// At most one animation runs per object: a new one replaces the running one
// (stopped and deleted at once, without notifications). A target that
// declares the slots or invokable methods onAnimationStarted() and
// onAnimationFinished() is called when its animation starts and when it
// finishes normally; animationFinished(widget) follows a normal finish only.
// Durations and easing curves may be overridden from the animation
// parameters file by group and name.

#include <utilsDll/tasks/singleton.h>

#include <QEasingCurve>
#include <QObject>
#include <QVariant>

#include <memory>

class QPropertyAnimation;
class QVariantAnimation;
class QWidget;

class CAnimationManager : public QObject, public Singleton<CAnimationManager>
{
    Q_OBJECT
    friend class Singleton<CAnimationManager>;

public:
    // The numbers are fixed: callers pass them. Even types up to 10 lay the
    // widget's layout out at the end size; 0-5 vertical, 6-11 horizontal;
    // 12-15 animate the property "opacity".
    enum AnimationType
    {
        ExpandHeight = 0,
        ExpandHeightNoLayout = 1,
        CollapseHeight = 2,
        CollapseHeightNoLayout = 3,
        ResizeHeight = 4,
        ResizeHeightNoLayout = 5,
        ExpandWidth = 6,
        ExpandWidthNoLayout = 7,
        CollapseWidth = 8,
        CollapseWidthNoLayout = 9,
        ResizeWidth = 10,
        ResizeWidthNoLayout = 11,
        FadeIn = 12,
        FadeInKeepVisibility = 13,
        FadeOut = 14,
        FadeOutKeepVisibility = 15,
    };

    ~CAnimationManager() override;

    // 250 ms, linear.
    static bool startAnimation(QObject* target, AnimationType type, const QVariant& value = QVariant(),
                               const QString& name = QString(), const QString& group = QString());
    // `value` is an optional end size for the expand and resize types. False
    // (and a running animation left alone) when the animation cannot be made.
    static bool startAnimation(QObject* target, AnimationType type, int durationMs, const QEasingCurve& curve,
                               const QVariant& value = QVariant(), const QString& name = QString(),
                               const QString& group = QString());
    // Takes ownership of `animation`.
    static void startPropertyAnimation(QObject* target, QPropertyAnimation* animation, const QString& name = QString(),
                                       const QString& group = QString());
    static bool isAnimationRunning(QObject* target);
    static void stopAnimation(QObject* target);

    void registerAnimation(QObject* target, QVariantAnimation* animation, const QString& name, const QString& group);
    void finalizeAnimation(QWidget* widget);

signals:
    void animationFinished(QWidget* pFor);

public slots:
    void cleanupWidgetData(QObject* pObj, bool bDestroyAnimationObject = true);
    void onAnimationFinished();

private:
    CAnimationManager();
    void notify(QObject* target, const QByteArray& method) const;

    class pimpl;
    std::unique_ptr<pimpl> d;
};

// The end size of the expand types: `value` when it is an int, else the
// widget's geometry, size hint or maximum size along the axis. The widget-size
// maximum is replaced by the size its layout asks for.
int getOptimalMaxVal(QWidget* widget, bool horizontal, const QVariant& value);
// The end size of the resize types: `value` when it is an int, else the
// widget's minimum size along the axis.
int getOptimalMinVal(QWidget* widget, bool horizontal, const QVariant& value);
