#pragma once

// The overlay colour's swatch: a square of the colour that reports a click
// (a press on it followed by a release anywhere).

#include <QColor>
#include <QWidget>

class CColorPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CColorPicker(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_color;
    bool m_pressed = false;
};
