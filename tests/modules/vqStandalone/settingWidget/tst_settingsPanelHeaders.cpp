// The settings panel's category headers: each sits on its category's box,
// pins at the top once the category scrolls up and stacks at the bottom
// while the category lies further down; a click hides or shows the
// category's palettes (the scroll goes on queued, a click meanwhile is
// dropped); a wheel turn over a header scrolls a fixed step; folding or
// unfolding all palettes scrolls back to the Film category a second later;
// a palette that grows comes into view clear of the headers around it;
// the graphical effects hide while a correction tool of the host is active.

#include <settingWidget/SettingsWidget.h>
#include <settingWidget/headerScrollContainer.h>
#include <settingWidget/headerScrollItem.h>
#include <settingWidget/settingsScrollArea.h>
#include <ui_SettingsWidget.h>

#include <qovTestSupport.h>
#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

constexpr int kFilm = 0;
constexpr int kDevelopment = 1;
constexpr int kGraphicalEffects = 2;
constexpr int kLensEffects = 3;

using EPinned = HeaderScrollContainer::EPinned;

// A correction host whose tools the test switches on and off.
class CToolReportingHost : public ICorrectionToolHost
{
public:
    void setToolActivationListener(std::function<void(bool)> listener) override { m_listener = std::move(listener); }
    void report(bool active) const
    {
        if (m_listener)
            m_listener(active);
    }
    bool isListenedTo() const { return static_cast<bool>(m_listener); }

private:
    std::function<void(bool)> m_listener;
};

// Notes whether a widget was ever hidden.
class CHideWatcher : public QObject
{
public:
    explicit CHideWatcher(QWidget* widget) { widget->installEventFilter(this); }
    bool wasHidden = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        wasHidden = wasHidden || event->type() == QEvent::Hide;
        return false;
    }
};

} // namespace

class TestSettingsPanelHeaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headersRestOnTheirCategoriesAtTheTop();
    void scrolledCategoriesPinUnderEachOther();
    void laterCategoriesStackAtTheBottom();
    void hiddenHeaderComesBackInItsPlace();
    void headerWithoutBoxOrEndTakesNoId();
    void clickHidesShownPalettesWithoutScrolling();
    void clickShowsHiddenPalettesAndQueuesTheScroll();
    void wheelOverAHeaderScrollsAFixedStep_data();
    void wheelOverAHeaderScrollsAFixedStep();
    void foldUnfoldAllThenBackToFilm();
    void growingPaletteEndsAboveTheHeadersBelowIt();
    void activeToolHidesGraphicalEffectsAWhileLater();
    void twoToolReportsInQuickSuccessionApplyTheLast();
    void onlyTheCurrentHostIsHeard();

private:
    QList<QWidget*> graphicalEffects()
    {
        return {ui().texturesGroup, ui().frameGroup, ui().texturesDefectGroup, ui().categoryGraphicalEffects,
                &item(kGraphicalEffects)};
    }
    Ui_SettingsWidget& ui() { return *m_panel->ui(); }
    HeaderScrollContainer& headers() { return *m_panel->headerScrollContainer(); }
    QScrollBar& bar() { return *ui().colorEffectsScrollArea->verticalScrollBar(); }
    HeaderScrollItem& item(int id) { return *headers().headerItem(id); }
    int categoryTop(QWidget* category) { return category->mapTo(ui().colorEffectsScrollArea, QPoint(0, 0)).y(); }
    void unfoldAll();

    std::unique_ptr<CSettingsWidget> m_panel;
};

void TestSettingsPanelHeaders::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
}

void TestSettingsPanelHeaders::init()
{
    m_panel = std::make_unique<CSettingsWidget>(nullptr, nullptr);
    m_panel->resize(403, 700);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    // Palettes change size at once, so geometry is final after each step.
    m_panel->disableGroupBoxInternalAnimation();
    unfoldAll();
}

void TestSettingsPanelHeaders::cleanup()
{
    m_panel.reset();
}

void TestSettingsPanelHeaders::unfoldAll()
{
    for (GroupBox* palette : m_panel->findChildren<GroupBox*>()) {
        if (!qobject_cast<MirrorGroupBox*>(palette))
            palette->setChecked(true);
    }
    // Laid out: the palettes reach well below the view.
    QTRY_VERIFY(bar().maximum() > 2 * ui().colorEffectsScrollArea->height());
    bar().setValue(0);
}

void TestSettingsPanelHeaders::headersRestOnTheirCategoriesAtTheTop()
{
    QCOMPARE(item(kFilm).pos(), QPoint(0, 0));
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kFilm)), EPinned::Top);
    QCOMPARE(item(kDevelopment).y(), categoryTop(ui().categoryDevelopment));
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kDevelopment)), EPinned::None);
    QCOMPARE(item(kFilm).height(), 38);
    QCOMPARE(item(kFilm).title(), ui().categoryFilm->title());
}

