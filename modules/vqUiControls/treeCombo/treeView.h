#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

// The popup of a tree combo box: a click on a category opens or closes it in
// place, one category is open at a time, and the view (with the popup
// container that holds it) is sized to its visible rows, about 240 pixels
// at most in whole rows.
class CTreeView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kMaxPopupHeight = 240;

    explicit CTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setPopupContainer(QWidget* container) { m_popupContainer = container; }

    // Height of `n` rows covering `h` pixels once capped to whole rows near
    // 240 pixels, plus the 2-pixel frame.
    static int cappedPopupHeight(int h, int n);

public slots:
    void adjustOptimalSize();
    void onExpanded(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void collectVisible(const QModelIndex& parent, QRect& area, int& count) const;

    QPersistentModelIndex m_expandedIndex;
    QPointer<QWidget> m_popupContainer;
};
