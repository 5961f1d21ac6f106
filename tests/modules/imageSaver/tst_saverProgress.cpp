// The saving strip's parts: the wording and smoothing of the time left, the
// collection of failed images, the strip's states through a run and the
// popup of failed images.

#include <backgroundSaver/errorCollection.h>
#include <backgroundSaver/errorDialog.h>
#include <backgroundSaver/progressStrip.h>
#include <backgroundSaver/remainingTimer.h>

#include <qovTestSupport.h>
#include <uiControls/AnimationManager.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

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
    void stripFormAndAnimations();
    void stripWithErrorsWaitsUntilViewed();
    void errorLinkHover();
    void errorPopupStaysUntilClosed();
    void errorPopupBubble();
    void errorPopupLeavesTheLinkReadable();
    void canceledRunSaysSo();
    void failureOutsideARunShowsAnEndedRun();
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
    QTest::newRow("photo changed since it was opened")
        << int(InputFileChanged) << 1
        << "1 image couldn't be saved as the image was changed by another program since it was opened.";
}

void TestSaverProgress::titles()
{
    QFETCH(int, code);
    QFETCH(int, count);
    QFETCH(QString, title);
    QCOMPARE(CErrorDialog::errorTitle(SaveErrorCode(code), count), title);
}

namespace {

// A strip shown in a window of its own, as under the preview.
struct SShownStrip
{
    SShownStrip()
    {
        container.resize(900, 200);
        auto* layout = new QVBoxLayout(&container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        strip = new CBackgroundSaverProgressWidget(&container);
        layout->addWidget(strip);
        container.show();
    }
    // A run of `files` files in which the failures were reported, ended.
    void runWithFailures(int files, const QList<QPair<QString, SaveErrorCode>>& failures)
    {
        strip->onFilesAddedForProcessing(files);
        strip->updateProgress(0, 0, files);
        for (const auto& [path, code] : failures)
            strip->onImageSaveError(QFileInfo(path), code);
        strip->updateProgress(0, 0, 0);
    }
    QWidget container;
    CBackgroundSaverProgressWidget* strip = nullptr;
};

void hoverOver(QWidget* widget, bool inside)
{
    QEvent event(inside ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// A run of two files as the saver reports it: the strip expands at the
// first report, counts the file being saved, fills the bar by the files
// done plus the running one's percent, and ends with "Done", the check
// mark and a full, still bar.
void TestSaverProgress::stripThroughARun()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    QVERIFY(!strip.isVisible());
    strip.onFilesAddedForProcessing(2);
    QVERIFY(!strip.isVisible()); // nothing before the saver's first report
    strip.updateProgress(0, 0, 2);
    QVERIFY(strip.isRunning());
    QVERIFY(strip.isVisible());
    QCOMPARE(strip.statusText(), QStringLiteral("Saving 1 of 2"));
    QVERIFY(strip.isCancelShown());
    QVERIFY(strip.isBarAnimated());
    QCOMPARE(strip.barMaximum(), 200);
    strip.updateProgress(50, 0, 2);
    QCOMPARE(strip.barValue(), 50);
    // The time left follows the progress within the file.
    QTRY_VERIFY(strip.timeText().endsWith(QLatin1String("remaining")));
    strip.onImageSaveComplete(QFileInfo("/p/a.jpg"), QFileInfo("/o/a.jpg"));
    strip.updateProgress(30, 1, 2);
    QCOMPARE(strip.statusText(), QStringLiteral("Saving 2 of 2"));
    QCOMPARE(strip.barValue(), 130);
    QVERIFY(strip.errorText().isEmpty());
    strip.onImageSaveComplete(QFileInfo("/p/b.jpg"), QFileInfo("/o/b.jpg"));
    strip.updateProgress(0, 0, 0);
    QVERIFY(!strip.isRunning());
    QVERIFY(strip.statusText().isEmpty());
    QVERIFY(strip.timeText().isEmpty());
    QCOMPARE(strip.errorText(), QStringLiteral("Done"));
    QVERIFY(!strip.isCancelShown());
    QVERIFY(!strip.isBarAnimated());
    QCOMPARE(strip.barValue(), strip.barMaximum());
    // Nothing failed: it folds away by itself.
    QVERIFY(strip.hideScheduled());
}

// The strip's form as the user sees it: 81 pixels high once expanded, the
// bar 44 pixels in from the left, the cancel button named "Cancel"; it
// expands and collapses over 250 ms.
void TestSaverProgress::stripFormAndAnimations()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    strip.onFilesAddedForProcessing(1);
    QElapsedTimer clock;
    clock.start();
    strip.updateProgress(0, 0, 1);
    QVERIFY(CAnimationManager::isAnimationRunning(&strip));
    QTRY_VERIFY(!CAnimationManager::isAnimationRunning(&strip));
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(strip.height(), CBackgroundSaverProgressWidget::kStripHeight);
    auto* bar = strip.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    QCOMPARE(bar->mapTo(&strip, QPoint(0, 0)).x(), 44);
    QCOMPARE(bar->width(), strip.width() - 44 - 44 - 13 - 16);
    auto* status = strip.findChild<QLabel*>(QStringLiteral("statusLabel"));
    QCOMPARE(status->mapTo(&strip, QPoint(0, 0)).y(), 24);
    auto* cancel = strip.findChild<QToolButton*>(QStringLiteral("cancelButton"));
    QCOMPARE(cancel->toolTip(), QStringLiteral("Cancel"));
    QCOMPARE(cancel->size(), QSize(16, 16));

    strip.updateProgress(0, 0, 0);
    clock.restart();
    strip.runHideAnimation();
    QVERIFY(strip.isVisible());
    QTRY_VERIFY(!strip.isVisible());
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
}

// Failures during a run: the link counts them after the time left, with
// " | " between; the done button shows the alert; the strip waits for the
// user once the run has ended.
void TestSaverProgress::stripWithErrorsWaitsUntilViewed()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    strip.onFilesAddedForProcessing(3);
    strip.updateProgress(40, 0, 3);
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), OutputFileExists);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
    QTRY_VERIFY2(strip.timeText().endsWith(QLatin1String("remaining | ")), qPrintable(strip.timeText()));
    strip.onImageSaveError(QFileInfo("/p/b.jpg"), ProcessingError);
    strip.onImageSaveComplete(QFileInfo("/p/c.jpg"), QFileInfo("/o/c.jpg"));
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 2 errors"));
    QVERIFY(strip.timeText().isEmpty());
    QVERIFY(strip.findChild<QToolButton*>(QStringLiteral("doneButton"))->styleSheet().contains("alert.svg"));
    // Failures wait for the user.
    QVERIFY(!strip.hideScheduled());
}

