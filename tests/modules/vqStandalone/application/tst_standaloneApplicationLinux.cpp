/*
 * Drives StandaloneApplicationLinux with a real fake window and then with a null one, while a log
 * capture started in initTestCase, ahead of both tests, lets the null case check what was written.
 */
#include "fakeMainWindow.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <vqStandalone/application/StandaloneApplicationLinux.h>

#include <QWidget>


class CStandaloneApplicationLinuxTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsWindowAndRestoresPanelWidth();
    void missingWindowIsLogged();

private:
    QovTest::CLogCapture m_log{QStringLiteral("platform")};
};

void CStandaloneApplicationLinuxTest::initTestCase()
{
    m_log.start();
}

void CStandaloneApplicationLinuxTest::showsWindowAndRestoresPanelWidth()
{
    // The main window is shown and then asked to restore its settings panel width.
    StandaloneApplicationLinux platform;
    CFakeMainWindow window;
    platform.showPlatformMainWindow(&window);
    QVERIFY(window.isVisible());
    QCOMPARE(window.panelWidthRestores, 1);
    QVERIFY(!platform.isEmbeddedInHostWindow());
}

void CStandaloneApplicationLinuxTest::missingWindowIsLogged()
{
    // Without a window: one error line, nothing else happens.
    StandaloneApplicationLinux platform;
    // The capture runs through the whole test case, so the mark taken just before the call keeps
    // earlier lines out of the count. Exactly one "Bug!!!" is allowed, so a second report of the
    // same null would fail the test too.
    const qsizetype mark = m_log.mark();
    platform.showPlatformMainWindow(nullptr);
    const QString log = m_log.since(mark);
    QCOMPARE(log.count(QStringLiteral("Bug!!!")), 1);
    QVERIFY(log.contains(QStringLiteral("ASSERT_X_RETURN")));
}

QOV_TEST_MAIN(CStandaloneApplicationLinuxTest)
#include "tst_standaloneApplicationLinux.moc"
