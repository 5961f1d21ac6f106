#pragma once

#include <QFont>
#include <QGraphicsRectItem>
#include <QObject>

class QGraphicsItemGroup;

// The frame's size in output pixels, on a small dark plate 10 screen pixels
// beyond the frame's bottom-right corner (inside the frame when the scene
// ends there). It shows on each change of the frame and hides two seconds
// later; the user can switch it off in the settings ("showImageSize").
class CCropSizeLabel : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 70;
    static constexpr int kHeight = 25;
    static constexpr int kShowMs = 2000;

    explicit CCropSizeLabel(QGraphicsItemGroup* group);

    // The frame's size as the label writes it.
    QString text() const;
    QRectF cropRect() const { return m_cropRect; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    // The frame in scene coordinates; the scene's units are the processed
    // picture's pixels.
    void onCropRectChanged(const QRectF& visibleSceneRect);

private:
    void updateSize();
    void updateTextPosition();
    void showTemporarily();

    QRectF m_cropRect;
    QFont m_font;
};