// The error link turns rust while the mouse is over it, also across the
// refreshes of a run, and grey again when it leaves.
void TestSaverProgress::errorLinkHover()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    strip.onFilesAddedForProcessing(2);
    strip.updateProgress(10, 0, 2);
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), ProcessingError);
    QVERIFY(strip.errorLabelText().contains(QLatin1String("#999999")));
    hoverOver(strip.errorLabel(), true);
    QVERIFY(strip.errorLabelText().contains(QLatin1String("#d57244")));
    strip.updateErrorLabel(false);
    QVERIFY(strip.errorLabelText().contains(QLatin1String("#d57244")));
    QVERIFY(!strip.errorLabelText().contains(QLatin1String("#999999")));
    hoverOver(strip.errorLabel(), false);
    QVERIFY(strip.errorLabelText().contains(QLatin1String("#999999")));
    QVERIFY(!strip.errorLabelText().contains(QLatin1String("#d57244")));
}

// The popup opened after a run with failures stays open (and its list
// whole) however long the user reads; only once it is closed does the
// strip collapse, 5 s later, and start afresh.
void TestSaverProgress::errorPopupStaysUntilClosed()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    shown.runWithFailures(3, {{"/p/a.jpg", OutputFileExists}, {"/p/b.jpg", ProcessingError}});
    strip.onLinkActivated(QLatin1String(CBackgroundSaverProgressWidget::kErrorsLink));
    QPointer<CErrorDialog> popup = strip.errorPopup();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // A second activation opens no second popup.
    strip.onLinkActivated(QLatin1String(CBackgroundSaverProgressWidget::kErrorsLink));
    QCOMPARE(strip.errorPopup(), popup.data());
    // Only the collapse timer hides the strip and only the user closes the
    // popup: while it is open no collapse may be pending.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!strip.hideScheduled());
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(popup->listedImageCount(), 2);
    QCOMPARE(strip.errors().errorCount(), 2);
    QVERIFY(strip.isVisible());

    QElapsedTimer clock;
    clock.start();
    popup->close();
    QVERIFY(strip.hideScheduled());
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isVisible(), 8000);
    QVERIFY2(clock.elapsed() >= 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(!popup);
    QCOMPARE(strip.errors().errorCount(), 0);
    // The next run counts from nothing.
    strip.onFilesAddedForProcessing(1);
    strip.updateProgress(0, 0, 1);
    QCOMPARE(strip.statusText(), QStringLiteral("Saving 1 of 1"));
}

