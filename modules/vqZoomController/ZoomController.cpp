/*
 * Holds one zoom in percent and decides when it follows the size of the views. Picture sizes
 * arrive as scene rectangles or an image size, views as registered groups, and the fit zoom is
 * computed from both afresh whenever it is needed. Zoom changes pass through setZoom(), which
 * clamps, works out whether the new zoom is the fit and emits zoomChanged(); resetZoom() is the
 * exception. While the zoom is the fit, later size changes and group switches fit again.
 */
#include "ZoomController.h"

#include <graphicView/StyledGraphicsView.h>
#include <loggerSupport/qovLog.h>

#include <QGuiApplication>
#include <QWidget>

#include <cmath>
#include <set>

namespace {
double devicePixelRatio()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->devicePixelRatio() : 1.0;
}
} // namespace

// At a pixel ratio of 2 the default is 50, and the limits are 0.5 and 800.
CZoomController::CZoomController()
    : m_defaultZoom(100.0 / devicePixelRatio())
    , m_zoom(m_defaultZoom)
    , m_previousZoom(m_defaultZoom)
{
}

CZoomController::~CZoomController() = default;

double CZoomController::minZoom()
{
    return 1.0 / devicePixelRatio();
}

double CZoomController::maxZoom()
{
    return 1600.0 / devicePixelRatio();
}

QList<double> CZoomController::zoomSteps()
{
    QList<double> steps;
    const auto range = [&steps](int from, int to, int by) {
        for (int z = from; z <= to; z += by) {
            steps.append(z);
        }
    };
    range(1, 10, 1);
    range(12, 22, 2);
    steps << 25 << 28 << 30;
    range(35, 60, 5);
    range(70, 100, 10);
    range(120, 200, 20);
    range(250, 400, 50);
    range(500, 800, 100);
    range(1000, 1600, 200);
    return steps;
}

void CZoomController::addViewGroup(int id, const ViewGroup& group)
{
    m_viewGroups.insert(id, group);
}

bool CZoomController::beforeSizeKnown() const
{
    return m_beforeSceneSize.width() > 0 && m_beforeSceneSize.height() > 0;
}

void CZoomController::setCurrentViewGroup(int id)
{
    m_currentViewGroup = id;
    ASSERT_X(m_viewGroups.contains(id), "zoom view group is not registered");
    if (id != -1 && beforeSizeKnown() && m_bFitEnabled && m_bFitToView) {
        setZoom(currentFitToViewZoom());
    }
}

bool CZoomController::setZoom(double zoom)
{
    // std::clamp() would let NaN through, hence the separate test. An unknown fit, given as 0,
    // ends up at the minimum.
    double z = std::isnan(zoom) ? minZoom() : std::clamp(zoom, minZoom(), maxZoom());
    if (isFuzzyEqual(z, m_zoom)) {
        return false;
    }
    m_zoom = z;
    if (m_bFitEnabled) {
        // The fit mode follows from the number: a new zoom equal to the fit turns it on, another
        // one turns it off. m_previousZoom skips the fit, so onPrev() can go back to the zoom
        // before it.
        m_bFitToView = isFuzzyEqual(z, currentFitToViewZoom());
        if (!m_bFitToView) {
            m_previousZoom = z;
        }
    } else {
        m_bFitToView = false;
        m_previousZoom = z;
    }
    emit zoomChanged(z);
    return true;
}

void CZoomController::onZoomPlus()
{
    // The inverse of onZoomMinus(): away from the limits, 100 goes to about 110.5 and back to 100.
    setZoom(m_zoom * 100.0 / 90.5);
}

void CZoomController::onZoomMinus()
{
    setZoom(m_zoom * 90.5 / 100.0);
}

void CZoomController::onDefault()
{
    setZoom(m_defaultZoom);
}

void CZoomController::onMin()
{
    setZoom(currentFitToViewZoom());
}

bool CZoomController::onPrev()
{
    const double was = m_zoom;
    setZoom(m_previousZoom);
    return m_zoom > was;
}

bool CZoomController::onFit()
{
    if (!m_bFitEnabled) {
        return false;
    }
    const double was = m_zoom;
    setZoom(currentFitToViewZoom());
    return m_zoom > was;
}

bool CZoomController::onFit(QSize imageSize)
{
    m_beforeSceneSize = QSizeF(imageSize);
    refit(RefitTrigger::Before);
    if (!m_bFitEnabled) {
        return false;
    }
    const double was = m_zoom;
    // Capped at the default, so a small picture is not enlarged: a fit of 300 with a default of
    // 100 gives 100.
    setZoom(std::min(m_defaultZoom, currentFitToViewZoom()));
    return m_zoom > was;
}

double CZoomController::nextWheelZoom(double zoom, double fit, int delta)
{
    if (delta == 0) {
        return zoom;
    }
    const QList<double> stepList = zoomSteps();
    std::set<double> steps(stepList.begin(), stepList.end());
    // The present zoom may lie between the steps; it is inserted so that its neighbours can be
    // found.
    steps.insert(zoom);
    // A step the fit rounds to gives way to the fit itself.
    const double rounded = std::round(fit);
    const auto near = steps.find(rounded);
    // With zoom 60 and fit 69.6 the step 70 is dropped, so the wheel goes 60, 69.6, 80. The
    // present zoom is spared, because the find() below needs it.
    if (near != steps.end() && !isFuzzyEqual(rounded, zoom)) {
        steps.erase(near);
    }
    steps.insert(fit);
    const auto at = steps.find(zoom);
    if (delta > 0) {
        const auto next = std::next(at);
        return next == steps.end() ? zoom : *next;
    }
    return at == steps.begin() ? zoom : *std::prev(at);
}

