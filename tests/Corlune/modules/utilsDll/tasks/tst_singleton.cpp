#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <utilsDll/tasks/singleshotTimer.h>
#include <utilsDll/tasks/singleton.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <optional>
#include <stdexcept>

namespace {

std::atomic<int> g_slowConstructions{0};

// Slow to build, so that concurrent first callers overlap.
class CSlowSingleton : public Singleton<CSlowSingleton>
{
    friend class Singleton<CSlowSingleton>;
    CSlowSingleton()
    {
        ++g_slowConstructions;
        QThread::msleep(50);
    }
};

int g_failingAttempts = 0;

// Its first construction fails.
class CFailingOnceSingleton : public Singleton<CFailingOnceSingleton>
{
    friend class Singleton<CFailingOnceSingleton>;
    CFailingOnceSingleton()
    {
        if (++g_failingAttempts == 1)
            throw std::runtime_error("first construction fails");
    }
};

} // namespace

class CSingletonTest : public QObject
{
    Q_OBJECT
private slots:
    // Eight threads asking at once get one object, constructed once.
    void concurrentFirstCalls()
    {
        constexpr int kThreads = 8;
        QSemaphore gate;
        CSlowSingleton* seen[kThreads] = {};
        QList<QThread*> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads << QThread::create([&gate, &seen, i] {
                gate.acquire();
                seen[i] = &CSlowSingleton::instance();
            });
            threads.last()->start();
        }
        gate.release(kThreads);
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        QCOMPARE(g_slowConstructions.load(), 1);
        for (CSlowSingleton* object : seen)
            QCOMPARE(object, seen[0]);
        QCOMPARE(&CSlowSingleton::instance(), seen[0]);
    }

    // A constructor that throws leaves nothing built; the next call builds the object.
    void failedConstructionIsRetried()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CFailingOnceSingleton::instance());
        CFailingOnceSingleton& object = CFailingOnceSingleton::instance();
        QCOMPARE(&CFailingOnceSingleton::instance(), &object);
        QCOMPARE(g_failingAttempts, 2);
    }

    // A single-shot timer started twice before it fires times out once, a full interval after the second start.
    void singleshotTimerRestart()
    {
        using namespace std::chrono_literals;
        constexpr auto interval = 60ms;
        SingleshotTimer timer(int(interval.count()));
        QVERIFY(timer.isSingleShot());
        QSignalSpy timeouts(&timer, &QTimer::timeout);
        // The restart comes early in the first interval; a reference started just before it ends
        // after the first start's time and before the restart's, however loaded the machine is.
        qsizetype timeoutsPastTheFirst = -1;
        std::optional<QovTest::CReferenceTimer> pastTheFirst;
        QovTest::CReferenceTimer restart(interval / 6, [&] {
            pastTheFirst.emplace(interval * 9 / 10, [&] { timeoutsPastTheFirst = timeouts.count(); });
            timer.start();
        });
        timer.start();
        QVERIFY(restart.wait());
        QVERIFY(pastTheFirst && pastTheFirst->wait());
        QCOMPARE(timeoutsPastTheFirst, 0);
        QovTest::waitPastTimersOf(interval);
        QCOMPARE(timeouts.count(), 1);
        QVERIFY(!timer.isActive());
        QCOMPARE(SingleshotTimer().interval(), 0);
    }
};

QOV_TEST_GUILESS_MAIN(CSingletonTest)
#include "tst_singleton.moc"