void TestSettingsPanelHeaders::scrolledCategoriesPinUnderEachOther()
{
    // The Development category's start one pixel above the top.
    bar().setValue(bar().value() + categoryTop(ui().categoryDevelopment) + 1);
    QVERIFY(categoryTop(ui().categoryDevelopment) < 0);
    QCOMPARE(item(kFilm).pos(), QPoint(0, 0));
    QCOMPARE(item(kDevelopment).y(), item(kFilm).geometry().bottom() + 1);
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kDevelopment)), EPinned::Top);
    // The categories further down stay stacked at the bottom.
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kGraphicalEffects)), EPinned::Bottom);
}

void TestSettingsPanelHeaders::laterCategoriesStackAtTheBottom()
{
    const int height = ui().colorEffectsScrollArea->height();
    QVERIFY2(categoryTop(ui().categoryLensEffect) > height, "the last category starts below the view");
    QCOMPARE(item(kLensEffects).geometry().bottom(), height - 1);
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kLensEffects)), EPinned::Bottom);
    // The headers before it that would overlap end one row above the next.
    QCOMPARE(item(kGraphicalEffects).geometry().bottom(), item(kLensEffects).y() - 1);
    QCOMPARE(HeaderScrollContainer::pinnedEdge(&item(kGraphicalEffects)), EPinned::Bottom);
}

void TestSettingsPanelHeaders::hiddenHeaderComesBackInItsPlace()
{
    headers().hideHeader(kGraphicalEffects);
    QVERIFY(!item(kGraphicalEffects).isVisible());
    // Without it the lens header ends the stack above the bottom one.
    QCOMPARE(item(kDevelopment).geometry().bottom() < item(kLensEffects).y(), true);
    headers().hideHeader(kGraphicalEffects); // not on display: nothing
    headers().showHeader(kGraphicalEffects);
    headers().showHeader(kGraphicalEffects); // not hidden: nothing
    QVERIFY(item(kGraphicalEffects).isVisible());
    QCOMPARE(item(kGraphicalEffects).geometry().bottom(), item(kLensEffects).y() - 1);
}

void TestSettingsPanelHeaders::headerWithoutBoxOrEndTakesNoId()
{
    QWidget marker;
    QGroupBox box;
    QCOMPARE(headers().addHeaderWidget(nullptr, &marker, {}, {}), -1);
    QCOMPARE(headers().addHeaderWidget(ui().categoryFilm, nullptr, {}, {}), -1);
    QCOMPARE(headers().addHeaderWidget(ui().categoryFilm, ui().filmGroupEndMarker, {}, {}), 4);
}

void TestSettingsPanelHeaders::clickHidesShownPalettesWithoutScrolling()
{
    const int position = bar().value();
    QTest::mouseClick(&item(kFilm), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QVERIFY(!ui().colorModesGroup->isVisible());
    QVERIFY(!ui().toningGroup->isVisible());
    QVERIFY(!headers().isScrollPending());
    QCOMPARE(bar().value(), position);
}

void TestSettingsPanelHeaders::clickShowsHiddenPalettesAndQueuesTheScroll()
{
    auto& area = *ui().colorEffectsScrollArea;
    // The Lens effects palettes hidden from the bottom of the view, then
    // the view back at the top.
    bar().setValue(bar().maximum());
    QTest::mouseClick(&item(kLensEffects), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    bar().setValue(0);
    QCoreApplication::processEvents();
    QVERIFY(!ui().filterGroup->isVisible());
    QTest::mouseClick(&item(kLensEffects), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QVERIFY(ui().filterGroup->isVisible());
    // The scroll waits for the layout: nothing has moved yet, and a second
    // click meanwhile is dropped (the palettes stay shown).
    QVERIFY(headers().isScrollPending());
    QCOMPARE(bar().value(), 0);
    QVERIFY(!area.isEnsureGroupVisibleEnabled());
    QTest::mouseClick(&item(kLensEffects), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QVERIFY(ui().filterGroup->isVisible());
    QTRY_VERIFY(!headers().isScrollPending());
    QVERIFY(area.isEnsureGroupVisibleEnabled());
}

void TestSettingsPanelHeaders::wheelOverAHeaderScrollsAFixedStep_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("moved");
    QTest::newRow("down a notch") << 200 << -120 << 40;
    QTest::newRow("down a small step") << 200 << -15 << 40;
    QTest::newRow("up") << 200 << 120 << -40;
    QTest::newRow("at the top") << 0 << 120 << 0;
}

void TestSettingsPanelHeaders::wheelOverAHeaderScrollsAFixedStep()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, moved);
    bar().setValue(start);
    HeaderScrollItem& header = item(kFilm);
    QSignalSpy ended(&header, &HeaderScrollItem::scrollEnd);
    const QPointF local(20, 15);
    QWheelEvent wheel(local, header.mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&header, &wheel);
    QCOMPARE(bar().value(), start + moved);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toPoint(), header.mapToGlobal(QPoint(20, 15 + moved)));
}

