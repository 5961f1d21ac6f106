#pragma once

#include <utilsWidgets/widgets/iconViewer.h>

#include <QBrush>
#include <QCursor>
#include <QPen>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

struct SingleshotTimer;

// The navigator's thumbnail with a frame round the part of the picture the
// preview shows. Dragging the frame or clicking the thumbnail asks for
// another part (changeProportion, as scroll fractions).
class CNavigatorWidget2 : public CIconViewer
{
    Q_OBJECT
public:
    // Above this zoom the frame keeps its size and only moves.
    static constexpr double kFrameResizeMaxZoom = 300;

    explicit CNavigatorWidget2(QWidget* parent = nullptr);
    ~CNavigatorWidget2() override;

    // The picture at the current zoom and the visible part, in view pixels,
    // and the scroll fractions. Recalculates once per event-loop pass.
    void setParam(QSizeF pictureSize, QSizeF viewSize, double left, double top);
    void moveFrameTo(QPoint pos);
    QRectF frameRect() const { return m_frame; }
    bool isRecalculationPending() const;

signals:
    void changeProportion(double fLeftShift, double fTopShift);

public slots:
    void recalculateFrameRect();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_frameBrush;
    QPen m_framePen;
    QCursor m_dragCursor;
    QSizeF m_pictureSize{-1, -1};
    QSizeF m_viewSize{-1, -1};
    double m_left = 0;
    double m_top = 0;
    QRectF m_frame;
    std::unique_ptr<SingleshotTimer> m_timer;
    std::optional<QPoint> m_pressPosition;
};

// The navigator panel: the thumbnail with margins, a dark bordered
// background in its popup copy, and a growing/shrinking show animation.
class CNavigatorPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 218;

    CNavigatorPanel(QWidget* parent, bool drawBackground);
    CNavigatorWidget2* navigator() const { return m_navigator; }

signals:
    void changeProportion(double x, double y);

public slots:
    void onSetParam(QSizeF pictureSize, QSizeF viewSize, double fLeftOffset, double fTopOffset);
    void onSetPixmap(QPixmap pixmap);
    void animatedShow(bool bShow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CNavigatorWidget2* m_navigator = nullptr;
    bool m_drawBackground = false;
};
