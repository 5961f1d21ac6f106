/*
 * Turns a signal into a blocking call: makeConnection() ties the signal to a completion slot,
 * startWaiting() runs a nested loop, and finish(), where completion, failure and time-out all end
 * up, records the result and stops that loop. Only the first result counts and it is never reset,
 * so a waiter serves one operation. The two loop classes differ in whether user input is dropped
 * while they run.
 */
#include "operationCompletionWaiter.h"

#include "excludeUserInputEventLoop.h"

#include <loggerSupport/qovLog.h>

#include <QEventLoop>
#include <QTimer>

namespace QOV_ztnv7 {

class COperationCompletionWaiter::CBlockedEventLoop final : public ILoop
{
public:
    int exec() override { return m_loop.exec(); }
    void exit() override { m_loop.exit(0); }
    bool isRunning() const override { return m_loop.isRunning(); }

private:
    CExcludeUserInpuEventLoop m_loop;
};

class COperationCompletionWaiter::CNonBlockedEventLoop final : public ILoop
{
public:
    int exec() override { return m_loop.exec(); }
    void exit() override { m_loop.exit(0); }
    bool isRunning() const override { return m_loop.isRunning(); }

private:
    QEventLoop m_loop;
};

namespace {

std::unique_ptr<COperationCompletionWaiter::ILoop> makeLoop(bool blockUserInput)
{
    if (blockUserInput)
        return std::make_unique<COperationCompletionWaiter::CBlockedEventLoop>();
    return std::make_unique<COperationCompletionWaiter::CNonBlockedEventLoop>();
}

} // namespace

COperationCompletionWaiter::COperationCompletionWaiter(bool blockUserInput, QObject* parent)
    : QObject(parent)
    , m_loop(makeLoop(blockUserInput))
{
}

COperationCompletionWaiter::COperationCompletionWaiter(const QObject* sender, const char* signal,
                                                       bool signalCarriesSuccess, bool blockUserInput, QObject* parent)
    : QObject(parent)
{
    makeConnection(sender, signal, signalCarriesSuccess);
    m_loop = makeLoop(blockUserInput);
}

COperationCompletionWaiter::COperationCompletionWaiter(const QList<std::pair<QObject*, QString>>& signalList,
                                                       bool blockUserInput, QObject* parent)
    : QObject(parent)
{
    // The Latin-1 temporary lives until makeConnection() returns, and connect() has resolved the
    // signature by then.
    for (const auto& [sender, signal] : signalList)
        makeConnection(sender, signal.toLatin1().constData(), false);
    m_loop = makeLoop(blockUserInput);
}

COperationCompletionWaiter::~COperationCompletionWaiter() = default;

// The completion slot's default argument lets it be connected without parameters too; success is
// then true, whatever the signal carries.
bool COperationCompletionWaiter::makeConnection(const QObject* sender, const char* signal, bool signalCarriesSuccess)
{
    ASSERT(sender);
    ASSERT(signal);
    if (!sender || !signal)
        return false;
    // The awaited signal comes as a SIGNAL() signature, so the connection
    // is string-based too.
    const QMetaObject::Connection connection = signalCarriesSuccess
                                                   ? connect(sender, signal, this, SLOT(setOperationCompleted(bool)))
                                                   : connect(sender, signal, this, SLOT(setOperationCompleted()));
    return static_cast<bool>(connection);
}

bool COperationCompletionWaiter::isWaiting() const
{
    return m_loop->isRunning();
}

bool COperationCompletionWaiter::isOperationCompleted() const
{
    return m_completed;
}

bool COperationCompletionWaiter::isOperationSuccess() const
{
    ASSERT_X(m_completed, "Wait until operation completed");
    return m_success;
}

void COperationCompletionWaiter::startWaiting(int nTimeout)
{
    // A signal that came before this call has already set the flag; entering the loop now would
    // wait for an exit that has already passed.
    if (m_completed)
        return;
    LOG_D("Start waiting: " << nTimeout);
    // The timer is not cancelled on completion. With 30000 and a signal after 2000 ms it still
    // fires at 30000 if the waiter is alive, and finish() ignores it; if the waiter is gone, Qt
    // drops the call because the waiter is its context object.
    if (nTimeout >= 0)
        QTimer::singleShot(nTimeout, this, &COperationCompletionWaiter::setOperationFailed);
    m_loop->exec();
    LOG_D("End waiting: " << nTimeout);
}

void COperationCompletionWaiter::setOperationCompleted(bool bSuccess)
{
    finish(bSuccess);
}

void COperationCompletionWaiter::setOperationFailed()
{
    finish(false);
}

void COperationCompletionWaiter::finish(bool success)
{
    if (m_completed)
        return;
    m_completed = true;
    m_success = success;
    // The loop is idle when the result arrives before startWaiting().
    if (m_loop->isRunning())
        m_loop->exit();
}

} // namespace QOV_ztnv7
