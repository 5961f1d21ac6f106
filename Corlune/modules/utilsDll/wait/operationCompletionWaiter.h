#pragma once

// Waits in a nested event loop until an operation reports its end through a
// signal, or until a time-out fails it. Built on the caller's stack with the
// signal to await, before the operation starts:
//
//   QOV_ztnv7::COperationCompletionWaiter waiter(saver, SIGNAL(saved(bool)), true);
//   saver->start();
//   waiter.startWaiting(30000);
//   if (!waiter.isOperationSuccess()) ...

#include <utilsDll/utilsDllExport.h>

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace QOV_ztnv7 {

class UTILSDLL_EXPORT COperationCompletionWaiter : public QObject
{
    Q_OBJECT
public:
    // The nested loop the waiter runs.
    struct ILoop
    {
        virtual ~ILoop() = default;
        virtual int exec() = 0;
        virtual void exit() = 0;
        virtual bool isRunning() const = 0;
    };
    // Swallows user input while waiting.
    class CBlockedEventLoop;
    // Delivers every event while waiting.
    class CNonBlockedEventLoop;

    // blockUserInput chooses the loop. No connection is made: connect with
    // makeConnection() or call the slots.
    explicit COperationCompletionWaiter(bool blockUserInput = true, QObject* parent = nullptr);
    // Awaits `signal` of `sender` (a SIGNAL() signature). With
    // signalCarriesSuccess the signal's first argument, a bool, is the success.
    COperationCompletionWaiter(const QObject* sender, const char* signal, bool signalCarriesSuccess,
                               bool blockUserInput, QObject* parent = nullptr);
    // Awaits whichever of the listed signals comes first; success is true.
    COperationCompletionWaiter(const QList<std::pair<QObject*, QString>>& signalList, bool blockUserInput,
                               QObject* parent = nullptr);
    ~COperationCompletionWaiter() override;

    // Connects a SIGNAL() signature to the completion slot; false when the
    // connection could not be made.
    bool makeConnection(const QObject* sender, const char* signal, bool signalCarriesSuccess);
    // The same for a signal given as a member-function pointer whose first
    // argument, a bool, is the success.
    template <typename Sender, typename SignalOwner, typename... Rest>
    bool makeConnection(const Sender* sender, void (SignalOwner::*signal)(bool, Rest...))
    {
        return static_cast<bool>(
            connect(sender, signal, this, [this](bool success, Rest...) { setOperationCompleted(success); }));
    }

    bool isWaiting() const;
    bool isOperationCompleted() const;
    // The first result reported; false after a failure or a time-out.
    bool isOperationSuccess() const;

    // The slots keep this order in the meta-object: completion, failure,
    // then the wait.
protected slots:
    void setOperationCompleted(bool bSuccess = true);

public slots:
    // Ends the wait with failure (a dropped operation, a time-out).
    void setOperationFailed();
    // Returns once the operation completed or failed. A timeout of 0 or more
    // fails the operation after that many milliseconds; a negative one waits
    // without limit. Returns at once when the operation already completed.
    void startWaiting(int nTimeout = -1);

private:
    void finish(bool success);

    bool m_completed = false;
    bool m_success = false;
    std::unique_ptr<ILoop> m_loop;
};

} // namespace QOV_ztnv7
