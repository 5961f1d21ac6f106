// The navigator and histogram of the editor window on the real engine: each
// docked copy follows its button and the stored choice, a closed side panel
// opens with the asked-for widget, the histograms show the picture on screen
// (the before one while compare is held) on one shared channel, all
// channels again for the next photo, and the
// navigator's frame follows the zoom and scrolls the view it is dragged to.

#include <programWindow.h>

#include <mainWindow/MainWindowPanelManager.h>
#include <mainWindow/SplitterAnimation.h>
#include <previewViews/HistogramView.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <uiControls/AnimationManager.h>

#include <linkButtons/vq5LinkButton.h>

#include <QGraphicsView>
#include <QScrollBar>

namespace {

using QovTest::windowAction;

// The strings that tell the navigator cases from the histogram ones, so one test body can serve
// both. The members point at string literals, so copies made by the data tables stay valid.
struct SPanel
{
    const char* action;
    const char* docked;
    // Settings key of the stored choice. The cases read and write it directly, apart from the
    // window.
    const char* key;
    const char* popupButton;
    const char* popup;
};

const SPanel kNavigator{"actionNavigator", "dockedNavigator", "NavigatorVisible", "actionNavigatorWidget",
                        "navigatorPanel"};
const SPanel kHistogram{"actionShowHideHistogram", "dockedHistogram", "HistogramVisible",
                        "actionShowHideHistogramWidget", "popupHistogram"};

// Reads through a fresh settings object on each call. A key that was never written counts as
// hidden.
bool stored(const char* key)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key), false).toBool();
}

// Waits until no animation moves the widget.
bool settled(QWidget* widget)
{
    // Returns at once when nothing is running, so call it after the action that starts the
    // animation. Gives false if the widget is still moving after 5 seconds.
    return QTest::qWaitFor([widget] { return !CAnimationManager::isAnimationRunning(widget); }, 5000);
}

} // namespace

// Lets QFETCH and addColumn carry the struct in a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SPanel)

class CMainWindowNavigatorHistogramTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_session.stop(); }
    void init();
    void dockedWidgetFollowsItsButton_data();
    void dockedWidgetFollowsItsButton();
    void closedPanelOpensWithTheWidget_data();
    void closedPanelOpensWithTheWidget();
    void histogramsShowThePictureOnScreen();
    void histogramsShareTheirChannel();
    void navigatorFrameFollowsTheZoomAndScrollsTheView();

private:
    CMainWindowPanelManager& panels() const { return *m_session.window->panelManager(); }
    bool waitForPanel(bool open) const
    {
        // Both conditions count: the panel must have reached the wanted state and its transition
        // must be over. False after 5 seconds.
        return QTest::qWaitFor(
            [this, open] { return !panels().animation()->isInTransition() && panels().isOpened() == open; }, 5000);
    }
    // Finds a descendant of the window by object name and type. The result is null when either
    // does not match.
    template <class T>
    T* child(const char* name) const
    {
        return m_session.window->findChild<T*>(QLatin1String(name));
    }
    // One session serves all cases, so the open photo, zoom and settings carry over from one case
    // to the next. That is why init() resets the panels and some cases restore what they changed.
    QovTest::CProgramSession m_session;
};

void CMainWindowNavigatorHistogramTest::initTestCase()
{
    m_session.start();
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
}

void CMainWindowNavigatorHistogramTest::init()
{
    // Every case starts with the panel open and both docked widgets hidden.
    if (!panels().isOpened())
        QVERIFY(panels().openPanel());
    // Also waited for when the panel already counts as open, since a transition may still be
    // running.
    QVERIFY(waitForPanel(true));
    // The stored choice decides whether to toggle. If the last case left the navigator shown, its
    // key is true and one trigger hides it; a key that is false is left alone, as a trigger would
    // show the widget.
    for (const SPanel& panel : {kNavigator, kHistogram}) {
        if (stored(panel.key))
            windowAction(*m_session.window, panel.action)->trigger();
        QVERIFY(settled(child<QWidget>(panel.docked)));
        QVERIFY(!child<QWidget>(panel.docked)->isVisible());
    }
}

void CMainWindowNavigatorHistogramTest::dockedWidgetFollowsItsButton_data()
{
    QTest::addColumn<SPanel>("panel");
    QTest::newRow("navigator") << kNavigator;
    QTest::newRow("histogram") << kHistogram;
}

