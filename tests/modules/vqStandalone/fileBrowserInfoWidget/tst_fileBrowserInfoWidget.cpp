/*
 * Checks the side panel that shows a slogan picture and a learning link: which slogan a language
 * code gets, what the link holds, and how the panel is drawn, announced and closed. A log capture
 * started before the tests lets the slogan rows count logged ASSERT lines. The closing test runs
 * against the real settings object and a shown window, because it follows a slide that takes time.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <fileBrowserInfoWidget/fileBrowserInfoWidget.h>
#include <keys/settingsKeys.h>
#include <linkButtons/vq5ToolButton.h>
#include <utilsDll/settings/settings.h>

#include <QFile>
#include <QLabel>
#include <QSignalSpy>

class CFileBrowserInfoWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sloganByLanguage_data();
    void sloganByLanguage();
    void linkPointsAtTheLearningPage();
    void closingRemembersAndSlidesOut();
    void everyShowIsAnnounced();
    void groundAndDottedRule();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_fileBrowserInfoWidget")};
};

void CFileBrowserInfoWidgetTest::initTestCase()
{
    m_log.start();
}

void CFileBrowserInfoWidgetTest::sloganByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("slogan");
    QTest::addColumn<int>("errors");
    QTest::newRow("English") << "en"
                             << ":/icons/slogan_en.svg" << 0;
    QTest::newRow("German") << "de"
                            << ":/icons/slogan_de.svg" << 0;
    QTest::newRow("French") << "fr"
                            << ":/icons/slogan_fr.svg" << 0;
    // The file suffix is jp although the language code is ja, so the path cannot be built by
    // pasting the code into a pattern.
    QTest::newRow("Japanese") << "ja"
                              << ":/icons/slogan_jp.svg" << 0;
    QTest::newRow("Chinese") << "zh_CN"
                             << ":/icons/slogan_zh_CN.svg" << 0;
    // Both this row and the empty code get the English picture, but an unknown language must log
    // one ASSERT while an empty one stays silent.
    QTest::newRow("a language without its own") << "it"
                                                << ":/icons/slogan_en.svg" << 1;
    QTest::newRow("none chosen yet") << ""
                                     << ":/icons/slogan_en.svg" << 0;
}

void CFileBrowserInfoWidgetTest::sloganByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, slogan);
    QFETCH(int, errors);
    // Called for its effect on the capture alone, so that the count below covers just this lookup
    // and not earlier rows.
    m_log.newLines();
    QCOMPARE(CFileBrowserInfoWidget::sloganFor(language), slogan);
    QVERIFY(QFile::exists(slogan));
    QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), errors);
}

void CFileBrowserInfoWidgetTest::linkPointsAtTheLearningPage()
{
    CFileBrowserInfoWidget panel;
    QCOMPARE(panel.objectName(), QStringLiteral("fileBrowserInfoWidget"));
    const QString text = panel.link()->text();
    QVERIFY2(text.startsWith(QStringLiteral("<a href=\"https://")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("color:#A33F12;")));
    QVERIFY(text.contains(QStringLiteral("Check out the Qov Academy.")));
    QVERIFY(panel.link()->openExternalLinks());
    QVERIFY(QFile::exists(panel.slogan()));
}

void CFileBrowserInfoWidgetTest::closingRemembersAndSlidesOut()
{
    const QString key = QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar);
    // Starting from true means that the false read back later can only come from the click.
    QOV_ztnv7::CSettings().setValue(key, true);
    QWidget window;
    window.resize(900, 700);
    // The window is the parent and deletes the panel, so the test must not.
    auto* panel = new CFileBrowserInfoWidget(&window);
    panel->setGeometry(0, 0, CFileBrowserInfoWidget::kPanelWidth, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Created after the window is shown, so the announcement of that first show is not counted.
    QSignalSpy visibility(panel, &CFileBrowserInfoWidget::visibilityChanged);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    // Remembered at once; still visible while it slides.
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toBool(), false);
    // Has to run before events are processed again, or the slide could already have moved on or
    // ended.
    QVERIFY(panel->isVisible());
    QCOMPARE(visibility.count(), 0);
    QTRY_VERIFY(panel->isHidden());
    QCOMPARE(panel->x(), -CFileBrowserInfoWidget::kPanelWidth);
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.at(0).at(0).toBool(), false);
}

void CFileBrowserInfoWidgetTest::everyShowIsAnnounced()
{
    CFileBrowserInfoWidget panel;
    QSignalSpy visibility(&panel, &CFileBrowserInfoWidget::visibilityChanged);
    panel.show();
    // QWidget sends no second show event to a visible widget, so a signal raised from showEvent
    // alone would give two entries here, not three.
    panel.setVisible(true);
    panel.hide();
    QCOMPARE(visibility.count(), 3);
    QCOMPARE(visibility.at(0).at(0).toBool(), true);
    QCOMPARE(visibility.at(1).at(0).toBool(), true);
    QCOMPARE(visibility.at(2).at(0).toBool(), false);
}

void CFileBrowserInfoWidgetTest::groundAndDottedRule()
{
    // A near-black ground and a dotted grey rule 5 pixels inside the right edge, at any width.
    for (int width : {290, 340}) {
        CFileBrowserInfoWidget panel;
        panel.resize(width, 600);
        const QImage shot = panel.grab().toImage();
        QCOMPARE(shot.pixelColor(20, 450), QColor(QStringLiteral("#030303")));
        // Of the 40 rows sampled, a solid line would count 40 and a missing one 0. For width 290
        // the rule is column 284, with columns 285 to 289 to its right.
        int dots = 0;
        for (int y = 0; y < 40; ++y)
            dots += shot.pixelColor(width - 6, y) == QColor(QStringLiteral("#444444")) ? 1 : 0;
        QVERIFY2(dots > 5 && dots < 40, qPrintable(QString::number(dots)));
        QCOMPARE(shot.pixelColor(width - 3, 10), QColor(QStringLiteral("#030303")));
    }
}

QOV_TEST_MAIN(CFileBrowserInfoWidgetTest)
#include "tst_fileBrowserInfoWidget.moc"
