#pragma once

#include <QStackedWidget>

// The stack of preview pages (single, split, side by side) on a grey
// background whose level comes from the preview background setting.
class GraphicsViewContainer : public QStackedWidget
{
    Q_OBJECT
public:
    explicit GraphicsViewContainer(QWidget* parent = nullptr);

    void setBackgroundLevel(int level) { m_backgroundLevel = level; }
    int backgroundLevel() const { return m_backgroundLevel; }

signals:
    void sizeChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_backgroundLevel = 0;
};
