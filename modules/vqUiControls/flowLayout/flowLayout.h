#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Lays its items out left to right in rows, starting a new row when the next
// item would cross the right edge, like words in a paragraph; its height
// follows its width. A negative spacing is taken from the parent layout or
// the parent widget's style.
class CFlowLayout : public QLayout
{
public:
    CFlowLayout(int itemSpacing = -1, int rowSpacing = -1);
    ~CFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    int itemSpacing() const;
    int rowSpacing() const;

    // Places the items in `rect` (unless measureOnly) and returns the height
    // used from rect's top, margins included.
    int arrangeItems(const QRect& rect, bool measureOnly) const;

private:
    int parentSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_itemSpacing;
    int m_rowSpacing;
};
