#pragma once

// A tab widget with fixed dark colours, a fixed font and fixed tab sizes.

#include <QColor>
#include <QFont>
#include <QTabBar>
#include <QTabWidget>

class TabBar : public QTabBar
{
public:
    explicit TabBar(QWidget* parent = nullptr);

protected:
    // 130 wide for the first tab, 110 for the others, 55 high.
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_currentTabColor;
    QColor m_tabColor;
    QColor m_currentTabBorderColor;
    QColor m_currentTextColor;
    QColor m_textColor;
};

class TabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);
};
