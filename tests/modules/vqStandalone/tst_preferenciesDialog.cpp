#include <modalAnswerer.h>
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <shellServices/PreferenciesDialog.h>

#include <keys/settingsKeys.h>
#include <onlineServices/checkForUpdateManager.h>
#include <utilsWidgets/widgets/progressPainter.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <uiControls/Slider.h>
#include <uiControls/TabWidget.h>
#include <utilsDll/settings/settings.h>

#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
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

// What a check box's indicator shows.
QImage indicatorOf(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return box->grab(area).toImage();
}

// How far apart two pictures are on the whole: the distance of their mean
// colours, summed over red, green and blue. A frame drawn raised or sunken
// moves it little; a box filled or marked moves it much.
int colourDistance(const QImage& a, const QImage& b)
{
    const auto mean = [](const QImage& image) {
        std::array<qint64, 3> sum{};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum[0] += c.red();
                sum[1] += c.green();
                sum[2] += c.blue();
            }
        }
        const qint64 count = std::max<qint64>(1, qint64(image.width()) * image.height());
        return std::array<qint64, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    const auto ma = mean(a);
    const auto mb = mean(b);
    return int(std::abs(ma[0] - mb[0]) + std::abs(ma[1] - mb[1]) + std::abs(ma[2] - mb[2]));
}

// The inner slider of one of the dialog's program sliders, where the user's clicks land.
Slider* slider(QWidget& dialog, const char* name)
{
    return child<CIntegerSlider>(dialog, name)->innerSlider();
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
    void updateCheckShowsBusyUntilItsResult();
    void checkBoxesShowTheirState();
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
    QCOMPARE(slider(dialog, "colorSlider")->value(), 3);
    QCOMPARE(slider(dialog, "jpegSlider")->value(), 75);
    QCOMPARE(slider(dialog, "jpegSlider")->minimum(), 5);
    QCOMPARE(slider(dialog, "jpegSlider")->maximum(), 100);
    // The quality shows its number above the handle; the grey has its swatch instead.
    QVERIFY(slider(dialog, "jpegSlider")->isBubbleEnabled());
    QCOMPARE(slider(dialog, "jpegSlider")->valueText(), QStringLiteral("75"));
    QVERIFY(!slider(dialog, "colorSlider")->isBubbleEnabled());
    QVERIFY(child<QCheckBox>(dialog, "jpegCheckBox")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "checkBoxAutoUpdate")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "automaticallyApplyFujiDigitalRendering")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "separateJPEGCheckBox")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "leTerminateSuffix")->text(), QString());
    QVERIFY(child<QLabel>(dialog, "labelColorPicker")->styleSheet().contains(QStringLiteral("rgb(3, 3, 3)")));
}

void CPreferenciesDialogTest::tabsAreTheProductsDarkTabs()
{
    // The two tabs are the product's own: 130 and at least 110 pixels wide,
    // 55 high; "Processing" needs more than 110 and gets it, whole.
    CPreferenciesDialog dialog(nullptr, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto* bar = dynamic_cast<const TabBar*>(child<QTabWidget>(dialog, "preferencesTab")->tabBar());
    QVERIFY(bar);
    QCOMPARE(bar->count(), 2);
    QCOMPARE(bar->tabRect(0).size(), QSize(130, 55));
    QCOMPARE(bar->tabRect(1).height(), 55);
    QVERIFY(bar->tabRect(1).width() >= 110);
    const QFontMetrics metrics(bar->labelFont());
    QVERIFY(metrics.horizontalAdvance(bar->tabText(1)) + 8 <= bar->paintRect(1).width());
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
        QCOMPARE(slider(dialog, "colorSlider")->value(), 40);
        QCOMPARE(slider(dialog, "jpegSlider")->value(), 90);
        QVERIFY(child<QCheckBox>(dialog, "separateJPEGCheckBox")->isChecked());
        QCOMPARE(child<QLineEdit>(dialog, "leTerminateSuffix")->text(), QStringLiteral("_ed"));
        slider(dialog, "jpegSlider")->setValue(60);
        child<QCheckBox>(dialog, "showFileBrowserSideBarCheckBox")->setChecked(false);
        dialog.reject();
    }
    QCOMPARE(stored(ApplicationSettingsKeys::kUserJpegQuality).toInt(), 90);
    QVERIFY(!stored(ApplicationSettingsKeys::kShowFileBrowserSidebar).isValid());

    CPreferenciesDialog dialog(nullptr, nullptr);
    slider(dialog, "jpegSlider")->setValue(60);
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
    Slider* grey = slider(dialog, "colorSlider");
    QCOMPARE(grey->value(), 200);
    QTest::mouseDClick(grey, Qt::LeftButton);
    QCOMPARE(grey->value(), 3);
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

// A check from the link, against a service slow to answer: the busy
// indicator shows while the check runs and is gone when its result shows.
void CPreferenciesDialogTest::updateCheckShowsBusyUntilItsResult()
{
    CStubHttpServer service;
    QVERIFY(service.start());
    service.enqueueReply(CStubHttpServer::Reply::soap(
        200,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<FindUpdateWithNotesResponse xmlns=\"http://qovlabs.invalid/CheckForUpdates\">"
        "<FindUpdateWithNotesResult>NoUpdate</FindUpdateWithNotesResult></FindUpdateWithNotesResponse>"
        "</soap:Body></soap:Envelope>",
        2000));
    CPreferenciesDialog dialog(nullptr, nullptr);
    auto* updates = new QOV_ztnv7::CCheckForUpdateManager(&dialog);
    updates->setServiceUrl(service.url());
    dialog.followUpdateCheck(updates);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    bool busyWhenShown = true;
    QovTest::CModalAnswerer answerer;
    answerer.handle([&](QDialog* box) {
        busyWhenShown = dialog.isUpdateCheckBusy() || dialog.findChild<QOV_ztnv7::ProgressPainter*>()->isVisible();
        box->accept();
    });
    QTest::mouseClick(child<QLabel>(dialog, "labelCheckUpdates"), Qt::LeftButton);
    QVERIFY(dialog.isUpdateCheckBusy());
    auto* busy = dialog.findChild<QOV_ztnv7::ProgressPainter*>();
    QVERIFY(busy);
    QTRY_VERIFY(busy->isVisible());
    QVERIFY(updates->isRequestRunning());
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 20000);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(answerer.texts().join('\n').contains(QLatin1String("latest version")));
    QVERIFY(!busyWhenShown);
    QVERIFY(!busy->isVisible());
}

void CPreferenciesDialogTest::checkBoxesShowTheirState()
{
    // Under the program's style and style sheets, as the main window gives
    // them to the dialog, a ticked box looks ticked and follows a click.
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    QWidget window;
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    CPreferenciesDialog dialog(nullptr, nullptr, &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* on = child<QCheckBox>(dialog, "jpegCheckBox");
    auto* off = child<QCheckBox>(dialog, "separateJPEGCheckBox");
    child<QTabWidget>(dialog, "preferencesTab")->setCurrentIndex(1);
    QVERIFY(on->isChecked() && !off->isChecked());
    const QImage ticked = indicatorOf(on);
    const QImage unticked = indicatorOf(off);
    QVERIFY(!ticked.isNull());
    QVERIFY2(colourDistance(ticked, unticked) > 60, qPrintable(QString::number(colourDistance(ticked, unticked))));
    off->click();
    QCOMPARE(indicatorOf(off), ticked);
    on->click();
    QCOMPARE(indicatorOf(on), unticked);
    // A box that cannot be changed looks so.
    off->setEnabled(false);
    QVERIFY(colourDistance(indicatorOf(off), ticked) > 60);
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
