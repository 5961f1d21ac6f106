#pragma once

// The reset arrows of the settings controls and the label that previews a
// slider without its correction while it is held down.
//
// A reset button is drawn and clickable only while it is painted. The
// button in a group's header (GroupResetButton) links the group's other
// reset buttons to itself on its first show; they report to it whenever
// their control changes.

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

class IResetable;
class QComboBox;

class AbstractResetButton : public QToolButton
{
    Q_OBJECT
public:
    explicit AbstractResetButton(QWidget* parent = nullptr);

    void setPainted(bool painted);
    bool isPainted() const { return m_painted; }
    // For buttons that only take part in group resets: never drawn, never
    // clicked; no way back.
    void setNeverPainted();
    bool isNeverPainted() const { return m_neverPainted; }

    void setGroupResetButton(AbstractResetButton* groupButton);
    AbstractResetButton* groupResetButton() const { return m_groupResetButton.data(); }
    void updateGroupResetButton(bool painted);

    // An empty object name becomes resetName(), or "reset_<n>" with a
    // process-wide counter when that is empty too.
    void ensureObjectName();

    // Emits activated() on every reset button below `root` but `except`.
    static void activateOtherResetButtons(AbstractResetButton* except, QObject* root);

    // Whether the control behind the button differs from its default.
    virtual bool isResetNeeded() const = 0;
    virtual QString resetName() const = 0;

    // The reset arrow shared by every reset button.
    static const QIcon& resetIcon();

signals:
    void activated();
    void isPaintedChanged(bool painted);

public slots:
    void updatePaintedState();
    void notifyGroupResetButton();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isDrawn() const { return m_painted && !m_neverPainted; }

    QPointer<AbstractResetButton> m_groupResetButton;
    bool m_painted = false;
    bool m_neverPainted = false;
};

// The header button of a GroupBox; activating it resets the whole group.
class GroupResetButton : public AbstractResetButton
{
    Q_OBJECT
public:
    explicit GroupResetButton(QWidget* parent = nullptr);

    // Links the group's own reset buttons and the header buttons of its
    // direct sub-groups to this one; repeated at each show until one linked.
    void subscribeChildResets();
    bool isSubscribed() const { return m_subscribed; }

    bool isResetNeeded() const override { return true; }
    // "<group object name>_reset", empty outside a group.
    QString resetName() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_subscribed = false;
};

// Resets one control; the target must outlive the button.
class ResetButton : public AbstractResetButton
{
    Q_OBJECT
public:
    explicit ResetButton(IResetable* target);

    bool isResetNeeded() const override;
    QString resetName() const override;
    IResetable* target() const { return m_target; }

private:
    IResetable* m_target;
};

// A reset button that follows a combo box's current item; starts hidden.
class ComboBoxResetButton : public ResetButton
{
    Q_OBJECT
public:
    ComboBoxResetButton(IResetable* target, QComboBox* comboBox);
};

// A slider's label: held down with the left button it asks to preview the
// picture without the slider's correction, released it asks to apply it again.
// Grey, lighter while pressed, white while it holds the exclusive highlight.
class ResetLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ResetLabel(QWidget* parent = nullptr);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    QColor color() const { return m_color; }
    void press();
    void release();
    void updateColor();

public slots:
    void highlightExclusive();

signals:
    void temporaryResetCorrection();
    void reapplyCorrection();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    QColor m_color;
};

// A horizontal box layout type with no behaviour of its own.
class InplaceLayout : public QHBoxLayout
{
public:
    using QHBoxLayout::QHBoxLayout;
};
