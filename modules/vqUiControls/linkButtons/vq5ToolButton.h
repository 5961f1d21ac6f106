#pragma once

#include <linkButtons/vq5LinkButton.h>

#include <QPointer>

class QAction;

// A link button with a 44 x 44 icon bound to a default action: it mirrors
// the action's enabled, checkable and checked state and its tips (and, by
// content mode, its icon and text), and a click triggers the action once.
// Named "CRetinaToolButton<n>" like every tool button of the program and
// kept unshifted when pressed. Never ignores input.
class CVQ5ToolButton : public CVQ5LinkButton
{
    Q_OBJECT
public:
    // What updateContent copies besides state and tips.
    enum ContentMode
    {
        ContentStateOnly = 0,
        ContentIcon = 1,
        ContentIconAndText = 2,
    };

    explicit CVQ5ToolButton(QWidget* parent = nullptr);
    CVQ5ToolButton(const QString& normal, const QString& hover, const QString& pressed, QWidget* parent = nullptr);
    ~CVQ5ToolButton() override;

    QAction* defaultAction() const;
    void setContentMode(int mode);
    int contentMode() const { return m_contentMode; }

    bool acceptsMenuAction(QAction* action) const override;

public slots:
    void setDefaultAction(QAction* action);
    void setIgnoreInputEvents(bool ignore) override;
    void markAsPressed();
    void markAsUnpressed();
    void defaultActionTriggered();
    void updateContent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void nextCheckState() override;

private:
    void setUp();
    void triggerFromButton();

    QPointer<QAction> m_defaultAction;
    int m_contentMode = ContentStateOnly;
    bool m_firstShowPending = true;
    // The button's own click is triggering the action: that click is the one clicked().
    bool m_triggeringAction = false;
};
