#pragma once

// A translucent rounded panel that hovers over the picture and keeps its
// place beside an anchor widget: left-aligned with it, its bottom edge 10
// pixels above the anchor's top (10 pixels below the anchor when the parent
// has no room above it). It follows every move or resize of the
// anchor or of its own parent on the next turn of the event loop, when the
// new geometry has settled. The anchor is not owned and may go at any time.

#include <QPointer>
#include <QWidget>

class FloatingWidget : public QWidget
{
    Q_OBJECT

public:
    FloatingWidget();

    // A null anchor is ignored.
    void setAnchorWidget(QWidget* anchor);
    QWidget* anchorWidget() const { return m_anchor; }
    // Nothing without a living anchor or a parent widget.
    void updatePosition();
    // Makes `parent` the widget's parent and follows its geometry too.
    void reparent(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
};
