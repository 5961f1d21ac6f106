#pragma once

// The foldable palettes of the settings panels.
//
// A GroupBox's checked state is its fold state (checked = unfolded). Its
// 38-pixel header carries an enable switch at the left and a group reset
// button at the right; a click in the header folds or unfolds it with a short
// height animation, a click on the switch turns the group's correction on or
// off. While the mouse is over it a thin marker line is drawn near its left
// edge; its title is white while it holds the exclusive highlight.

#include "ResetButton.h"

#include <keys/CEDualString.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <QGroupBox>
#include <QPen>
#include <QPointer>
#include <QVariant>

#include <optional>

class CEnableButton;
class IProcessEngine;
class MirrorGroupBox;

struct GroupBoxMetrics
{
    float markerX;
    int switchX;
    int switchY;
};

class GroupBox : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 38;
    enum RestoreFlag
    {
        RestoreFoldState = 1,
        RestoreEnableState = 2
    };

    explicit GroupBox(QWidget* parent = nullptr);
    ~GroupBox() override;

    // {"checked": unfolded, "enabled": switch on}.
    virtual QVariant saveState() const;
    virtual void restoreState(int flags, const QVariant& state);
    // While hidden by its owner, requests to show the group are ignored.
    virtual void setForcedHidden(bool hidden);
    void setHiddenState(bool hidden) { setForcedHidden(hidden); }
    bool isForcedHidden() const { return m_forcedHidden; }
    // The exclusive highlight is held by this group or a widget inside it.
    virtual bool isActive() const;
    // Resets every control of the group (nested groups too) as one undo step.
    virtual void resetSubControls();
    virtual const GroupBoxMetrics& headerMetrics() const;
    // Maximum height when unfolded or folded.
    virtual int targetHeight(bool unfolded) const;

    // Not virtual: no parameter signals. Switching on switches on the
    // enclosing groups first, outermost first.
    void setEnableButtonPressed(bool on);
    bool isEnableButtonPressed() const;
    // Making the group checkable keeps its fold state (QGroupBox would
    // unfold it).
    void setCheckable(bool checkable);
    void hideEnableButton();
    bool isEnableButtonVisible() const { return m_enableButtonVisible; }
    void disableHoverMarker();
    void hideGuideLine() { disableHoverMarker(); }
    bool isHoverMarkerShown() const { return m_showHoverMarker; }
    bool isHovered() const { return m_hovered; }
    // No sizeChanged for 400 ms.
    void lockSizeChangedSignal();
    void suspendSizeChangedSignal() { lockSizeChangedSignal(); }

    MirrorGroupBox* mirror() const;
    void setMirror(MirrorGroupBox* mirror);
    GroupResetButton* resetButton() const { return m_resetButton; }
    CEnableButton* enableButton() const { return m_enableButton; }

    // The category headers above and below the palette; the panel fills them
    // and its scroll area sums the heights of their visible members.
    QList<QPointer<QWidget>>& stackedAboveWidgets() { return m_stackedAbove; }
    QList<QPointer<QWidget>>& stackedBelowWidgets() { return m_stackedBelow; }

    void updateToolbarGeometry();
    void refreshStyle();
    void refreshStyleRecursive();
    using QWidget::setStyle;
    void setStyle(bool active);

    bool hasHoveredSubGroup() const;
    void pressEnableButtonByMode(int mode);

    static void scheduleStyleRefreshUpwards(QObject* object);
    static void updateWithAncestors(QWidget* widget);
    // Without animation or signals.
    static void applyFoldHeight(GroupBox* group, bool unfolded);
    static GroupBox* parentGroupBox(QWidget* widget);
    static int nestingDepth(QWidget* widget);
    // Mode 0 switches the child's group on, mode 2 asks its reset button,
    // any other switches it off; undo recording is suspended meanwhile.
    static void applyChildCheckState(QWidget* child, int mode);
    static void switchOnEnclosingGroup(QObject* object);

    // Descendants of type T whose nearest enclosing GroupBox is `group`.
    template <class T>
    static QList<T*> findChildrenNoNestedGroups(GroupBox* group)
    {
        QList<T*> found;
        if (!group)
            return found;
        const QList<T*> all = group->findChildren<T*>();
        for (T* child : all) {
            GroupBox* owner = parentGroupBox(child);
            ASSERT_X_CONTINUE(owner, "findChildren bug?");
            if (owner == group)
                found.append(child);
        }
        return found;
    }

    // Folding and unfolding animate.
    bool isCollapseExpandAnimationEnabled() const { return m_animationEnabled; }

