#pragma once

#include <QMargins>
#include <QMenu>
#include <QPainterPath>
#include <QPen>
#include <QSize>

#include <memory>

// A menu drawn as a speech balloon: a grey body with an arrow on one side
// that points at the widget that opened it. Beyond QMenu it makes the first
// checked action the default on show, outlines the default, hovered and
// (optionally) checked actions, indents chosen actions by 12 pixels and can
// stay open when an action is triggered. Frameless and translucent (without
// a compositor the corners may show dark). GUI thread only.
class CBalloonMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(QSize arrowSize READ arrowSize WRITE setArrowSize)
    Q_PROPERTY(QMargins paddings READ paddings WRITE setPaddings)
    Q_PROPERTY(bool hideMenuIfActionTriggered READ hideMenuIfActionTriggered WRITE setHideMenuIfActionTriggered)
    Q_PROPERTY(Qt::ArrowType arrowType READ arrowType WRITE setArrowType)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
public:
    static constexpr int kActionIndent = 12;

    explicit CBalloonMenu(QWidget* parent = nullptr);
    ~CBalloonMenu() override;

    const QSize& arrowSize() const;
    const QMargins& paddings() const;
    bool hideMenuIfActionTriggered() const;
    Qt::ArrowType arrowType() const;
    int borderRadius() const;
    int arrowPos() const;
    int additionalLeftPaddingForItem() const;
    int maxIndent() const;
    bool selectCheckedAsDefault() const;
    bool highlightChecked() const;
    // Where the arrow is drawn for the current size.
    QRect arrowRect() const;
    // The arrow's rectangle and the balloon outline for a menu of `size`.
    QRectF arrowRectFor(const QSize& size) const;
    QPainterPath balloonPath(const QSize& size) const;

    void setBorderPen(const QPen& pen);
    void setSelectCheckedAsDefault(bool on);
    void setHighlightChecked(bool on);
    // Indents one of the menu's actions by kActionIndent; clicks on the indent do nothing.
    void setActionIndent(QAction* action);

    // The align filter places the menu beside `corner` (global) when it shows.
    void installAlignFilter(const QRect& corner);
    void removeAlignFilter();
    void popupAligned(const QRect& corner);
    void alignTo(const QRect& corner);

    virtual bool isOutlinedAction(QAction* action) const;
    QSize sizeHint() const override;

signals:
    void menuWasShow();
    void menuWasHide();

public slots:
    void setArrowSize(QSize size);
    void setArrowPos(int position);
    void setArrowPos();
    void setHideMenuIfActionTriggered(bool hide);
    void setArrowType(Qt::ArrowType type);
    void setPaddings(QMargins paddings);
    void setAdditionalLeftPaddingForItem(int padding);
    void setBorderRadius(int radius);
    void setBorderRadius();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct pimpl;
    void restyle();
    void recomputeMaxIndent();
    bool isInIndentStrip(const QPoint& position) const;
    void paintSeparators(QPainter& painter, const QRect& area);
    void paintIndentedActions(QPainter& painter, const QRect& area);
    void paintOutlines(QPainter& painter, const QRect& area);

    std::unique_ptr<pimpl> m_d;
};

// A balloon menu with the look of a link button's menu, owned by `owner`.
CBalloonMenu* createBalloonMenu(QWidget* owner);
