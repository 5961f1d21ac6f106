#pragma once

#include <QTimer>
#include <QWidget>

class AfterGraphicsView;
class BeforeGraphicsView;
class CGraphicScene;
class CHistogramWidget;
class CNavigatorPanel;
class CProcessEngine;
class CSplittedPicture;
class CStyledGraphicsView;
class GraphicsViewContainer;
class QGraphicsView;

// The preview part of the main window: before and after scenes fed by the
// document engine, the single, split and side-by-side pages, the zoom groups
// and the delayed request of the sharp region.
class CPreviewHarness : public QWidget
{
    Q_OBJECT
public:
    enum Page
    {
        PageSingle = 0,
        PageSplit = 1,
        PageSideBySide = 2,
    };
    static constexpr int kHiResDelayMs = 100;

    CPreviewHarness(CProcessEngine& engine, QWidget* parent = nullptr);
    ~CPreviewHarness() override;

    void setPage(int page);
    // The first rendering of an opened picture: fit unless a zoom was asked for.
    void setRequestedZoom(double zoom) { m_requestedZoom = zoom; }
    CStyledGraphicsView* singleView() const { return m_single; }
    CSplittedPicture* splitView() const { return m_split; }
    GraphicsViewContainer* container() const { return m_container; }
    CNavigatorPanel* navigator() const { return m_navigator; }
    CHistogramWidget* histogram() const { return m_histogram; }

signals:
    // The sharp regions of the current page were requested.
    void hiResRequested();

public slots:
    void setZoom(double zoom);
    void scheduleHiResRegion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onLowResImagesRendered(const QPixmap& before, const QSize& beforeSize, const QPixmap& after,
                                const QSize& afterSize);
    void doUpdateHiResRegion();
    void syncSideBySideScroll();
    void watchScrolling(QGraphicsView* view);
    // The view whose visible part the navigator frames.
    QGraphicsView* currentView() const;
    void updateNavigator();
    void onChangeProportion(double x, double y);

    CProcessEngine& m_engine;
    CGraphicScene* m_beforeScene = nullptr;
    CGraphicScene* m_afterScene = nullptr;
    GraphicsViewContainer* m_container = nullptr;
    CStyledGraphicsView* m_single = nullptr;
    CSplittedPicture* m_split = nullptr;
    BeforeGraphicsView* m_doubledBefore = nullptr;
    AfterGraphicsView* m_doubledAfter = nullptr;
    CNavigatorPanel* m_navigator = nullptr;
    CHistogramWidget* m_histogram = nullptr;
    QTimer m_hiResTimer;
    bool m_firstRenderSeen = false;
    double m_requestedZoom = 0; // 0: fit
};
