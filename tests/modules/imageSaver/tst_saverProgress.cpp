// The saving strip's parts: the wording and smoothing of the time left, the
// collection of failed images, and the strip's states through a run.

#include <backgroundSaver/errorCollection.h>
#include <backgroundSaver/errorDialog.h>
#include <backgroundSaver/progressStrip.h>
#include <backgroundSaver/remainingTimer.h>

#include <qovTestSupport.h>

#include <QSignalSpy>

using namespace ApplicationCommand;

class TestSaverProgress : public QObject
{
    Q_OBJECT

private slots:
    void toTextBoundaries_data();
    void toTextBoundaries();
    void estimateIsSmoothed();
    void progressGoingBackRestartsSmoothing();

    void canceledFilesAreNotFailures();
    void canceledThenFailedIsShown();
    void savedLaterRemovesAllButMissingFolder();
    void sectionsInCodeOrderNewestFirst();
    void titles_data();
    void titles();

    void stripThroughARun();
    void stripWithErrorsWaitsUntilViewed();
    void canceledRunSaysSo();
};

void TestSaverProgress::toTextBoundaries_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << qint64(-1) << QString();
    QTest::newRow("0") << qint64(0) << "About 1 second remaining";
    QTest::newRow("1499") << qint64(1499) << "About 1 second remaining";
    QTest::newRow("1500") << qint64(1500) << "About 2 seconds remaining";
    QTest::newRow("59499") << qint64(59499) << "About 59 seconds remaining";
    QTest::newRow("59500") << qint64(59500) << "About 1 minute remaining";
    QTest::newRow("89999") << qint64(89999) << "About 1 minute remaining";
    QTest::newRow("90000") << qint64(90000) << "About 2 minutes remaining";
    QTest::newRow("3569999") << qint64(3569999) << "About 59 minutes remaining";
    QTest::newRow("3570000") << qint64(3570000) << "About 1 hour remaining";
    QTest::newRow("5399999") << qint64(5399999) << "About 1 hour remaining";
    QTest::newRow("5400000") << qint64(5400000) << "Less than 2 hours remaining";
    QTest::newRow("7200000") << qint64(7200000) << "About 2 hours remaining";
    QTest::newRow("9000000") << qint64(9000000) << "Less than 3 hours remaining";
}

void TestSaverProgress::toTextBoundaries()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(CRemainingTimer::toText(ms), text);
}

void TestSaverProgress::estimateIsSmoothed()
{
    CRemainingTimer timer;
    QCOMPARE(timer.remainingTimeAfter(1000), qint64(0)); // no clock yet
    timer.start(0);
    timer.start(50); // the first start stays
    QCOMPARE(timer.progress(), 0.0);
    QCOMPARE(timer.remainingTimeAfter(1000), qint64(0)); // no progress yet
    timer.setProgress(10);
    // Rates 100 and 200 ms per percent: the second estimate uses
    // 100 x 1/3 + 200 x 2/3, not 200.
    QCOMPARE(timer.remainingTimeAfter(1000), qint64(9000));
    QCOMPARE(timer.remainingTimeAfter(2000), qint64(15000));
    timer.setProgress(250);
    QCOMPARE(timer.progress(), 100.0);
    QCOMPARE(timer.remainingTimeAfter(3000), qint64(0));
}

void TestSaverProgress::progressGoingBackRestartsSmoothing()
{
    CRemainingTimer timer;
    timer.start(0);
    timer.setProgress(50);
    timer.remainingTimeAfter(50000); // rate 1000
    timer.setProgress(25);           // back: one sample from the old progress
    // rate now elapsed/25; the smoothing starts from elapsed/50 (a few ms
    // of real clock at most), so the estimate lies between the two.
    const qint64 estimate = timer.remainingTimeAfter(25000);
    QVERIFY2(estimate > 0 && estimate <= 75000, qPrintable(QString::number(estimate)));
}