void TestSettingsPanelHeaders::foldUnfoldAllThenBackToFilm()
{
    const auto palettes = m_panel->findChildren<CGroupBox*>();
    bar().setValue(bar().maximum());
    m_panel->foldUnfoldPalettes();
    for (CGroupBox* palette : palettes)
        QVERIFY2(!palette->isChecked(), qPrintable(palette->objectName()));
    // About a second later the view shows the Film category.
    QTRY_COMPARE_WITH_TIMEOUT(bar().value(), 0, 3000);
    m_panel->foldUnfoldPalettes();
    for (CGroupBox* palette : palettes)
        QVERIFY2(palette->isChecked(), qPrintable(palette->objectName()));
}

void TestSettingsPanelHeaders::growingPaletteEndsAboveTheHeadersBelowIt()
{
    // A Development palette: the Graphical and Lens effects headers stack
    // below it, the Film and Development headers pin above it.
    GroupBox& palette = *ui().toneCurve;
    // Unfolded: it takes its content's height.
    QTRY_COMPARE(palette.height(), palette.minimumSizeHint().height());
    const QWidget& view = *ui().colorEffectsScrollArea->viewport();
    const int below = item(kGraphicalEffects).height() + item(kLensEffects).height();
    const int above = item(kFilm).height() + item(kDevelopment).height();
    const auto topInView = [&] { return palette.mapTo(&view, QPoint(0, 0)).y(); };
    // Grown to its height, it ends 40 rows under the top of the bottom
    // stack, with room above it to move up.
    const int start = view.height() - below - palette.height() + 40;
    QVERIFY2(start - above > 40, qPrintable(QString::number(start)));
    bar().setValue(bar().value() + topInView() - start);
    QCOMPARE(topInView(), start);
    // The palette reports its growth.
    ui().colorEffectsScrollArea->onGroupSizeChanged(&palette);
    QTRY_COMPARE(palette.mapTo(&view, QPoint(0, palette.height())).y() + below, view.height());
    QCOMPARE(topInView(), start - 40);
}

void TestSettingsPanelHeaders::activeToolHidesGraphicalEffectsAWhileLater()
{
    CToolReportingHost host;
    m_panel->setCorrectionToolHost(&host);
    host.report(true);
    // Not at once: a tool that ends straight away leaves the palettes alone.
    for (QWidget* widget : graphicalEffects())
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QTRY_VERIFY(!ui().texturesGroup->isVisible());
    for (QWidget* widget : graphicalEffects())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    // The other categories stay.
    QVERIFY(ui().filterGroup->isVisible());
    QVERIFY(item(kLensEffects).isVisible());

    host.report(false);
    QTRY_VERIFY(ui().texturesGroup->isVisible());
    for (QWidget* widget : graphicalEffects())
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    m_panel->setCorrectionToolHost(nullptr);
}

void TestSettingsPanelHeaders::twoToolReportsInQuickSuccessionApplyTheLast()
{
    CToolReportingHost host;
    m_panel->setCorrectionToolHost(&host);
    CHideWatcher watcher(ui().frameGroup);
    host.report(true);
    host.report(false);
    // Well past the delay: the first report never took effect.
    QTest::qWait(600);
    QVERIFY(!watcher.wasHidden);
    QVERIFY(ui().frameGroup->isVisible());

    host.report(false);
    host.report(true);
    QTRY_VERIFY(!ui().frameGroup->isVisible());
    m_panel->setCorrectionToolHost(nullptr);
}

void TestSettingsPanelHeaders::onlyTheCurrentHostIsHeard()
{
    CToolReportingHost first;
    CToolReportingHost second;
    m_panel->setCorrectionToolHost(&first);
    m_panel->setCorrectionToolHost(&second);
    QVERIFY(!first.isListenedTo());
    QVERIFY(second.isListenedTo());
    // A host that outlives the panel reports into nothing.
    m_panel.reset();
    second.report(true);
}

QOV_TEST_MAIN(TestSettingsPanelHeaders)
#include "tst_settingsPanelHeaders.moc"
