#pragma once

// TGuardedTarget: an interface pointer that an undo step keeps for a long
// time, and that reads as null once the QObject implementing the interface
// has been destroyed. The steps outlive the widgets they drive, so they
// never call through a plain pointer.

#include <loggerSupport/qovLog.h>

#include <QObject>
#include <QPointer>

template <typename TInterface>
class TGuardedTarget
{
public:
    TGuardedTarget() = default;
    // `target` must be a QObject; one that is not can never be reached.
    TGuardedTarget(TInterface* target)
        : m_target(target)
        , m_object(dynamic_cast<QObject*>(target))
    {
        ASSERT_X(!target || m_object, "An undo step's target must be a QObject");
    }

    // The target, or null when none was given or it has been destroyed.
    TInterface* get() const { return m_object ? m_target : nullptr; }

private:
    TInterface* m_target = nullptr;
    QPointer<QObject> m_object;
};
