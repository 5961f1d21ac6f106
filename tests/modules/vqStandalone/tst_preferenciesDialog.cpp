#include <qovTestSupport.h>

#include <shellServices/PreferenciesDialog.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>

namespace {

QVariant stored(const char* key)
{
    return QOV_ztnv7::CSettings().value(QString::fromLatin1(key));
}

void store(const char* key, const QVariant& value)
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(key), value);
}

template <class T>
T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("missing child %s", name);
    return widget;
}

} // namespace

class CPreferenciesDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaultsShownWhenKeysAreAbsent();
    void tabsAreTheProductsDarkTabs();
    void saveWritesEveryValueAndCancelNothing();
    void clearDiskCacheFollowsFilmSimulationChange();
    void doubleClickResetsBackgroundGrey();
    void checkUpdateLinkAsksForACheck();
    void suffixValidator_data();
    void suffixValidator();
};

void CPreferenciesDialogTest::init()
{
    QOV_ztnv7::CSettings settings;
    settings.remove(QString()); // each case starts from an empty store
}

void CPreferenciesDialogTest::defaultsShownWhenKeysAreAbsent()
{
    // Without stored values the controls show the documented defaults.
    CPreferenciesDialog dialog(nullptr, nullptr);
    QCOMPARE(child<QSlider>(dialog, "colorSlider")->value(), 3);
    QCOMPARE(child<QSlider>(dialog, "jpegSlider")->value(), 75);
    QCOMPARE(child<QSlider>(dialog, "jpegSlider")->minimum(), 5);
    QCOMPARE(child<QSlider>(dialog, "jpegSlider")->maximum(), 100);
    QVERIFY(child<QCheckBox>(dialog, "jpegCheckBox")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "checkBoxAutoUpdate")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "automaticallyApplyFujiDigitalRendering")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "separateJPEGCheckBox")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "leTerminateSuffix")->text(), QString());
    QVERIFY(child<QLabel>(dialog, "labelColorPicker")->styleSheet().contains(QStringLiteral("rgb(3, 3, 3)")));
}

void CPreferenciesDialogTest::tabsAreTheProductsDarkTabs()
{
    // The two tabs are the product's own: 130 and 110 pixels wide, 55 high.
    CPreferenciesDialog dialog(nullptr, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QTabBar* bar = child<QTabWidget>(dialog, "preferencesTab")->tabBar();
    QCOMPARE(bar->count(), 2);
    QCOMPARE(bar->tabRect(0).size(), QSize(130, 55));
    QCOMPARE(bar->tabRect(1).size(), QSize(110, 55));
}

void CPreferenciesDialogTest::saveWritesEveryValueAndCancelNothing()
{
    // Stored values come back in the controls; Save writes the edits, Cancel writes nothing.
    store(CommonSettingsKeys::kSceneBackgroundColor, 40);
    store(ApplicationSettingsKeys::kUserJpegQuality, 90);
    store(CommonSettingsKeys::kSeparateJpeg, true);
    store(SaveDialogSettingsKeys::kSaveFileSuffix, QStringLiteral("_ed"));
    {
        CPreferenciesDialog dialog(nullptr, nullptr);
        QCOMPARE(child<QSlider>(dialog, "colorSlider")->value(), 40);
        QCOMPARE(child<QSlider>(dialog, "jpegSlider")->value(), 90);
        QVERIFY(child<QCheckBox>(dialog, "separateJPEGCheckBox")->isChecked());
        QCOMPARE(child<QLineEdit>(dialog, "leTerminateSuffix")->text(), QStringLiteral("_ed"));
        child<QSlider>(dialog, "jpegSlider")->setValue(60);
        child<QCheckBox>(dialog, "showFileBrowserSideBarCheckBox")->setChecked(false);
        dialog.reject();
    }
    QCOMPARE(stored(ApplicationSettingsKeys::kUserJpegQuality).toInt(), 90);
    QVERIFY(!stored(ApplicationSettingsKeys::kShowFileBrowserSidebar).isValid());

    CPreferenciesDialog dialog(nullptr, nullptr);
    child<QSlider>(dialog, "jpegSlider")->setValue(60);
    child<QCheckBox>(dialog, "showFileBrowserSideBarCheckBox")->setChecked(false);
    child<QLineEdit>(dialog, "leTerminateSuffix")->setText(QString());
    child<QPushButton>(dialog, "pushButtonSave")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored(ApplicationSettingsKeys::kUserJpegQuality).toInt(), 60);
    QCOMPARE(stored(ApplicationSettingsKeys::kShowFileBrowserSidebar).toBool(), false);
    QCOMPARE(stored(CommonSettingsKeys::kSceneBackgroundColor).toInt(), 40);
    QCOMPARE(stored(SaveDialogSettingsKeys::kSaveFileSuffix).toString(), QString());
    QCOMPARE(preferencesSaveFileSuffix(), QString());
    QCOMPARE(stored(CommonSettingsKeys::kSeparateJpeg).toBool(), true);
    QCOMPARE(stored(ApplicationSettingsKeys::kShowPresetInfo).toBool(), true);
    QCOMPARE(stored(CommonSettingsKeys::kClearDiskCache).toBool(), false);
}

