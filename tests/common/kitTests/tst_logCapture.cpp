#include <logCapture.h>
#include <qovTestSupport.h>

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>

class CLogCaptureTest : public QObject
{
    Q_OBJECT
private slots:
    // Lines logged before start() are written by the logger but not reported as new.
    void initTestCase()
    {
        LOG_E("logged before the logger started");
        m_log.start();
        QVERIFY(QOV_ztnv7::loggerInstance());
        QVERIFY(m_log.text().contains(QStringLiteral("logged before the logger started")));
        QCOMPARE(m_log.newLines(), QStringList());
    }

    // New lines are each reported once; counting consumes them as well.
    void newLinesOnce()
    {
        LOG_W("first " << 1);
        LOG_E("second " << 2);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).contains(QStringLiteral("first 1")));
        QVERIFY(lines.at(1).contains(QStringLiteral("second 2")));
        QCOMPARE(m_log.newLines(), QStringList());
        LOG_E("second again");
        LOG_E("third");
        QCOMPARE(m_log.countNew(QStringLiteral("second")), 1);
        QCOMPARE(m_log.countNew(QStringLiteral("third")), 0);
    }

    // A mark shows what came after it, whatever newLines() consumed meanwhile.
    void markAndSince()
    {
        const qsizetype mark = m_log.mark();
        LOG_E("after the mark");
        m_log.newLines();
        QVERIFY(m_log.since(mark).contains(QStringLiteral("after the mark")));
        QVERIFY(!m_log.since(m_log.mark()).contains(QStringLiteral("after the mark")));
        QVERIFY(m_log.path().endsWith(QStringLiteral("/tst_logCapture.txt")));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_logCapture")};
};

QOV_TEST_GUILESS_MAIN(CLogCaptureTest)
#include "tst_logCapture.moc"
