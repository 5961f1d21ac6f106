// Help and the first meetings with the window, on the road in the real window, engine and photos:
// the program prints what it takes, or its version, for the Linux forms of the command line; the
// about box closes as a box without a frame should and holds the window's shortcuts back; the
// welcome pages leave the fit alone and open whole beside the film strip at every window size;
// and none of it logs a bug line.

#include "windowRoad.h"

#include <aboutDlg/aboutDlg.h>
#include <modalAnswerer.h>
#include <onboardingDialog/onboardingDialog.h>
#include <onboardingDialog/onboardingRules.h>
#include <qovBuildTree.h>
#include <vqZoomController/ZoomController.h>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace WindowRoad;

namespace {

// The welcome pages show at every start, from the program's own copy (the
// probed host refuses at once), until the returned guard goes.
auto welcomePagesAtEveryStart()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), int(Onboarding::ShowFrequency::Everytime));
    settings.setValue(QLatin1String(Onboarding::kProbeHostKey), QStringLiteral("127.0.0.1:9"));
    return qScopeGuard([] {
        QOV_ztnv7::CSettings().setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency),
                                        int(Onboarding::ShowFrequency::Never));
    });
}

} // namespace

class CWindowHelpRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aboutBoxClosesAndHoldsTheShortcutsBack();
    void welcomePagesLeaveTheFitAlone();
    void welcomePagesFitBesideTheStrip_data();
    void welcomePagesFitBesideTheStrip();
    void helpPrintsTheOptions_data();
    void helpPrintsTheOptions();
    void theRoadLogsNoBugLine();

private:
    CWindowRoad m_road{QStringLiteral("tst_windowHelpRoad")};
    QovTest::CProgramSession& m_session = m_road.session;
};

void CWindowHelpRoadTest::initTestCase()
{
    QVERIFY(m_road.start());
}

void CWindowHelpRoadTest::cleanupTestCase()
{
    m_road.stop();
}

void CWindowHelpRoadTest::aboutBoxClosesAndHoldsTheShortcutsBack()
{
    CMainWindow& window = *m_session.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction* about = QovTest::windowAction(window, "actionAbout");
    QVERIFY(about);

    // While it is open no shortcut of the window fires (Preferences would open a dialog).
    about->trigger();
    QPointer<QOV_ztnv7::CAboutDlg> box = window.aboutDialog();
    QVERIFY(box && QTest::qWaitForWindowExposed(box));
    {
        QovTest::CModalAnswerer answerer;
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY2(answerer.texts().isEmpty(), qPrintable(answerer.texts().join(QStringLiteral(", "))));
    }
    QVERIFY(box && box->isVisible());

    // A press outside it closes it.
    const QPoint outside(5, window.height() - 5);
    QVERIFY(!box->isPointInside(window.mapToGlobal(outside)));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, outside);
    QTRY_VERIFY(!box);
    QVERIFY(!window.aboutDialog());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, outside);

    // Escape closes it wherever the pointer is.
    about->trigger();
    box = window.aboutDialog();
    QVERIFY(box && QTest::qWaitForWindowExposed(box));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!box);
    QVERIFY(!window.aboutDialog());
}

void CWindowHelpRoadTest::welcomePagesLeaveTheFitAlone()
{
    // The welcome pages open over a photo opened at start: the photo stays fitted.
    CMainWindow& window = *m_session.window;
    const auto never = welcomePagesAtEveryStart();
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    CZoomController& zoom = CZoomController::instance();
    QVERIFY(zoom.isFitToView());
    const double fitted = zoom.currentZoom();
    window.showOnboardingIfNeeded();
    QPointer<COnboardingDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog = window.findChild<COnboardingDialog*>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    // Its first frame is the dark page, not white.
    const QImage first = dialog->grab().toImage();
    m_session.settle();
    QCOMPARE(zoom.currentZoom(), fitted);
    QVERIFY(zoom.isFitToView());
    QVERIFY2(QovTest::pictureFigures(first).meanLevel < 90,
             qPrintable(QString::number(QovTest::pictureFigures(first).meanLevel)));
    // It opens over the picture and leaves the film strip beside it in sight.
    const QWidget* strip = window.filmWidget();
    const QRect stripArea(strip->mapToGlobal(QPoint(0, 0)), strip->size());
    QVERIFY(strip->isVisible());
    QVERIFY2(!dialog->frameGeometry().intersects(stripArea), qPrintable(QStringLiteral("pages %1..%2, strip from %3")
                                                                            .arg(dialog->frameGeometry().left())
                                                                            .arg(dialog->frameGeometry().right())
                                                                            .arg(stripArea.left())));
    dialog->reject();
}

