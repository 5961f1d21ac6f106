#pragma once

#include <QWidget>

class CVQ5ToolButton;

// The small button between the before and after pictures that turns the
// comparison from side by side to one above the other: a strip across the
// comparison with the button in its middle and a separator line on either
// side of it.
class CSideBySidePictureRotateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CSideBySidePictureRotateWidget(QWidget* parent = nullptr);

    // Horizontal: pictures side by side (a vertical strip); Vertical: one
    // above the other (a horizontal strip).
    void setOrientation(Qt::Orientation orientation);
    int orientation() const { return m_orientation; }
    CVQ5ToolButton* rotateButton() const { return m_rotateButton; }

    // The x (horizontal) or y (vertical) of the separator lines in a widget
    // of the given size.
    static int separatorPosition(Qt::Orientation orientation, const QSize& size);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_orientation = -1;
    CVQ5ToolButton* m_rotateButton = nullptr;
};