// The popup is a speech bubble above the link: the notch's tip points at
// the anchor; with many failures it grows by 5 px steps to its greatest
// height, and shows its scroll bar only while the mouse is over it.
void TestSaverProgress::errorPopupBubble()
{
    ErrorCollection errors;
    for (int i = 0; i < 40; ++i)
        errors.addError(ProcessingError, QFileInfo(QStringLiteral("/p/%1.jpg").arg(i)));
    CErrorDialog few(&errors);
    const QPoint anchor(700, 700);
    few.setAnchor(anchor);
    few.show();
    QVERIFY(QTest::qWaitForWindowExposed(&few));
    QCOMPARE(few.height(), few.maximumHeight());
    QCOMPARE(few.listedImageCount(), 40);
    const QRect placed = few.geometry();
    const int a = few.arrowSize();
    // The notch's tip: 3 notch sizes left of the bubble's right edge, just above the anchor.
    QCOMPARE(placed.right() + 1 - 3 * a, anchor.x());
    QCOMPARE(placed.bottom() + 1, anchor.y() - a / 2);
    QVERIFY(!few.isScrollBarShown());
    hoverOver(&few, true);
    QVERIFY(few.isScrollBarShown());
    hoverOver(&few, false);
    QVERIFY(!few.isScrollBarShown());

    // One failure needs no growth: the bubble keeps its content's height.
    ErrorCollection one;
    one.addError(ProcessingError, QFileInfo(QStringLiteral("/p/only.jpg")));
    CErrorDialog small(&one);
    small.setAnchor(anchor);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QVERIFY2(small.height() < small.maximumHeight() / 2, qPrintable(QString::number(small.height())));
    // It follows the collection while open, growing as rows come.
    const int before = small.height();
    for (int i = 0; i < 5; ++i)
        one.addError(OutputFileExists, QFileInfo(QStringLiteral("/p/more%1.jpg").arg(i)));
    QCOMPARE(small.listedImageCount(), 6);
    QVERIFY(small.height() > before);
    QCOMPARE(small.geometry().bottom() + 1, anchor.y() - a / 2);
}

// The popup opened from the strip's link stands above the link with its
// notch pointing at it: no part of the bubble or its notch covers the words
// "Show 1 error".
void TestSaverProgress::errorPopupLeavesTheLinkReadable()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    shown.runWithFailures(1, {{"/p/a.jpg", ProcessingError}});
    QTRY_VERIFY(!CAnimationManager::isAnimationRunning(&strip));
    QCOMPARE(strip.height(), CBackgroundSaverProgressWidget::kStripHeight);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
    strip.onLinkActivated(QLatin1String(CBackgroundSaverProgressWidget::kErrorsLink));
    QPointer<CErrorDialog> popup = strip.errorPopup();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QLabel* link = strip.errorLabel();
    const QRect linkOnScreen(link->mapToGlobal(QPoint(0, 0)), link->size());
    QVERIFY2(!popup->geometry().intersects(linkOnScreen),
             qPrintable(QStringLiteral("popup %1,%2 %3x%4 over the link %5,%6 %7x%8")
                            .arg(popup->geometry().x())
                            .arg(popup->geometry().y())
                            .arg(popup->width())
                            .arg(popup->height())
                            .arg(linkOnScreen.x())
                            .arg(linkOnScreen.y())
                            .arg(linkOnScreen.width())
                            .arg(linkOnScreen.height())));
    // The notch's tip, at the popup's bottom, is over the link and near it.
    const int tipX = popup->geometry().right() + 1 - 3 * popup->arrowSize();
    QVERIFY(tipX >= linkOnScreen.left() && tipX <= linkOnScreen.right());
    QVERIFY(linkOnScreen.top() - (popup->geometry().bottom() + 1) <= popup->arrowSize());
    popup->close();
}