void TestSaverProgress::canceledFilesAreNotFailures()
{
    ErrorCollection errors;
    QSignalSpy changed(&errors, &ErrorCollection::errorsChanged);
    QVERIFY(!errors.addError(OperationCanceled, QFileInfo("/photos/a.jpg")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!errors.isErrorExist());
    QCOMPARE(errors.errorCount(), 0);
}

void TestSaverProgress::canceledThenFailedIsShown()
{
    ErrorCollection errors;
    errors.addError(OperationCanceled, QFileInfo("/photos/a.jpg"));
    QVERIFY(errors.addError(ProcessingError, QFileInfo("/photos/a.jpg")));
    QCOMPARE(errors.errorCount(), 1);
    QCOMPARE(errors.entries().first().code, ProcessingError);
}

void TestSaverProgress::savedLaterRemovesAllButMissingFolder()
{
    ErrorCollection errors;
    const QFileInfo a("/photos/a.jpg");
    for (SaveErrorCode code : {InputFileNotFound, OutputFileExists, NoSpaceOnDestination, DestinationWriteProtected,
                               DestinationFolderNotFound, ProcessingError})
        errors.addError(code, a);
    errors.addError(ProcessingError, QFileInfo("/photos/b.jpg"));
    QSignalSpy changed(&errors, &ErrorCollection::errorsChanged);
    errors.removeFile(a);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(errors.errorCount(), 2);
    QCOMPARE(errors.entries().at(0).code, DestinationFolderNotFound);
    QCOMPARE(errors.entries().at(1).file, QFileInfo("/photos/b.jpg"));
    errors.clear();
    QVERIFY(!errors.isErrorExist());
}

void TestSaverProgress::sectionsInCodeOrderNewestFirst()
{
    ErrorCollection errors;
    errors.addError(ProcessingError, QFileInfo("/p/1.jpg"));
    errors.addError(OutputFileExists, QFileInfo("/p/2.jpg"));
    errors.addError(ProcessingError, QFileInfo("/p/3.jpg"));
    errors.addError(OutputFileExists, QFileInfo("/p/4.jpg"));
    QStringList order;
    for (const ErrorCollection::SEntry& entry : errors.entries())
        order << QStringLiteral("%1 %2").arg(int(entry.code)).arg(entry.file.fileName());
    QCOMPARE(order, (QStringList{"2 4.jpg", "2 2.jpg", "6 3.jpg", "6 1.jpg"}));
    QCOMPARE(errors.countOf(ProcessingError), 2);
}

void TestSaverProgress::titles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    QTest::newRow("one") << int(DestinationWriteProtected) << 1
                         << "1 image couldn't be saved as the destination folder is write protected.";
    QTest::newRow("two") << int(NoSpaceOnDestination) << 2
                         << "2 images couldn't be saved as there's no more space on the destination drive.";
    QTest::newRow("processing") << int(ProcessingError) << 3
                                << "3 images couldn't be saved as a processing error occurred.";
}

void TestSaverProgress::titles()
{
    QFETCH(int, code);
    QFETCH(int, count);
    QFETCH(QString, title);
    QCOMPARE(CErrorDialog::errorTitle(SaveErrorCode(code), count), title);
}

void TestSaverProgress::stripThroughARun()
{
    QWidget container;
    CBackgroundSaverProgressWidget strip(&container);
    container.show();
    QVERIFY(!strip.isVisible());
    strip.onFilesAddedForProcessing(2);
    QVERIFY(strip.isRunning());
    QVERIFY(strip.isVisible());
    QCOMPARE(strip.countText(), QStringLiteral("0 of 2 images saved"));
    QCOMPARE(strip.barMaximum(), 200);
    strip.updateProgress(50, 0, 2);
    QCOMPARE(strip.barValue(), 50);
    strip.onImageSaveComplete(QFileInfo("/p/a.jpg"), QFileInfo("/o/a.jpg"));
    strip.updateProgress(0, 1, 2);
    QCOMPARE(strip.countText(), QStringLiteral("1 of 2 images saved"));
    QCOMPARE(strip.barValue(), 100);
    QVERIFY(strip.statusText().isEmpty());
    strip.onImageSaveComplete(QFileInfo("/p/b.jpg"), QFileInfo("/o/b.jpg"));
    strip.updateProgress(0, 0, 0);
    QVERIFY(!strip.isRunning());
    QCOMPARE(strip.statusText(), QStringLiteral("Done"));
    QCOMPARE(strip.barValue(), strip.barMaximum());
    // Nothing failed: it folds away by itself.
    QVERIFY(strip.hideScheduled());
}

void TestSaverProgress::stripWithErrorsWaitsUntilViewed()
{
    QWidget container;
    CBackgroundSaverProgressWidget strip(&container);
    container.show();
    strip.onFilesAddedForProcessing(3);
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), OutputFileExists);
    QCOMPARE(strip.statusText(), QStringLiteral("Show 1 error"));
    strip.onImageSaveError(QFileInfo("/p/b.jpg"), ProcessingError);
    strip.onImageSaveComplete(QFileInfo("/p/c.jpg"), QFileInfo("/o/c.jpg"));
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.statusText(), QStringLiteral("Show 2 errors"));
    // Failed images are not counted as saved.
    QCOMPARE(strip.countText(), QStringLiteral("1 of 3 images saved"));
    // Failures wait for the user.
    QVERIFY(!strip.hideScheduled());
    strip.showErrors();
    QVERIFY(strip.hideScheduled());
    // A new run folds the last one away and starts counting afresh.
    strip.onFilesAddedForProcessing(1);
    QVERIFY(strip.isRunning());
    QCOMPARE(strip.errors().errorCount(), 0);
    QCOMPARE(strip.countText(), QStringLiteral("Saving 1 image"));
}

void TestSaverProgress::canceledRunSaysSo()
{
    QWidget container;
    CBackgroundSaverProgressWidget strip(&container);
    container.show();
    strip.onFilesAddedForProcessing(2);
    strip.setCanceled();
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), OperationCanceled);
    strip.onImageSaveError(QFileInfo("/p/b.jpg"), OperationCanceled);
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.statusText(), QStringLiteral("Canceled"));
    QVERIFY(strip.hideScheduled());
    // Switched off (a batch dialog shows its own progress): nothing moves.
    strip.setProgressEnabled(false);
    strip.onFilesAddedForProcessing(4);
    QVERIFY(!strip.isRunning());
}

QOV_TEST_MAIN(TestSaverProgress)
#include "tst_saverProgress.moc"
