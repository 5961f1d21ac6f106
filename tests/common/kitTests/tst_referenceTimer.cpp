/*
 * Checks that a CReferenceTimer set to nine tenths of a coarse QTimer's interval fires before it,
 * and that waitPastTimersOf() returns only after the coarse timer has fired.
 */
#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <QCoreApplication>

using namespace std::chrono_literals;

class CReferenceTimerTest : public QObject
{
    Q_OBJECT
private slots:
    // A shorter reference started first fires before a coarse timer; waitPastTimersOf() outlasts it.
    void ordersAroundACoarseTimer_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("short") << 10;
        QTest::newRow("rounded to fours") << 60;
        QTest::newRow("five per cent") << 120;
    }
    void ordersAroundACoarseTimer()
    {
        QFETCH(int, intervalMs);
        const std::chrono::milliseconds interval(intervalMs);
        bool fired = false;
        // Starts as true so that the test also fails if the callback never runs.
        bool firedBeforeReference = true;
        // For 60 ms the reference takes 54 ms; a coarse timer may be 5 per cent early, at 57 ms,
        // and still comes later.
        QovTest::CReferenceTimer notYet(interval * 9 / 10, [&] { firedBeforeReference = fired; });
        QTimer work;
        work.setSingleShot(true);
        work.setTimerType(Qt::CoarseTimer);
        connect(&work, &QTimer::timeout, this, [&fired] { fired = true; });
        work.start(interval);

        QVERIFY(!notYet.hasFired());
        QVERIFY(notYet.wait());
        QVERIFY(notYet.hasFired());
        QVERIFY(!firedBeforeReference);
        QovTest::waitPastTimersOf(interval);
        QVERIFY(fired);
        QVERIFY(notYet.wait()); // already fired: returns at once
    }
};

QOV_TEST_GUILESS_MAIN(CReferenceTimerTest)
#include "tst_referenceTimer.moc"