bool CZoomController::onScrollEvent(int delta)
{
    if (delta == 0) {
        return false;
    }
    return setZoom(nextWheelZoom(m_zoom, currentFitToViewZoom(), delta));
}

double CZoomController::currentFitToViewZoom() const
{
    if (!beforeSizeKnown()) {
        return 0;
    }
    const auto group = m_viewGroups.constFind(m_currentViewGroup);
    // Without a group there are no views to fit into: the fit is unknown.
    ASSERT_X_RETURN_VALUE(group != m_viewGroups.constEnd(), "current zoom view group is not registered", 0.0);
    int viewWidth = -1;
    int viewHeight = -1;
    for (const QWidget* view : group->views) {
        if (!view) {
            continue;
        }
        // The smallest width and height in the group, perhaps from different views, so the picture
        // fits each of them; -1 means none seen yet.
        viewWidth = viewWidth < 0 ? view->width() : std::min(viewWidth, view->width());
        viewHeight = viewHeight < 0 ? view->height() : std::min(viewHeight, view->height());
    }
    ASSERT_X_RETURN_VALUE(viewWidth >= 0, "current zoom view group has no view", 0.0);
    const QSize picture = calculateMaxPictureSizeForFitToViewZoom(group->sizeMode);
    if (picture.width() <= 0 || picture.height() <= 0) {
        return 0;
    }
    // Ten pixels stay free per axis. A view of 810 by 610 and a picture of 1600 by 800 give
    // min(0.5, 0.75), thus 50.
    const double fit = std::min((viewWidth - 10.0) / picture.width(), (viewHeight - 10.0) / picture.height()) * 100.0;
    return std::min(fit, maxZoom());
}

QSize CZoomController::calculateMaxPictureSizeForFitToViewZoom(FitSizeMode mode) const
{
    const QSize before(int(m_beforeSceneSize.width()), int(m_beforeSceneSize.height()));
    const QSize after(int(m_afterSceneSize.width()), int(m_afterSceneSize.height()));
    QSize result = before;
    if (after.width() > 0 && after.height() > 0) {
        switch (mode) {
        case FitSizeMax:
            // Works per axis: 400 by 300 and 300 by 500 give 400 by 500, while the minimum gives
            // 300 by 300.
            result = before.expandedTo(after);
            break;
        case FitSizeMin:
            result = before.boundedTo(after);
            break;
        case FitSizeBefore:
            result = before;
            break;
        case FitSizeAfter:
            result = after;
            break;
        default:
            ASSERT_X(false, "unknown fit size mode");
            result = before;
        }
    }
    if (m_bFitToBeforePicture) {
        result = before;
    }
    return result;
}

bool CZoomController::setFitToZoomLimited()
{
    const double x = std::min(currentFitToViewZoom(), m_defaultZoom);
    ASSERT_X(x >= 0, "fit zoom is negative: views too small");
    ASSERT_X(x <= m_defaultZoom, "limited fit zoom above the default");
    return setZoom(x);
}

bool CZoomController::setFitToBeforePicture(bool on)
{
    if (on) {
        // Taken up only while the zoom is the fit; the zoom itself is not changed here.
        if (m_bFitToView) {
            m_bFitToBeforePicture = true;
        }
        return m_bFitToView;
    }
    // Cleared first, so the fit below uses the group's size mode again.
    m_bFitToBeforePicture = false;
    if (m_bFitToView && m_currentViewGroup != -1 && beforeSizeKnown() && m_bFitEnabled) {
        return setZoom(currentFitToViewZoom());
    }
    return m_bFitToView;
}

void CZoomController::setFitEnabled(bool enabled)
{
    m_bFitEnabled = enabled;
    m_bFitToView = false;
}

void CZoomController::resetZoom()
{
    // Set directly, so zoomChanged() is not emitted.
    m_zoom = m_defaultZoom;
    m_previousZoom = m_defaultZoom;
}

void CZoomController::refit(RefitTrigger trigger)
{
    if (m_currentViewGroup == -1 || !beforeSizeKnown()) {
        return;
    }
    // With fitting off, a new after size turns it on again, capped at the default. The switch has
    // to precede the call, since setZoom() detects the fit only while fitting is enabled.
    if (trigger == RefitTrigger::After && !m_bFitEnabled) {
        m_bFitToView = false;
        m_bFitEnabled = true;
        setFitToZoomLimited();
        return;
    }
    if (m_bFitEnabled && m_bFitToView) {
        setZoom(currentFitToViewZoom());
    }
}

void CZoomController::onBeforeSceneRectChanged(QRectF rect)
{
    m_beforeSceneSize = rect.size();
    refit(RefitTrigger::Before);
}

void CZoomController::onAfterSceneRectChanged(QRectF rect)
{
    m_afterSceneSize = rect.size();
    refit(RefitTrigger::After);
}
