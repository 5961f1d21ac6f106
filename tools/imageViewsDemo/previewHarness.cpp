/*
 * Builds the preview area of the window and ties the engine, two scenes, three pages and the
 * shared zoom controller together. Low resolution renderings from the engine go to the before and
 * after scenes, which the pages display. A change of zoom, page, container size or scroll position
 * restarts one timer, and its timeout asks the engine for the sharp parts of what the current page
 * shows; the results go straight from the engine to the scenes. A Page number is both the
 * container index and the zoom group key, so the pages must be added to the container in that
 * order.
 */
#include "previewHarness.h"

#include <graphicScene/graphicScene.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <graphicView/DrawingAreaGraphicsView.h>
#include <graphicView/GraphicsViewContainer.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <previewViews/SplittedPicture.h>
#include <processEngine/ProcessEngine.h>
#include <vqZoomController/ZoomController.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kBackgroundLevel = 27;
constexpr int kSidePanelWidth = 260;

// Hides the bars without disabling them: their ranges and values keep working, and the harness
// reads and moves the views through them.
void noScrollBars(QGraphicsView* view)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
} // namespace

CPreviewHarness::CPreviewHarness(CProcessEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("previewWidget"));
    // A single arg() call replaces each %1, giving rgb(27, 27, 27). The selector by object name
    // keeps the rule off the child widgets.
    setStyleSheet(
        QStringLiteral("QWidget#previewWidget{background:rgb(%1, %1, %1);border: none;}").arg(kBackgroundLevel));
    m_beforeScene = new CGraphicScene(this, true);
    m_afterScene = new CGraphicScene(this, false);

    m_container = new GraphicsViewContainer(this);
    m_container->setObjectName(QStringLiteral("stackedWidget"));
    m_container->setBackgroundLevel(kBackgroundLevel);

    m_single = new DrawingAreaGraphicsView(m_container);
    m_single->setObjectName(QStringLiteral("graphicsViewSingle"));
    m_single->setScene(m_afterScene);
    noScrollBars(m_single);
    m_container->addWidget(m_single);

    m_split = new CSplittedPicture(m_container);
    m_split->setObjectName(QStringLiteral("splittedPicture"));
    m_split->setBeforeScene(m_beforeScene);
    m_split->setAfterScene(m_afterScene);
    m_split->setBackgroundLevel(kBackgroundLevel);
    m_split->onSnapshotChanged(QString());
    m_container->addWidget(m_split);

    auto* doubled = new QWidget(m_container);
    doubled->setObjectName(QStringLiteral("pageDoubled"));
    auto* grid = new QGridLayout(doubled);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    m_doubledBefore = new BeforeGraphicsView(doubled);
    m_doubledBefore->setObjectName(QStringLiteral("graphicsViewDoubledBefore"));
    m_doubledAfter = new AfterGraphicsView(doubled);
    m_doubledAfter->setObjectName(QStringLiteral("graphicsViewDoubledAfter"));
    m_doubledBefore->setScene(m_beforeScene);
    m_doubledAfter->setScene(m_afterScene);
    for (DescriptionGraphicsView* view : {static_cast<DescriptionGraphicsView*>(m_doubledBefore),
                                          static_cast<DescriptionGraphicsView*>(m_doubledAfter)}) {
        noScrollBars(view);
        view->setDescriptionParent(doubled);
        view->setHorizontalSplitOffset(1, 0);
    }
    m_doubledBefore->setVerticalSplitOffset(0, 1);
    m_doubledAfter->setVerticalSplitOffset(0, 0);
    m_doubledBefore->onSnapshotChanged(QString());
    grid->addWidget(m_doubledBefore, 0, 0);
    grid->addWidget(m_doubledAfter, 0, 1);
    m_container->addWidget(doubled);

    auto* side = new QWidget(this);
    side->setFixedWidth(kSidePanelWidth);
    side->setStyleSheet(QStringLiteral("background: #1b1b1b;"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    m_navigator = new CNavigatorPanel(side, false);
    m_histogram = new CHistogramWidget(side, false);
    sideLayout->addWidget(m_navigator);
    sideLayout->addWidget(m_histogram);
    sideLayout->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_container, 1);
    layout->addWidget(side);
    connect(m_navigator, &CNavigatorPanel::changeProportion, this, &CPreviewHarness::onChangeProportion);
    connect(m_histogram, &CHistogramWidget::channelChanged, m_histogram, &CHistogramWidget::setActiveChannel);

    CZoomController& zoom = CZoomController::instance();
    zoom.addViewGroup(PageSingle, {{m_single}, CZoomController::FitSizeAfter});
    zoom.addViewGroup(PageSplit, {{m_split}, CZoomController::FitSizeMax});
    zoom.addViewGroup(PageSideBySide, {{m_doubledAfter, m_doubledBefore}, CZoomController::FitSizeMax});
    zoom.setCurrentViewGroup(PageSingle);

    // A new image size travels from the engine to the scene and, as a changed scene rectangle, on
    // to the zoom controller; a zoom that changes there comes back through zoomChanged to
    // setZoom().
    connect(&m_engine, &CProcessEngine::beforeImageSizeChanged, m_beforeScene, &CGraphicScene::changeSceneSize);
    connect(&m_engine, &CProcessEngine::afterImageSizeChanged, m_afterScene, &CGraphicScene::changeSceneSize);
    connect(m_beforeScene, &QGraphicsScene::sceneRectChanged, &zoom, &CZoomController::onBeforeSceneRectChanged);
    connect(m_afterScene, &QGraphicsScene::sceneRectChanged, &zoom, &CZoomController::onAfterSceneRectChanged);
    connect(&zoom, &CZoomController::zoomChanged, this, &CPreviewHarness::setZoom);
    connect(&m_engine, &CProcessEngine::loResImagesRendered, this, &CPreviewHarness::onLowResImagesRendered);
    connect(&m_engine, &CProcessEngine::hiResBeforeImageProcessed, m_beforeScene,
            &CGraphicScene::onHiResRegionRendered);
    connect(&m_engine, &CProcessEngine::hiResAfterImageProcessed, m_afterScene, &CGraphicScene::onHiResRegionRendered);
    connect(m_container, &GraphicsViewContainer::sizeChanged, this, &CPreviewHarness::scheduleHiResRegion);

    m_hiResTimer.setSingleShot(true);
    m_hiResTimer.setInterval(kHiResDelayMs);
    connect(&m_hiResTimer, &QTimer::timeout, this, &CPreviewHarness::doUpdateHiResRegion);

    watchScrolling(m_single);
    watchScrolling(m_split->afterView());
    watchScrolling(m_doubledBefore);
    for (QScrollBar* bar : {m_doubledBefore->horizontalScrollBar(), m_doubledBefore->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &CPreviewHarness::syncSideBySideScroll);
        connect(bar, &QScrollBar::rangeChanged, this, &CPreviewHarness::syncSideBySideScroll);
    }
}

