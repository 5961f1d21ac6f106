// Palette folds survive re-creating the panel: the panel stores each
// palette's fold when it goes and a new panel shows them again once shown;
// from shortly after its first show every palette folds with its animation.

#include <settingWidget/SettingsWidget.h>

#include <qovTestSupport.h>
#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>

#include <QDir>

#include <algorithm>

class TestSettingsPanelFolds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void foldSurvivesANewPanel_data();
    void foldSurvivesANewPanel();
    void foldsAnimateAfterTheFirstShow();
};

void TestSettingsPanelFolds::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
}

void TestSettingsPanelFolds::foldSurvivesANewPanel_data()
{
    QTest::addColumn<QString>("palette");
    for (const char* name : {"toningGroup", "lightGroup", "blurVignetingGroup", "Hue_Group", "frameGroup"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSettingsPanelFolds::foldSurvivesANewPanel()
{
    QFETCH(QString, palette);
    bool unfolded = false;
    {
        CSettingsWidget panel(nullptr, nullptr);
        panel.show();
        auto* box = panel.findChild<GroupBox*>(palette);
        QVERIFY(box);
        unfolded = !box->isChecked();
        box->setChecked(unfolded);
    }
    for (int run = 0; run < 2; ++run) {
        // Twice: a panel that changed nothing keeps the stored fold too.
        CSettingsWidget panel(nullptr, nullptr);
        panel.show();
        auto* box = panel.findChild<GroupBox*>(palette);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), unfolded);
    }
}

void TestSettingsPanelFolds::foldsAnimateAfterTheFirstShow()
{
    CSettingsWidget panel(nullptr, nullptr);
    const QList<GroupBox*> palettes = panel.findChildren<GroupBox*>();
    QVERIFY(palettes.size() > 30);
    const auto animated = [&palettes] {
        return std::all_of(palettes.cbegin(), palettes.cend(),
                           [](const GroupBox* palette) { return palette->isCollapseExpandAnimationEnabled(); });
    };
    // The restored folds take their places without animating.
    QVERIFY(!animated());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_VERIFY_WITH_TIMEOUT(animated(), 10000);
}

QOV_TEST_MAIN(TestSettingsPanelFolds)
#include "tst_settingsPanelFolds.moc"