void CPreferenciesDialogTest::clearDiskCacheFollowsFilmSimulationChange()
{
    // Toggling the film-simulation option asks for a cache clear; saving again untouched withdraws it.
    {
        CPreferenciesDialog dialog(nullptr, nullptr);
        child<QCheckBox>(dialog, "automaticallyApplyFujiDigitalRendering")->setChecked(false);
        dialog.accept();
    }
    QCOMPARE(stored(CommonSettingsKeys::kClearDiskCache).toBool(), true);
    QCOMPARE(stored(CommonSettingsKeys::kAutoApplyFilmSimulation).toBool(), false);
    {
        CPreferenciesDialog dialog(nullptr, nullptr);
        QVERIFY(!child<QCheckBox>(dialog, "automaticallyApplyFujiDigitalRendering")->isChecked());
        dialog.accept();
    }
    QCOMPARE(stored(CommonSettingsKeys::kClearDiskCache).toBool(), false);
}

void CPreferenciesDialogTest::doubleClickResetsBackgroundGrey()
{
    // A double click on the background slider brings it back to grey 3, which Save stores.
    store(CommonSettingsKeys::kSceneBackgroundColor, 200);
    CPreferenciesDialog dialog(nullptr, nullptr);
    auto* slider = child<QSlider>(dialog, "colorSlider");
    QCOMPARE(slider->value(), 200);
    QTest::mouseDClick(slider, Qt::LeftButton);
    QCOMPARE(slider->value(), 3);
    QVERIFY(child<QLabel>(dialog, "labelColorPicker")->styleSheet().contains(QStringLiteral("rgb(3, 3, 3)")));
    dialog.accept();
    QCOMPARE(stored(CommonSettingsKeys::kSceneBackgroundColor).toInt(), 3);
}

void CPreferenciesDialogTest::checkUpdateLinkAsksForACheck()
{
    // A left click on the "Check for Update" link emits checkUpdates; a right click does not.
    CPreferenciesDialog dialog(nullptr, nullptr);
    QSignalSpy spy(&dialog, &CPreferenciesDialog::checkUpdates);
    auto* link = child<QLabel>(dialog, "labelCheckUpdates");
    QTest::mouseClick(link, Qt::RightButton);
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void CPreferenciesDialogTest::suffixValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ten characters") << "_edited_01" << true;
    QTest::newRow("eleven characters") << "_edited_012" << false;
    for (const char* bad : {"a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb", "a\nb"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void CPreferenciesDialogTest::suffixValidator()
{
    // The suffix field takes at most ten characters and none that a file name cannot hold.
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    CPreferenciesDialog dialog(nullptr, nullptr);
    const QValidator* validator = child<QLineEdit>(dialog, "leTerminateSuffix")->validator();
    QVERIFY(validator);
    int position = 0;
    QCOMPARE(validator->validate(text, position) == QValidator::Acceptable, accepted);
}

QOV_TEST_MAIN(CPreferenciesDialogTest)
#include "tst_preferenciesDialog.moc"
