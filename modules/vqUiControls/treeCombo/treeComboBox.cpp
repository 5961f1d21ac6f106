/*
 * Lets a combo box, which works on one level of rows, choose from a tree by moving its root index.
 * showPopup() blocks signals and puts the root at the top; hidePopup() unblocks them and moves the
 * root to the parent of the view's current entry. The event filter sees the view's events before
 * the popup container does and passes on those that do not concern a category.
 */
#include "treeComboBox.h"

#include "treeView.h"

#include <loggerSupport/qovLog.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

CTreeComboBox::CTreeComboBox(QWidget* parent)
    : CElidedComboBox(parent)
{
    auto* tree = new CTreeView(this);
    initElidedView(tree);
    enableElidedToolTips();
    ASSERT_X_RETURN(m_popupContainer, "bug");
    // The combo box takes the container's place as the view's filter, so
    // that Return on a category only closes the popup.
    m_popupContainer->installEventFilter(this);
    tree->removeEventFilter(m_popupContainer);
    tree->viewport()->removeEventFilter(m_popupContainer);
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->setPopupContainer(m_popupContainer);
}

CTreeView* CTreeComboBox::treeView() const
{
    return qobject_cast<CTreeView*>(view());
}

QModelIndex CTreeComboBox::currentModelIndex() const
{
    if (!model() || currentIndex() < 0)
        return {};
    // The current index is only a row under the root, so the root is needed to find the entry.
    return model()->index(currentIndex(), modelColumn(), rootModelIndex());
}

void CTreeComboBox::setCurrentModelIndex(const QModelIndex& ndx)
{
    if (ndx.isValid() && ndx.model() == model()) {
        // hidePopup() takes the root from the view's current index, so the view has to follow the
        // choice as well.
        view()->selectionModel()->setCurrentIndex(ndx, QItemSelectionModel::Select | QItemSelectionModel::Current);
        // The root goes first because setCurrentIndex() looks the row up under it. For the second
        // entry of the third category, the root becomes row 2 and the current index 1; under the
        // old root, row 1 would be a different item.
        setRootModelIndex(ndx.parent());
        setCurrentIndex(ndx.row());
        return;
    }
    setCurrentIndex(-1);
    view()->selectionModel()->clear();
}

void CTreeComboBox::showPopup()
{
    // Stays blocked while the popup is open: the root change is no choice.
    blockSignals(true);
    setRootModelIndex(QModelIndex());
    // Measured after the root has moved, since the height covers the rows under the view's root.
    if (CTreeView* tree = treeView())
        tree->adjustOptimalSize();
    if (m_popupContainer)
        m_popupContainer->setEnabled(true);
    CElidedComboBox::showPopup();
}

void CTreeComboBox::hidePopup()
{
    blockSignals(false);
    CElidedComboBox::hidePopup();
    // For a top-level entry the parent is invalid, which leaves the root at the top.
    setRootModelIndex(view()->currentIndex().parent());
}

bool CTreeComboBox::hideCurrentIcon() const
{
    const QObject* owner = parent();
    if (!owner)
        return false;
    const QVariant hide = owner->property("hideCurrentIcon");
    return hide.isValid() && hide.toBool();
}

bool CTreeComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popupContainer) {
        // The container can also be hidden without hidePopup(); signals would then stay blocked.
        if (event->type() == QEvent::Hide)
            blockSignals(false);
        return QObject::eventFilter(watched, event);
    }
    if (watched == view() || watched == view()->viewport()) {
        if (!m_popupContainer)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view()->model()
                && view()->model()->rowCount(view()->currentIndex()) > 0) {
                hidePopup();
                return true;
            }
        }
        // The release of a click that opened or closed a category chooses nothing.
        if (event->type() == QEvent::MouseButtonRelease && watched == view()->viewport()) {
            const QModelIndex under = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (under.isValid() && view()->model()->hasChildren(under))
                return true;
        }
        // The container's own filter was removed in the constructor, so the remaining events are
        // handed to it here; without this call it would not see the clicks and keys that choose an
        // entry.
        return m_popupContainer->eventFilter(watched, event);
    }
    return QObject::eventFilter(watched, event);
}

bool CTreeComboBox::isFlatModel() const
{
    const QAbstractItemModel* itemModel = model();
    if (!itemModel)
        return true;
    for (int row = 0; row < itemModel->rowCount(); ++row) {
        if (itemModel->index(0, 0, itemModel->index(row, 0)).isValid())
            return false;
    }
    return true;
}

// With the root at the top of a model that has categories, a step could land on a category. The
// wheel and key handlers then accept the event without acting on it, which also keeps it from the
// parent widget.
bool CTreeComboBox::movesAmongSiblings() const
{
    return rootModelIndex().isValid() || (treeView() && isFlatModel());
}

void CTreeComboBox::wheelEvent(QWheelEvent* event)
{
    if (movesAmongSiblings())
        QComboBox::wheelEvent(event);
    else
        event->accept();
}

void CTreeComboBox::keyPressEvent(QKeyEvent* event)
{
    if (movesAmongSiblings())
        QComboBox::keyPressEvent(event);
    else
        event->accept();
}
