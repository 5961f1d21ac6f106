// The performance logger: when an action settles, what an unsettled action
// leaves, and the report file, escaped for XML.

#include <qovTestSupport.h>

#include <onlineServices/performanceLogger.h>
#include <utilsWidgets/appSetup/productVersion.h>

#include <QDomDocument>
#include <QThread>

using namespace QOV_ztnv7;

// Entries are checked as raw text in the timing tests, and through an XML parser where escaping
// matters.
class TestPerformanceLogger : public QObject
{
    Q_OBJECT
private slots:
    void settlesAfterLastFinish();
    void unsettledActionFails();
    void restartedProcessingLeavesNoEntry();
    void reportIsEscapedXml();
};

// The measurement runs to the last finished processing run before the quiet.
void TestPerformanceLogger::settlesAfterLastFinish()
{
    CPerformanceLogger logger;
    logger.onProcessingFinished(); // no action: nothing starts
    logger.startUserAction(QStringLiteral("open"));
    // The sleeps put the first finish at about 30 ms and the second at 90 ms or later. msleep()
    // does not run the event loop, so no settle timer can fire between the two runs.
    QThread::msleep(30);
    logger.onProcessingStarted();
    logger.onProcessingFinished();
    QThread::msleep(60);
    logger.onProcessingStarted();
    logger.onProcessingFinished();
    // Nothing is written at the finish itself; the entry appears once the event loop runs, which
    // the next line does for up to three settle times.
    QVERIFY(logger.entries().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(logger.entries().size(), 1, CPerformanceLogger::kSettleMs * 3);
    const QString entry = logger.entries().first();
    QVERIFY2(entry.startsWith(QLatin1String("<Test Name=\"open\">")), qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("<Result>passed</Result>")));
    // No picture was named, and width and height are then written as -1.
    QVERIFY(entry.contains(QLatin1String("<Picture width=\"-1\" Height=\"-1\"></Picture>")));
    const int time = entry.section(QStringLiteral("<Time>"), 1).section(QStringLiteral("</Time>"), 0, 0).toInt();
    // A time taken at the first finish would be about 30, so 90 proves that the last one counts.
    QVERIFY2(time >= 90, qPrintable(entry));
}

void TestPerformanceLogger::unsettledActionFails()
{
    CPerformanceLogger logger;
    logger.startUserAction(QStringLiteral("A"));
    // Starting B closes A as failed, with the literal 2 as its time whatever has elapsed. B is
    // still open, so there is one entry.
    logger.startUserAction(QStringLiteral("B"));
    QCOMPARE(logger.entries().size(), 1);
    QVERIFY(logger.entries().first().contains(QLatin1String("<Result>failed</Result>\n\t<Time>2</Time>")));
    QVERIFY(logger.entries().first().startsWith(QLatin1String("<Test Name=\"A\">")));
}

// A processing run started after the last finish keeps the action open.
void TestPerformanceLogger::restartedProcessingLeavesNoEntry()
{
    CPerformanceLogger logger;
    logger.startUserAction(QStringLiteral("A"));
    logger.onProcessingFinished();
    logger.onProcessingStarted();
    // Called directly in place of the timer running out, so the test need not wait.
    logger.onActionTimer();
    QVERIFY(logger.entries().isEmpty());
}

void TestPerformanceLogger::reportIsEscapedXml()
{
    CPerformanceLogger logger;
    // The name and the action below carry &, angle brackets and quotes, which must be escaped. The
    // "%1" must also survive as plain text if the entry is filled in with QString::arg().
    logger.setPictureName(QStringLiteral("/photos/Tom & Jerry <1>.jpg"));
    logger.addUserAction(QStringLiteral("crop \"wide\" & 50%1"), 120);
    logger.addMemoryUsage(QStringLiteral("after open"));
    const QString path = QovTest::scratchFolder(QStringLiteral("report")) + QStringLiteral("/report.xml");
    logger.saveReport(path);
    logger.saveReport(path); // written anew, not appended

    QDomDocument document;
    QString error;
    const QByteArray text = QovTest::readFile(path);
    // A second report appended to the first would give two root elements, which is not well-formed
    // XML, so parsing also proves that the file was replaced.
    QVERIFY2(document.setContent(text, &error), qPrintable(error + '\n' + text));
    QVERIFY(text.endsWith("</PerfomanceTestingReport>"));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("PerfomanceTestingReport"));
    QCOMPARE(root.attribute(QStringLiteral("BuildNumber")), productBuildText());
    const QDomNodeList tests = root.elementsByTagName(QStringLiteral("Test"));
    // One entry comes from addUserAction(), the other from addMemoryUsage(), in the order of the
    // calls.
    QCOMPARE(tests.size(), 2);
    const QDomElement first = tests.at(0).toElement();
    QCOMPARE(first.attribute(QStringLiteral("Name")), QStringLiteral("crop \"wide\" & 50%1"));
    QCOMPARE(first.firstChildElement(QStringLiteral("Picture")).text(), QStringLiteral("/photos/Tom & Jerry <1>.jpg"));
    QCOMPARE(first.firstChildElement(QStringLiteral("Time")).text(), QStringLiteral("120"));
    const QDomElement memory = tests.at(1).toElement();
    // A memory entry has the same shape as a timed one and carries its figure in the Time element.
    QVERIFY(memory.firstChildElement(QStringLiteral("Time")).text().toInt() > 0);
}

QOV_TEST_GUILESS_MAIN(TestPerformanceLogger)
#include "tst_performanceLogger.moc"
