#pragma once

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <memory>

class BeforeGraphicsView;
class AfterGraphicsView;
class CVQ5ToolButton;
class QGraphicsScene;
class QGraphicsView;
struct SingleshotTimer;

// The splitter of the compare view: paints the before view's part up to the
// visible handle and the after view's part beyond it, so it shows the
// composed picture while the views beneath are hidden.
class Splitter : public QSplitter
{
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent);

    void setViews(QGraphicsView* first, QGraphicsView* second);
    void setBackgroundLevel(int level) { m_backgroundLevel = level; }

signals:
    void rotated();

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QGraphicsView> m_firstView;
    QPointer<QGraphicsView> m_secondView;
    int m_backgroundLevel = 0;
};

// The split line with its round rotate button: a click rotates the split,
// a drag of the button moves the line like the line itself.
class SplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    static constexpr int kThickness = 8;

    SplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    void updateRotateButton();
    void hideRotateButton();
    CVQ5ToolButton* rotateButton() const;

signals:
    void rotated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CVQ5ToolButton> m_rotateButton;
};

// Before and after in one picture cut by a movable line, both at the same
// zoom and scroll position; the line turns between side by side and one
// above the other.
class CSplittedPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPaneMinimumWidth = 135;
    static constexpr int kPaneMinimumHeight = 50;
    static constexpr int kShowViewsDelayMs = 300;

    explicit CSplittedPicture(QWidget* parent = nullptr);
    ~CSplittedPicture() override;

    void setBeforeScene(QGraphicsScene* scene);
    void setAfterScene(QGraphicsScene* scene);
    void scrollBy(int dx, int dy);
    void scrollToRatio(double x, double y);
    bool setZoom(double scale);
    // Hides the views (the splitter's own picture shows) until 300 ms after the last call.
    void hideViewsDelayed();
    void setBackgroundLevel(int level);

    QSize afterViewSize() const;
    double afterHorizontalScrollRatio() const;
    double afterVerticalScrollRatio() const;
    int horizontalScrollValue() const;
    int verticalScrollValue() const;
    void setHorizontalScrollValue(int value);
    void setVerticalScrollValue(int value);
    bool areScrollBarsInSync() const;
    QRectF getHiResRectForProcessing(bool before, double scale) const;

    Qt::Orientation orientation() const { return m_orientation; }
    Splitter* splitter() const { return m_splitter; }
    BeforeGraphicsView* beforeView() const { return m_beforeView; }
    AfterGraphicsView* afterView() const { return m_afterView; }
    // The splitter's two panes: they take the mouse over the picture.
    QWidget* beforePane() const { return m_beforePane; }
    QWidget* afterPane() const { return m_afterPane; }
    SplitterHandle* visibleHandle() const;

public slots:
    void onSnapshotChanged(const QString& strCurrentName);
    void syncScrollBars(bool bByBeforeView = true);
    void onRotate();
    void updateGraphicViewsVisibleSize();
    void onSplitterMoved();
    void showViews();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_beforePane = nullptr;
    QWidget* m_afterPane = nullptr;
    BeforeGraphicsView* m_beforeView = nullptr;
    AfterGraphicsView* m_afterView = nullptr;
    Splitter* m_splitter = nullptr;
    Qt::Orientation m_orientation = Qt::Horizontal;
    std::unique_ptr<SingleshotTimer> m_showViewsTimer;
};
