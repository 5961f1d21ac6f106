#pragma once

// The two interfaces of the settings controls and the widget template that
// carries a control's engine key.
//
// The settings panel binds each control once with setCEParameter(), finds the
// control behind a signal by a dynamic cast of the sender to
// ICEUIControlInterface, and walks a panel's widgets for IResetable controls.

#include <keys/CEDualString.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Value.h>

#include <QObject>
#include <QString>
#include <QWidget>

// An engine-bound control. Not a Qt interface: it is reached by dynamic_cast.
// A control is always destroyed through its widget, so there is no virtual
// destructor.
class ICEUIControlInterface
{
public:
    virtual void setCEParameter(const CCEDualString& parameter) = 0;
    virtual const CCEDualString& getCEParameter() const = 0;
    // Returns the control to its default value.
    virtual void reset() = 0;
    virtual QWidget* widget() = 0;
    // The visibility last requested through setVisible(); unlike isVisible()
    // it stays meaningful while an ancestor is hidden.
    virtual bool isRequestedVisible() const = 0;
    // The current value in the engine's form.
    virtual Qov::Value getCEValue() const = 0;

protected:
    ICEUIControlInterface() = default;
    ICEUIControlInterface(const ICEUIControlInterface&) = default;
    ICEUIControlInterface& operator=(const ICEUIControlInterface&) = default;
    ~ICEUIControlInterface() = default;
};

// A control that reset buttons and preset handling can put back to its
// default, and that remembers a value to tell later whether the user changed it.
class IResetable
{
public:
    virtual ~IResetable() = default;
    virtual void resetToDefault() = 0;
    // The current value differs from the default.
    virtual bool isChanged() const = 0;
    // The widget's object name; reset buttons are named after it.
    virtual QString resetableName() const = 0;
    // Changed from the default and different from the remembered value.
    virtual bool isChangedSinceRemembered() const { return isChanged(); }
    virtual void rememberValue() = 0;
};

#define IResetable_iid "IResetable"
Q_DECLARE_INTERFACE(IResetable, IResetable_iid)

// A widget bound to one engine parameter. TWidget is QWidget or a widget
// class whose constructor takes the parent widget.
template <class TWidget>
class CCEUIControl : public TWidget, public ICEUIControlInterface
{
public:
    explicit CCEUIControl(QWidget* parent = nullptr)
        : TWidget(parent)
    {
    }

    void setCEParameter(const CCEDualString& parameter) override
    {
        ASSERT_BARE(!isBound());
        if (!m_parameter.sharesDataWith(parameter))
            m_parameter = parameter;
    }

    const CCEDualString& getCEParameter() const override
    {
        ASSERT_BARE(isBound());
        return m_parameter;
    }

    QWidget* widget() override { return this; }
    bool isRequestedVisible() const override { return m_requestedVisible; }

    void setVisible(bool visible) override
    {
        TWidget::setVisible(visible);
        m_requestedVisible = visible;
    }

    // A control counts as bound once its key has a non-empty 8-bit form.
    bool isBound() const { return !m_parameter.stdString().empty(); }

protected:
    CCEDualString m_parameter;
    bool m_requestedVisible = true;
};
