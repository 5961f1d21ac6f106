#pragma once

#include <Qov/QovFrameworkExport.h>
#include <Qov/Testable.h>

#include <atomic>
#include <functional>

namespace Qov {

// Progress and cancellation object handed to long calls (loaders, renders,
// thread graphs). Those calls poll TestCancel at least once per row or tile
// and return false early when it answers true. Used directly or subclassed.
//
// TestCancel and SetProgress may be called on any thread, concurrently.
class QOVFRAMEWORK_EXPORT Progress
{
public:
    // cancelTest may be null (the work is then cancelled only by Cancel). It
    // is borrowed and must outlive the progress object.
    explicit Progress(const Testable* cancelTest = nullptr);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    virtual ~Progress();

    // True when the work is to stop: Cancel was called or the test answers
    // true. Once true it stays true, so the test is not asked again.
    virtual bool TestCancel() const;
    // Asks the work to stop, independently of the test.
    void Cancel();

    // Fraction of the work done, 0 to 1 (clamped), as the working call
    // reports it.
    void SetProgress(double fraction);
    double GetProgress() const;
    // Called with every fraction SetProgress stores, on the reporting
    // thread (several at once when the work runs in parallel, so the calls
    // may come out of order). Set it before the work starts; empty: none.
    void SetObserver(std::function<void(double)> observer);

    const Testable* GetTestable() const { return m_cancelTest; }

private:
    const Testable* m_cancelTest;
    mutable std::atomic<bool> m_cancelled{false};
    std::atomic<double> m_fraction{0.0};
    std::function<void(double)> m_observer;
};

} // namespace Qov