CPreviewHarness::~CPreviewHarness()
{
    // Views first, then scenes: a scene leaving its views moves their scroll
    // bars, which must not reach this half-destroyed window.
    m_hiResTimer.stop();
    // Left to Qt, the children would go in the order they were created, scenes before container.
    // Each delete also takes the object off this window's child list, so nothing is deleted twice.
    delete m_container;
    delete m_beforeScene;
    delete m_afterScene;
}

void CPreviewHarness::watchScrolling(QGraphicsView* view)
{
    // Wheel events reach the viewport, not the view itself, so the filter has to sit there. The
    // bars report a scroll whatever caused it.
    view->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &CPreviewHarness::scheduleHiResRegion);
    }
}

void CPreviewHarness::setPage(int page)
{
    // The container switches first because scheduleHiResRegion() updates the navigator from the
    // container's current index.
    m_container->setCurrentIndex(page);
    CZoomController::instance().setCurrentViewGroup(page);
    scheduleHiResRegion();
}

// Takes the two pictures separately. A null before picture leaves the before scene as it was; a
// null after picture ends the call, so the navigator, the histogram and the first-view setup wait
// for a rendering that has one.
void CPreviewHarness::onLowResImagesRendered(const QPixmap& before, const QSize& beforeSize, const QPixmap& after,
                                             const QSize& afterSize)
{
    if (!before.isNull()) {
        m_beforeScene->onLowResImageRendered(before, beforeSize);
    }
    if (after.isNull()) {
        return;
    }
    m_afterScene->onLowResImageRendered(after, afterSize);
    m_navigator->onSetPixmap(after);
    m_histogram->setHistogramData(m_engine.getHistogramData(false));
    // This block runs once in the life of the harness, on the first after picture. The requested
    // zoom is a percentage, and 0 or less means fit.
    if (!m_firstRenderSeen) {
        m_firstRenderSeen = true;
        CZoomController& zoom = CZoomController::instance();
        if (m_requestedZoom > 0) {
            zoom.setZoom(m_requestedZoom);
        } else {
            zoom.setFitToZoomLimited();
        }
        const double scale = zoom.currentZoom() / 100.0;
        // Views not yet scaled (the zoom did not change) get the scale now.
        setGraphicsViewScale(m_single, scale);
        m_split->setZoom(scale);
        setGraphicsViewScale(m_doubledBefore, scale);
        setGraphicsViewScale(m_doubledAfter, scale);
        // doUpdateHiResRegion() takes its scale from the engine and gives up on one that is not
        // positive, so the factor is set here even when no zoomChanged arrived.
        m_engine.setZoomFactor(scale);
        // Start on the middle of the picture.
        const QPointF middle = m_afterScene->sceneRect().center();
        m_single->centerOn(middle);
        m_doubledBefore->centerOn(middle);
        m_split->scrollToRatio(0.5, 0.5);
        scheduleHiResRegion();
    }
}

