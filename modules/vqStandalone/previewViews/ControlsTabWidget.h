#pragma once

#include <QTabBar>
#include <QTabWidget>

// The side panel's tab bar: its two tabs share the container's width.
class ControlsTabBarWidget : public QTabBar
{
    Q_OBJECT
public:
    static constexpr int kDefaultTabWidth = 162;

    explicit ControlsTabBarWidget(QWidget* parent = nullptr);
    QSize tabSizeHint(int index) const override;

public slots:
    void onContainerSizeChanged(const QSize& size);

private:
    QSize m_containerSize{-1, -1};
    int m_tabWidth = kDefaultTabWidth;
};

// The side panel's two-tab widget (presets, settings).
class ControlsTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit ControlsTabWidget(QWidget* parent = nullptr);
    ControlsTabBarWidget* controlsTabBar() const { return m_bar; }

signals:
    void sizeChanged(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ControlsTabBarWidget* m_bar = nullptr;
};