// A canceled run ends with "Canceled"; switched off (a batch dialog shows
// its own progress) the strip hides at once and ignores every report.
void TestSaverProgress::canceledRunSaysSo()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    strip.onFilesAddedForProcessing(2);
    strip.updateProgress(0, 0, 2);
    strip.setCanceled();
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), OperationCanceled);
    strip.onImageSaveError(QFileInfo("/p/b.jpg"), OperationCanceled);
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.errorText(), QStringLiteral("Canceled"));
    QVERIFY(strip.hideScheduled());
    // The next run that ends normally says "Done".
    strip.onFilesAddedForProcessing(1);
    strip.updateProgress(0, 0, 1);
    strip.onImageSaveComplete(QFileInfo("/p/c.jpg"), QFileInfo("/o/c.jpg"));
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.errorText(), QStringLiteral("Done"));

    strip.onFilesAddedForProcessing(2);
    strip.updateProgress(0, 0, 2);
    QVERIFY(strip.isRunning());
    strip.setProgressEnabled(false);
    QVERIFY(!strip.isVisible());
    QVERIFY(!strip.isRunning());
    strip.onFilesAddedForProcessing(4);
    strip.updateProgress(0, 0, 4);
    QVERIFY(!strip.isRunning());
    QVERIFY(!strip.isVisible());
    // On again: hidden until the next run.
    strip.setProgressEnabled(true);
    QVERIFY(!strip.isVisible());
}

// A failure that comes outside a run (the saver died before it reported
// anything of the file, or the file was written in this process) shows the
// strip as a run that ended with it: expanded, the alert and the link, a
// full still bar, waiting for the user; also after a run that said "Done",
// and while the strip folds away. A cancel alone shows nothing.
void TestSaverProgress::failureOutsideARunShowsAnEndedRun()
{
    SShownStrip shown;
    CBackgroundSaverProgressWidget& strip = *shown.strip;
    strip.onImageSaveError(QFileInfo("/p/canceled.jpg"), OperationCanceled);
    QVERIFY(!strip.isVisible());
    strip.onFilesAddedForProcessing(1);
    strip.onImageSaveError(QFileInfo("/p/a.jpg"), ProcessingError);
    QTRY_VERIFY(strip.isVisible());
    QTRY_COMPARE(strip.height(), CBackgroundSaverProgressWidget::kStripHeight);
    QVERIFY(!strip.isRunning());
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
    QVERIFY(strip.statusText().isEmpty());
    QVERIFY(!strip.isCancelShown());
    QVERIFY(!strip.isBarAnimated());
    QCOMPARE(strip.barValue(), strip.barMaximum());
    QVERIFY(strip.findChild<QToolButton*>(QStringLiteral("doneButton"))->isVisibleTo(&strip));
    QVERIFY(strip.findChild<QToolButton*>(QStringLiteral("doneButton"))->styleSheet().contains("alert.svg"));
    QVERIFY(!strip.hideScheduled());
    QCOMPARE(strip.errors().entries().first().file.fileName(), QStringLiteral("a.jpg"));
    // The saver's end (a report of nothing left) leaves it as it is.
    strip.updateProgress(0, 0, 0);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
    QVERIFY(!strip.hideScheduled());

    // After a run that ended well, a late failure stops the fold.
    strip.runHideAnimation();
    QTRY_VERIFY(!strip.isVisible());
    shown.runWithFailures(1, {});
    QCOMPARE(strip.errorText(), QStringLiteral("Done"));
    QVERIFY(strip.hideScheduled());
    strip.onImageSaveError(QFileInfo("/p/b.jpg"), NoSpaceOnDestination);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
    QVERIFY(!strip.hideScheduled());

    // While it folds away, a failure brings it back.
    strip.runHideAnimation();
    QVERIFY(CAnimationManager::isAnimationRunning(&strip));
    strip.onImageSaveError(QFileInfo("/p/c.jpg"), ProcessingError);
    QTRY_VERIFY(!CAnimationManager::isAnimationRunning(&strip));
    QVERIFY(strip.isVisible());
    QCOMPARE(strip.height(), CBackgroundSaverProgressWidget::kStripHeight);
    QCOMPARE(strip.errorText(), QStringLiteral("Show 1 error"));
}

QOV_TEST_MAIN(TestSaverProgress)
#include "tst_saverProgress.moc"
