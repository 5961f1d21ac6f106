// A line that a burst of events would write once each: the first event with
// its detail, the others as one count once the burst is quiet, or lasted
// long, or its log goes.

#include <logCapture.h>
#include <qovTestSupport.h>

#include <loggerSupport/burstLog.h>

#include <QtTest>

using QOV_ztnv7::CBurstLog;

// Feeds events to a CBurstLog and checks the lines that reach the log, read back through the
// capture all tests share. That capture is started once, and its pending lines are dropped before
// each test, so the exact line counts hold. Quiet time passes in QTest::qWait, which keeps the
// event loop running.
class CBurstLogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void init() { m_log.newLines(); }

    void aBurstIsItsFirstLineAndACount()
    {
        CBurstLog log('I', QStringLiteral("tst: file changed"), 100);
        // The loop never waits, so all 500 events fall into one burst: f0 is written at once, the
        // other 499 are counted.
        for (int i = 0; i < 500; ++i)
            log.add(QStringLiteral("f%1").arg(i));
        QTest::qWait(300);
        const QStringList lines = burstLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral("tst: file changed f0")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("tst: file changed 499 times more within 1 s, the last: f499")),
                 qPrintable(lines.at(1)));
    }

    // The 300 ms waits outlast the 100 ms quiet time, so b is written with its own detail. A burst
    // of one event adds no count line, hence two lines and not four.
    void aQuietPauseStartsANewBurst()
    {
        CBurstLog log('I', QStringLiteral("tst: file changed"), 100);
        log.add(QStringLiteral("a"));
        QTest::qWait(300);
        log.add(QStringLiteral("b"));
        QTest::qWait(300);
        const QStringList lines = burstLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QStringLiteral("tst: file changed a")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("tst: file changed b")));
    }

    void aLongBurstIsCountedAsItGoes()
    {
        // Events every 20 ms never leave a quiet second; the burst is counted every 200 ms.
        CBurstLog log('I', QStringLiteral("tst: file changed"), 1000, 200);
        for (int i = 0; i < 40; ++i) {
            log.add(QStringLiteral("f%1").arg(i));
            QTest::qWait(20);
        }
        int counts = 0;
        // Read while the log still exists, so its end adds no count. 40 waits of 20 ms last at
        // least 800 ms, room for more than the two counts required.
        for (const QString& line : burstLines())
            counts += line.contains(QStringLiteral(" times more within ")) ? 1 : 0;
        QVERIFY2(counts >= 2, qPrintable(QString::number(counts)));
    }

    void anOpenCountIsLoggedWhenTheLogGoes()
    {
        {
            // A minute of quiet cannot pass here, so only the end of the scope can bring out the
            // count.
            CBurstLog log('I', QStringLiteral("tst: file changed"), 60000);
            for (int i = 0; i < 3; ++i)
                log.add(QStringLiteral("f%1").arg(i));
        }
        const QStringList lines = burstLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(1).contains(QStringLiteral("2 times more")), qPrintable(lines.at(1)));
    }

private:
    QStringList burstLines()
    {
        QStringList lines;
        for (const QString& line : m_log.newLines())
            if (line.contains(QStringLiteral("tst: file changed")))
                lines << line;
        return lines;
    }

    QovTest::CLogCapture m_log{QStringLiteral("tst_burstLog")};
};

QOV_TEST_GUILESS_MAIN(CBurstLogTest)
#include "tst_burstLog.moc"
