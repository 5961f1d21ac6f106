#pragma once

// A tab widget with fixed dark colours, a fixed font and fixed tab sizes
// (wider where a translated name needs it).

#include <QColor>
#include <QFont>
#include <QTabBar>
#include <QTabWidget>

class TabBar : public QTabBar
{
public:
    explicit TabBar(QWidget* parent = nullptr);

    const QFont& labelFont() const { return m_font; }
    // Where the tab's ground and name are drawn inside its rectangle.
    QRect paintRect(int index) const;

protected:
    // 130 wide for the first tab, 110 for the others, 55 high; wider when
    // the name would not fit between the tab's edges.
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
