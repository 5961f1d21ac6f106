#pragma once

#include <utilsDll/tasks/singleshotTimer.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QWidget>

#include <chrono>

class QLabel;

namespace QOV_ztnv7 {

// A small floating panel laid over a target widget (the panel's parent or one
// of its descendants), with a caption, a delayed show and a delayed hide. Its
// look comes from the style sheet rules of its object names. GUI thread only.
class UTILSWIDGETS_EXPORT BaseProgressPainter : public QWidget
{
    Q_OBJECT
public:
    BaseProgressPainter(QWidget* parent, QWidget* target, const QString& captionObjectName);
    ~BaseProgressPainter() override;

    // Caption text; an empty text restores the default ("Processing").
    void setText(const QString& text);
    // Places the panel over the target; the base centres it horizontally at
    // three quarters of the free height and ignores `y`.
    virtual void moveToCenter(int y);

public slots:
    void setVisible(bool bSet) override;

protected slots:
    void onHideTimer();

protected:
    virtual void updateSize();
    // Centres the panel horizontally over the target with its top `y` +
    // `offset` pixels below the parent's top edge.
    void placeAtTop(int y, int offset);
    void stopTimers();
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QWidget* target() const;
    QLabel* caption() const;
    QTimer& hideTimer();
    QTimer& showTimer();

private:
    QWidget* m_target = nullptr;
    QLabel* m_caption = nullptr;
    QString m_defaultCaption;
    SingleshotTimer m_hideTimer;
    SingleshotTimer m_showTimer;
};

// The processing indicator: "Processing" and a three-frame animation. Asked to
// delay, it shows a while (300 ms) after the work starts and hides as long after
// it ends, so short work never flashes it.
class UTILSWIDGETS_EXPORT ProgressPainter : public BaseProgressPainter
{
    Q_OBJECT
public:
    ProgressPainter(QWidget* parent, QWidget* target);
    ~ProgressPainter() override;

    void onStartProgress(bool delayed);
    void onStopProgress(bool delayed);

    // The wait of a delayed start or stop; 300 ms unless set. Tests shorten it.
    void setDelay(std::chrono::milliseconds delay);

private:
    std::chrono::milliseconds m_delay;
};

// The zoom indicator: "<zoom> %" shown for a while (one second) near the top of
// the target.
class UTILSWIDGETS_EXPORT ZoomPainter : public BaseProgressPainter
{
    Q_OBJECT
public:
    ZoomPainter(QWidget* parent, QWidget* target);
    ~ZoomPainter() override;

    // Shows "<text> %" with its top `y` + 10 pixels below the parent's top
    // edge for the display time; an empty text does nothing.
    void showZoom(const QString& text, int y);
    void updateZoomPos(int y);
    void moveToCenter(int y) override;

    // How long a zoom shows; one second unless set. Tests shorten it.
    void setDisplayTime(std::chrono::milliseconds time);

protected:
    void updateSize() override;
    void showEvent(QShowEvent* event) override;

private:
    std::chrono::milliseconds m_displayTime;
};

} // namespace QOV_ztnv7