// The controller works in percent, the engine and the views in factors: 50 becomes 0.5. The scale
// goes to the views of hidden pages too, so setPage() has nothing to rescale.
void CPreviewHarness::setZoom(double zoom)
{
    const double scale = zoom / 100.0;
    m_engine.setZoomFactor(scale);
    setGraphicsViewScale(m_single, scale);
    setGraphicsViewScale(m_doubledBefore, scale);
    setGraphicsViewScale(m_doubledAfter, scale);
    m_split->hideViewsDelayed();
    m_split->setZoom(scale);
    scheduleHiResRegion();
}

// Starting a running timer restarts it, so a burst of scroll steps ends in one request,
// kHiResDelayMs after the last step. The navigator does not wait and follows at once.
void CPreviewHarness::scheduleHiResRegion()
{
    m_hiResTimer.start();
    updateNavigator();
}

QGraphicsView* CPreviewHarness::currentView() const
{
    switch (m_container->currentIndex()) {
    case PageSingle:
        return m_single;
    case PageSplit:
        return m_split->afterView();
    default:
        return m_doubledAfter;
    }
}

void CPreviewHarness::updateNavigator()
{
    const QGraphicsView* view = currentView();
    const double scale = CZoomController::instance().currentZoom() / 100.0;
    // The picture size is given in screen pixels to match the viewport size: a scene of 6000x4000
    // at 25 percent becomes 1500x1000.
    const QSizeF picture = m_afterScene->sceneRect().size() * scale;
    m_navigator->onSetParam(picture, QSizeF(view->viewport()->size()), horizontalScrollRatio(view),
                            verticalScrollRatio(view));
}

void CPreviewHarness::onChangeProportion(double x, double y)
{
    if (m_container->currentIndex() == PageSplit) {
        m_split->scrollToRatio(x, y);
        scheduleHiResRegion();
        return;
    }
    // The before view is moved here although currentView() returns the after view: the after view
    // follows through syncSideBySideScroll(), while moving it alone would leave the before view
    // behind.
    QGraphicsView* view = m_container->currentIndex() == PageSingle ? static_cast<QGraphicsView*>(m_single)
                                                                    : m_doubledBefore;
    // Maps the ratio onto the bar's range: with a range of 0 to 800, 0.25 gives 200. A changed
    // value reaches scheduleHiResRegion() through the bar's signal, so this path does not call it.
    for (auto [bar, ratio] : {std::pair{view->horizontalScrollBar(), x}, std::pair{view->verticalScrollBar(), y}}) {
        bar->setValue(bar->minimum() + qRound((bar->maximum() - bar->minimum()) * ratio));
    }
}

void CPreviewHarness::doUpdateHiResRegion()
{
    const double scale = m_engine.zoomFactor();
    // Negated this way, the test also rejects NaN. A factor above 16, that is 1600 percent, or a
    // missing picture ends the call without a request and without hiResRequested().
    if (!(scale > 0 && scale <= 16) || !m_engine.isPictureLoaded()) {
        return;
    }
    switch (m_container->currentIndex()) {
    case PageSingle:
        m_engine.processHiResImage(false, m_single->getHiResRectForProcessing(scale));
        break;
    case PageSplit:
        m_engine.processHiResImage(true, m_split->getHiResRectForProcessing(true, scale));
        m_engine.processHiResImage(false, m_split->getHiResRectForProcessing(false, scale));
        break;
    default:
        m_engine.processHiResImage(true, m_doubledBefore->getHiResRectForProcessing(scale));
        m_engine.processHiResImage(false, m_doubledAfter->getHiResRectForProcessing(scale));
        break;
    }
    emit hiResRequested();
}

// Copies absolute values, not ratios, and in one direction, so the two views cannot set each other
// off in a loop. setValue() clamps to the range of the after view's bar.
void CPreviewHarness::syncSideBySideScroll()
{
    m_doubledAfter->horizontalScrollBar()->setValue(m_doubledBefore->horizontalScrollBar()->value());
    m_doubledAfter->verticalScrollBar()->setValue(m_doubledBefore->verticalScrollBar()->value());
}

bool CPreviewHarness::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel zooms, as in the program's preview.
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        CZoomController::instance().onScrollEvent(wheel->angleDelta().y());
        // Consuming the event keeps the view from scrolling as well as zooming.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