void CMainWindowNavigatorHistogramTest::dockedWidgetFollowsItsButton()
{
    QFETCH(SPanel, panel);
    CMainWindow& window = *m_session.window;
    QWidget* docked = child<QWidget>(panel.docked);
    auto* popupButton = child<CPopupWidgetToolButton>(panel.popupButton);
    QVERIFY(popupButton);
    // Taken while the widget is hidden, to be compared by cache key with the icon of the shown
    // state.
    const QIcon unchecked = windowAction(window, panel.action)->icon();

    // Its key (N, H) shows it; the hover pop-up is then off.
    QTest::keyClick(&window, QKeySequence(windowAction(window, panel.action)->shortcut())[0].key());
    QVERIFY(settled(docked));
    QVERIFY(docked->isVisible());
    // Being visible is not enough: the docked widget must also have been given real room in the
    // panel.
    QVERIFY(docked->height() > 100);
    QVERIFY(stored(panel.key));
    QVERIFY(windowAction(window, panel.action)->icon().cacheKey() != unchecked.cacheKey());
    QWidget* popup = child<QWidget>(panel.popup);
    // Called directly in place of hovering over the button.
    popupButton->showWidget();
    QVERIFY(!popup->isVisible());

    // Again: hidden, stored, the pop-up back.
    windowAction(window, panel.action)->trigger();
    QVERIFY(settled(docked));
    // Either form counts as hidden: an invisible widget or one collapsed to no height.
    QVERIFY(!docked->isVisible() || docked->height() == 0);
    QVERIFY(!stored(panel.key));
    popupButton->showWidget();
    QVERIFY(popup->isVisible());
    popup->hide();
}

void CMainWindowNavigatorHistogramTest::closedPanelOpensWithTheWidget_data()
{
    QTest::addColumn<SPanel>("panel");
    QTest::addColumn<bool>("storedBefore");
    QTest::newRow("navigator, stored hidden") << kNavigator << false;
    QTest::newRow("navigator, stored shown") << kNavigator << true;
    QTest::newRow("histogram, stored hidden") << kHistogram << false;
    QTest::newRow("histogram, stored shown") << kHistogram << true;
}

void CMainWindowNavigatorHistogramTest::closedPanelOpensWithTheWidget()
{
    QFETCH(SPanel, panel);
    QFETCH(bool, storedBefore);
    CMainWindow& window = *m_session.window;
    QVERIFY(panels().closePanel());
    QVERIFY(waitForPanel(false));
    // Written behind the window's back once the panel is closed. With true stored, a plain toggle
    // would end at false and hide the widget; the request must end shown and stored as true from
    // either start.
    QOV_ztnv7::CSettings().setValue(QLatin1String(panel.key), storedBefore);

    windowAction(window, panel.action)->trigger();
    QVERIFY(waitForPanel(true));
    QWidget* docked = child<QWidget>(panel.docked);
    QVERIFY(settled(docked));
    QVERIFY(docked->isVisible());
    QVERIFY(stored(panel.key));
}

void CMainWindowNavigatorHistogramTest::histogramsShowThePictureOnScreen()
{
    CMainWindow& window = *m_session.window;
    // init() left the histogram hidden, so this toggle shows it.
    window.toggleHistogram();
    auto* docked = child<CHistogramWidget>(kHistogram.docked);
    QVERIFY(settled(docked));
    QVERIFY(window.isHistogramVisible());

    // A black-and-white look: after and before differ.
    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY2(tile.isValid(), "the strip shows no black-and-white film");
    m_session.afterOf([&] { m_session.clickTile(tile); });

    HistogramView* view = docked->view();
    // Builds the red curve afresh from the engine's data at each call, true choosing the before
    // picture. The view's own height is passed so that the points can be compared with the drawn
    // ones.
    const auto expected = [&](bool before) {
        return HistogramView::buildBasePolygon(*m_session.engine->getHistogramData(before), HistogramChannelRed,
                                               view->height());
    };
    // Were the two curves equal, the checks below could not tell which picture is shown.
    QVERIFY(expected(false) != expected(true));
    QCOMPARE(view->basePolygon(HistogramChannelRed), expected(false));
    window.pressCompareButton(true);
    QCOMPARE(view->basePolygon(HistogramChannelRed), expected(true));
    window.pressCompareButton(false);
    QCOMPARE(view->basePolygon(HistogramChannelRed), expected(false));
    // Takes the look off again, as later cases use the same session.
    m_session.afterOf([] { CUndoController::instance().undo(); });
}

