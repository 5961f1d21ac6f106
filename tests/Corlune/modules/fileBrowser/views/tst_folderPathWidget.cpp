// The file browser's path bar: when it tells that the folder changed, and
// how a path too long for the bar is shown.

#include <fileBrowser/FolderPathWidget.h>
#include <qovTestSupport.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Each test builds its own path bar, drives it through its public calls or a mouse click, and
// watches the signals with QSignalSpy or reads the child label. No state passes from one test to
// the next.
class CFolderPathWidgetTest final : public QObject
{
    Q_OBJECT

private slots:
    void onlyARealChangeAfterTheFirstPathIsTold_data();
    void onlyARealChangeAfterTheFirstPathIsTold();
    void longPathIsElidedInTheMiddleWithTheWholePathAsTip();
    void folderButtonAsksForAFolder();
};

void CFolderPathWidgetTest::onlyARealChangeAfterTheFirstPathIsTold_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("changes");
    QTest::newRow("same path") << "/home/ann/Pictures" << 0;
    QTest::newRow("trailing separator") << "/home/ann/Pictures/" << 0;
    // Cleaning drops the empty and "." parts, which leaves "/home/ann/Pictures", the folder
    // already set.
    QTest::newRow("doubled separators and dots") << "/home//ann/./Pictures" << 0;
    // Paths are compared with case, so "pictures" is another folder.
    QTest::newRow("other letter case") << "/home/ann/pictures" << 1;
    QTest::newRow("other folder") << "/home/ann/Pictures/2024" << 1;
}

void CFolderPathWidgetTest::onlyARealChangeAfterTheFirstPathIsTold()
{
    QFETCH(QString, second);
    QFETCH(int, changes);
    CFolderPathWidget bar;
    QSignalSpy changed(&bar, &CFolderPathWidget::currentPathChanged);

    // The spy is already listening here, so a count of 0 proves that the first path is set
    // silently.
    bar.setCurrentPath("/home/ann/Pictures");
    QCOMPARE(changed.count(), 0);
    bar.setCurrentPath(second);

    QCOMPARE(changed.count(), changes);
    // With no change the bar keeps its first path; otherwise it holds the cleaned form of the
    // second.
    QCOMPARE(bar.currentPath(), changes ? QDir::cleanPath(second) : QString("/home/ann/Pictures"));
}

void CFolderPathWidgetTest::longPathIsElidedInTheMiddleWithTheWholePathAsTip()
{
    CFolderPathWidget bar;
    const QString path = "/media/ann/CARD/DCIM/2024-06 Holiday by the sea/Day 03 - harbour and lighthouse";
    bar.resize(260, 30);
    bar.show();
    // How much text fits depends on the real width, so the window must be on screen before the
    // path is set.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setCurrentPath(path);
    auto* label = bar.findChild<QLabel*>("fileBrowserPathLabel");
    QVERIFY(label);

    QVERIFY(label->text() != path);
    QVERIFY2(label->text().startsWith("/media") && label->text().endsWith("lighthouse")
                 && label->text().contains(QChar(0x2026)),
             qPrintable(label->text()));
    QCOMPARE(label->toolTip(), path);

    bar.resize(2000, 30);
    // The new width may reach the label only through later events, hence the retrying compare.
    // Once the whole path fits, the tip goes away.
    QTRY_COMPARE(label->text(), path);
    QCOMPARE(label->toolTip(), QString());
}

void CFolderPathWidgetTest::folderButtonAsksForAFolder()
{
    CFolderPathWidget bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy asked(&bar, &CFolderPathWidget::choiceButtonClicked);
    auto* button = bar.findChild<QAbstractButton*>("fileBrowserChoiceButton");
    QVERIFY(button);

    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(asked.count(), 1);
}

QOV_TEST_MAIN(CFolderPathWidgetTest)
#include "tst_folderPathWidget.moc"
