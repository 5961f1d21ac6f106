#pragma once

#include <utilsDll/tasks/singleton.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QWidget;

// The one zoom factor of the preview, in percent of logical pixels (100/dpr
// shows one image pixel per screen pixel). Knows the limits, the wheel
// steps, the zoom that fits the picture into the current views and whether
// the zoom follows that fit. Scales nothing itself: listeners of
// zoomChanged() do.
class CZoomController : public QObject, public Singleton<CZoomController>
{
    Q_OBJECT
public:
    // Which picture size the fit must fit.
    enum FitSizeMode
    {
        FitSizeMax = 1,    // per dimension the larger of before and after
        FitSizeMin = 2,    // per dimension the smaller
        FitSizeBefore = 3, // the before picture
        FitSizeAfter = 4,  // the after picture
    };
    // The widgets that show the picture side by side, and what they fit.
    struct ViewGroup
    {
        QList<QWidget*> views;
        FitSizeMode sizeMode = FitSizeAfter;
    };

    CZoomController();
    ~CZoomController() override;

    void addViewGroup(int id, const ViewGroup& group);
    void setCurrentViewGroup(int id);
    int currentViewGroup() const { return m_currentViewGroup; }

    // The fit of the current picture in the current group's smallest view
    // with a 10-pixel margin, at most maxZoom(); 0 when unknown (no picture
    // size, no usable group or views too small to hold anything).
    double currentFitToViewZoom() const;
    bool setFitToZoomLimited();
    QSize calculateMaxPictureSizeForFitToViewZoom(FitSizeMode mode) const;
    // On while the views show the before picture in place of the after one
    // (a comparison): a fitted zoom then fits the before picture.
    bool setFitToBeforePicture(bool on);
    bool isFitToBeforePicture() const { return m_bFitToBeforePicture; }
    // Off: the fit waits for the next after-picture geometry (crop tool).
    void setFitEnabled(bool enabled);
    void resetZoom();

    bool isFitToView() const { return m_bFitToView; }
    bool isFitEnabled() const { return m_bFitEnabled; }
    double defaultZoom() const { return m_defaultZoom; }
    double previousZoom() const { return m_previousZoom; }

    static double minZoom();
    static double maxZoom();
    // The wheel steps (1..1600, not divided by the pixel ratio).
    static QList<double> zoomSteps();

    // The wheel's next factor from `zoom` with `fit` put among the steps.
    static double nextWheelZoom(double zoom, double fit, int delta);

signals:
    void zoomChanged(double zoom);

public slots:
    bool onFit();
    bool onFit(QSize imageSize);
    void onMin();
    void onDefault();
    bool onPrev();
    void onZoomMinus();
    void onZoomPlus();
    bool setZoom(double zoom);
    bool onScrollEvent(int delta);
    void onBeforeSceneRectChanged(QRectF rect);
    void onAfterSceneRectChanged(QRectF rect);
    Q_INVOKABLE double currentZoom() const { return m_zoom; }

private:
    enum class RefitTrigger
    {
        Before,
        After,
    };
    void refit(RefitTrigger trigger);
    bool beforeSizeKnown() const;

    bool m_bFitToBeforePicture = false;
    QMap<int, ViewGroup> m_viewGroups;
    int m_currentViewGroup = -1;
    QSizeF m_beforeSceneSize{-1, -1};
    QSizeF m_afterSceneSize{-1, -1};
    double m_defaultZoom;
    double m_zoom;
    double m_previousZoom;
    bool m_bFitToView = false;
    bool m_bFitEnabled = true;
};