signals:
    void beginToggled();
    void endToggled();
    void sizeChanged(GroupBox* w);
    void hoverStateLabelShown(GroupBox* w);
    void resetActivated0();
    void enableButtonToggled(bool on);

public slots:
    virtual void pressEnableButton(bool on);
    void setVisible(bool visible) override;
    void hideHoverStateLabel();
    void enableCollapseExpandAnimation(bool b = true);

private slots:
    void onAnimationStarted();
    void onAnimationFinished();
    void delayedResizeEvent();
    void delayedUnlockSizeChangedSignal();
    void onToggled(bool bUnfold);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    bool isOnEnableButton(const QPoint& pos) const;
    void updateResetButtonPainted();

    QPen m_hoverPen;
    GroupResetButton* m_resetButton = nullptr;
    CEnableButton* m_enableButton = nullptr;
    bool m_animationEnabled = true;
    bool m_applyFoldOnFirstShow = true;
    bool m_hovered = false;
    SingleshotTimer m_hoverTimer;
    QPointer<MirrorGroupBox> m_mirror;
    std::optional<QPoint> m_pressPos;
    bool m_forcedHidden = false;
    bool m_enableButtonVisible = true;
    int m_sizeChangedLocks = 0;
    int m_pendingHeightDelta = 0;
    bool m_doubleClicked = false;
    bool m_showHoverMarker = true;
    bool m_styleRefreshPending = false;
    bool m_activeStyle = false;
    bool m_styleApplied = false;
    QList<QPointer<QWidget>> m_stackedAbove;
    QList<QPointer<QWidget>> m_stackedBelow;
};

// The 24 x 13 switch in a group's header; the group handles its clicks.
class CEnableButton : public QWidget
{
public:
    explicit CEnableButton(GroupBox* group);

    bool isPressed() const { return m_pressed; }
    // Repaints; the switch of the group's mirror follows.
    void setPressed(bool pressed);
    void setEnableButtonPressed(bool pressed) { setPressed(pressed); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    GroupBox* m_group;
};

// A palette whose switch stands for one or several engine parameters.
class CGroupBox : public GroupBox
{
    Q_OBJECT
public:
    explicit CGroupBox(QWidget* parent = nullptr);

    void setCEParameter(const CCEDualString& parameter);
    void setCEParameters(const CCEDualStringsList& parameters);
    const CCEDualStringsList& ceParameters() const { return m_parameters; }
    // Emits parameterChanged for one key, parametersChanged otherwise.
    void emitParameterSignal(bool active);

    // The panel's engine, set after construction; null before.
    void setProcessEngine(IProcessEngine* engine) { m_processEngine = engine; }
    IProcessEngine* processEngine() const { return m_processEngine; }

    void pressEnableButton(bool on) override;
    void resetSubControls() override;
    const GroupBoxMetrics& headerMetrics() const override;

signals:
    void parameterChanged(CCEDualString parameter, bool active);
    void parametersChanged(CCEDualStringsList parameters, bool active);
    void resetActivated(QString name, CCEDualStringsList parameters);

private:
    CCEDualStringsList m_parameters;
    IProcessEngine* m_processEngine = nullptr;
};

// The outermost palettes: no switch, no visible reset button, no hover
// marker, a larger unfolded height.
class TopLevelGroupBox : public GroupBox
{
    Q_OBJECT
public:
    explicit TopLevelGroupBox(QWidget* parent = nullptr);
    int targetHeight(bool unfolded) const override;

protected:
    QSize m_savedResetButtonSize;
};

// The pinned header of a scrolled palette: clicks fold the mirrored group,
// its reset button resets the mirrored group.
class MirrorGroupBox : public TopLevelGroupBox
{
    Q_OBJECT
public:
    MirrorGroupBox(QGroupBox* mirroredGroup, QWidget* parent = nullptr);

    QGroupBox* mirroredGroup() const { return m_mirroredGroup.data(); }
    QVariant saveState() const override { return QVariant(); }
    void restoreState(int, const QVariant&) override {}
    void setForcedHidden(bool hidden) override;
    bool isActive() const override;
    // The mirror has no controls of its own: it records no undo step, so a
    // reset from the mirror is the mirrored group's one step.
    void resetSubControls() override;

signals:
    void headerClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QGroupBox> m_mirroredGroup;
};