void CWindowHelpRoadTest::welcomePagesFitBesideTheStrip_data()
{
    // The window's size when the pages open, and the one it is given while they show.
    QTest::addColumn<QSize>("opened");
    QTest::addColumn<QSize>("resized");
    const QSize least = m_session.window->minimumSize();
    QTest::newRow("1400 x 900") << QSize(1400, 900) << QSize();
    QTest::newRow("the least") << least << QSize();
    QTest::newRow("1920 x 1080, then 1400 x 900") << QSize(1920, 1080) << QSize(1400, 900);
    QTest::newRow("1400 x 900, then the least") << QSize(1400, 900) << least;
}

void CWindowHelpRoadTest::welcomePagesFitBesideTheStrip()
{
    // Whatever the window's size, the pages open whole over the window and
    // leave the film strip beside the picture in sight.
    QFETCH(QSize, opened);
    QFETCH(QSize, resized);
    CMainWindow& window = *m_session.window;
    const auto never = welcomePagesAtEveryStart();
    const QSize before = window.size();
    const auto restore = qScopeGuard([&window, before] { window.resize(before); });
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    window.resize(opened);
    QTRY_COMPARE(window.size(), opened);
    m_session.settle();
    window.showOnboardingIfNeeded();
    QPointer<COnboardingDialog> dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog = window.findChild<COnboardingDialog*>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    const auto check = [&window, &dialog](const char* when) {
        const QRect pages = dialog->frameGeometry();
        const QWidget* strip = window.filmWidget();
        const QRect stripArea(strip->mapToGlobal(QPoint(0, 0)), strip->size());
        const QRect windowArea(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QString figures = QStringLiteral("%1: window %2x%3 at %4, pages %5x%6 at %7,%8, strip from %9")
                                    .arg(QLatin1String(when))
                                    .arg(window.width())
                                    .arg(window.height())
                                    .arg(windowArea.left())
                                    .arg(pages.width())
                                    .arg(pages.height())
                                    .arg(pages.left())
                                    .arg(pages.top())
                                    .arg(stripArea.left());
        QVERIFY(strip->isVisible());
        QVERIFY2(!pages.intersects(stripArea), qPrintable(figures));
        QVERIFY2(windowArea.contains(pages), qPrintable(figures));
        // Whole: the foot bar's last button and the page lie inside the pages.
        const QWidget* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QVERIFY2(dialog->rect().contains(QRect(close->mapTo(dialog, QPoint(0, 0)), close->size())),
                 qPrintable(figures));
        const QWidget* view = dialog->view();
        QVERIFY2(dialog->rect().contains(QRect(view->mapTo(dialog, QPoint(0, 0)), view->size())), qPrintable(figures));
        QVERIFY2(view->width() > dialog->width() - 40, qPrintable(figures));
    };
    check("opened");
    if (QTest::currentTestFailed())
        return;
    if (resized.isValid()) {
        window.resize(resized);
        QTRY_COMPARE(window.size(), resized);
        QCoreApplication::processEvents();
        check("resized");
    }
    dialog->reject();
}

void CWindowHelpRoadTest::helpPrintsTheOptions_data()
{
    QTest::addColumn<QString>("option");
    // Patterns each of which the printed text holds.
    QTest::addColumn<QStringList>("printedParts");
    const QStringList options{QStringLiteral("--preferences-file"), QStringLiteral("--show-about"),
                              QStringLiteral("--plugin-name"), QStringLiteral("--version"), QStringLiteral("\\s--\\s")};
    QTest::newRow("--help") << QStringLiteral("--help") << options;
    QTest::newRow("-h") << QStringLiteral("-h") << options;
    QTest::newRow("--version") << QStringLiteral("--version")
                               << QStringList{QStringLiteral("^Qov Tintora 7 \\d+\\.\\d+\\.\\d+ \\(build \\d+\\)\n$")};
}

void CWindowHelpRoadTest::helpPrintsTheOptions()
{
    // The program prints what it takes, or its version, and ends; no window,
    // no file: the option is no file name.
    QFETCH(QString, option);
    QFETCH(QStringList, printedParts);
    QProcess program;
    program.start(QovBuildTree::qPath(QOV_ZTNV7), {option});
    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const QString& part : printedParts)
        QVERIFY2(printed.contains(QRegularExpression(part)), qPrintable(part + QStringLiteral(" in: ") + printed));
}

void CWindowHelpRoadTest::theRoadLogsNoBugLine()
{
    // Nothing on the road above logged a fault of the program.
    const QStringList faults = m_road.faultLines();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(CWindowHelpRoadTest)
#include "tst_windowHelpRoad.moc"
