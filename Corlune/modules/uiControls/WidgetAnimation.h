#pragma once

// Shows and hides one panel by animating its fixed height (vertical) or
// width (horizontal) between 0 and a full size, while the panel's layout is
// laid out at the full size, so that the content slides in and out instead of
// being squeezed. Further widgets can follow the panel's size.

#include <QMap>
#include <QPair>
#include <QVariantAnimation>

class CWidgetAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    // The panel owns the animation and is hidden by it.
    CWidgetAnimation(QWidget* widget, int fullSize);

    bool setWidget(QWidget* widget);
    // A follower: its size never goes past `limit` (see the subclasses);
    // needs 0 <= limit < second.
    bool addWidget(QWidget* widget, int limit, int second);

    virtual void animateShow();
    virtual void animateHide();
    void animateTo(bool show);
    // Sets the state without animating, resizing or showing anything.
    void setShown(bool shown);

    bool isShown() const { return m_shown; }
    bool isShowing() const { return isRunning() && m_shown; }
    bool isHiding() const { return isRunning() && !m_shown; }
    bool isRunning() const { return state() == Running; }
    int currentSize() const { return m_currentSize; }
    int fullSize() const { return m_fullSize; }

    virtual void loadAnimationParameters();
    virtual void setLayoutEnabled(bool enabled);

public slots:
    virtual void onFinished();

protected:
    void updateState(State newState, State oldState) override;
    void updateCurrentValue(const QVariant&) override {}
    void setExtraVisible(bool visible);

    int m_collapsedSize = 0;
    int m_fullSize;
    int m_currentSize = 0;
    QWidget* m_widget;
    bool m_shown = false;
    QMap<QWidget*, QPair<int, int>> m_extraWidgets;
};

class CWidgetVerticalAnimation : public CWidgetAnimation
{
    Q_OBJECT
public:
    using CWidgetAnimation::CWidgetAnimation;

protected:
    // A follower never gets lower than its limit.
    void updateCurrentValue(const QVariant& value) override;
};

class CWidgetHorizontalAnimation : public CWidgetAnimation
{
    Q_OBJECT
public:
    using CWidgetAnimation::CWidgetAnimation;

protected:
    // A follower never gets wider than its limit.
    void updateCurrentValue(const QVariant& value) override;
};