void CMainWindowNavigatorHistogramTest::histogramsShareTheirChannel()
{
    auto* docked = child<CHistogramWidget>(kHistogram.docked);
    auto* popup = child<CHistogramWidget>("popupHistogram");
    // Two distinct widgets are needed, or a shared channel would prove nothing.
    QVERIFY(docked && popup && docked != popup);
    // Each widget leads once and the other must follow. A round ends on all channels, so the red
    // click that starts the second round is a real change again.
    for (auto [from, to] : {std::pair{docked, popup}, std::pair{popup, docked}}) {
        for (int channel : {int(CHistogramWidget::RedChannel), int(CHistogramWidget::LightnessChannel),
                            int(CHistogramWidget::AllChannels)}) {
            from->channelButton(channel)->click();
            QCOMPARE(from->activeChannel(), channel);
            QCOMPARE(to->activeChannel(), channel);
        }
    }
    // The next photo opens with all channels shown, whichever one the last showed.
    docked->channelButton(CHistogramWidget::RedChannel)->click();
    // Both must stand on red first, otherwise the check for all channels after opening could pass
    // without a reset.
    QCOMPARE(popup->activeChannel(), int(CHistogramWidget::RedChannel));
    // Opening the same file again serves as the next photo.
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    QCOMPARE(docked->activeChannel(), int(CHistogramWidget::AllChannels));
    QCOMPARE(popup->activeChannel(), int(CHistogramWidget::AllChannels));
}

void CMainWindowNavigatorHistogramTest::navigatorFrameFollowsTheZoomAndScrollsTheView()
{
    CMainWindow& window = *m_session.window;
    window.toggleNavigator();
    auto* docked = child<CNavigatorPanel>(kNavigator.docked);
    QVERIFY(settled(docked));
    CNavigatorWidget2* navigator = docked->navigator();

    // Fitted: the frame is the whole thumbnail.
    window.onFitManual();
    // The frame is recalculated with a delay, so reading it sooner could give the rectangle of the
    // former zoom.
    QVERIFY(QTest::qWaitFor([navigator] { return !navigator->isRecalculationPending(); }));
    const QRectF whole = navigator->frameRect();
    QVERIFY(!whole.isEmpty());

    // At 100 % the photo is larger than the view: a smaller frame.
    window.onDefaultManual();
    QVERIFY(QTest::qWaitFor([navigator] { return !navigator->isRecalculationPending(); }));
    const QRectF zoomed = navigator->frameRect();
    // The frame must shrink clearly in both directions: from a whole of 200 by 150 it has to fall
    // below 160 by 120. The sizes are printed on failure.
    QVERIFY2(zoomed.width() < whole.width() * 0.8 && zoomed.height() < whole.height() * 0.8,
             qPrintable(QStringLiteral("%1x%2 of %3x%4")
                            .arg(zoomed.width())
                            .arg(zoomed.height())
                            .arg(whole.width())
                            .arg(whole.height())));

    // Held on the thumbnail, the pointer shows the dragging hand of the views.
    const QPoint centre = zoomed.center().toPoint();
    const QImage dragging = QPixmap(QStringLiteral(":/icons/cursors/draging.png")).toImage();
    // A cursor with a standard shape has a null pixmap, so a picture that failed to load could
    // match it by mistake.
    QVERIFY(!dragging.isNull());
    QTest::mousePress(navigator, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(navigator->cursor().pixmap().toImage(), dragging);
    QTest::mouseRelease(navigator, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(navigator->cursor().shape(), Qt::ArrowCursor);

    // The frame dragged to the bottom right corner scrolls the view there.
    auto* single = child<QGraphicsView>("graphicsViewSingle");
    // Emits the navigator's signal directly instead of moving the mouse; 1.0 and 1.0 stand for the
    // far right and the bottom. The scroll bars are read straight afterwards, with no wait.
    emit navigator->changeProportion(1.0, 1.0);
    QCOMPARE(single->horizontalScrollBar()->value(), single->horizontalScrollBar()->maximum());
    QCOMPARE(single->verticalScrollBar()->value(), single->verticalScrollBar()->maximum());
    // Without a scroll range, value and maximum would both be 0 and the two checks above would
    // hold for nothing.
    QVERIFY(single->horizontalScrollBar()->maximum() > 0);
    // Leaves the shared window fitted again.
    window.onFitManual();
}

QOV_TEST_MAIN(CMainWindowNavigatorHistogramTest)
#include "tst_mainWindowNavigatorHistogram.moc"
