/*
 * Cuts combo and label texts with an ellipsis and keeps an open popup next to its combo while the
 * surrounding page scrolls. The delegate installed by initElidedView cuts the list entries, and
 * paintEvent cuts the face. showPopup creates a watcher that links the bars of the nearest
 * enclosing scroll area to anscetorScrollPosChanged, which shifts the popup by the change in bar
 * values; hidePopup drops the watcher.
 */
#include "ElidedComboBox.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolTip>

namespace {

constexpr int kFaceElideMargin = 35;
constexpr int kFlatItemArrowRoom = 24;

class ElidedComboBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void enableToolTips() { m_showToolTips = true; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QFontMetrics metrics(item.font);
        const bool hasChildren = index.model() && index.model()->hasChildren(index);
        if (hasChildren)
            item.font = createComboFont(nullptr, QFont::Normal);
        item.text = elidedItemText(item, metrics, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (hasChildren)
            drawExpandArrow(painter, item);
        // Painted after the style has drawn the item, in the rectangle the style gives to the
        // decoration; an open item uses the icon's On state.
        if (!item.icon.isNull() && painter && widget) {
            const QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget);
            const QIcon::Mode mode = item.state.testFlag(QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
            const QIcon::State state = item.state.testFlag(QStyle::State_Open) ? QIcon::On : QIcon::Off;
            item.icon.paint(painter, decoration, item.decorationAlignment, mode, state);
        }
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (m_showToolTips) {
            // This and paint() both cut with the font from initStyleOption, so the tip goes with a
            // text that is painted shortened.
            const QString cut = elidedItemText(item, QFontMetrics(item.font), index);
            if (cut != item.text) {
                QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view, QRect());
                return true;
            }
        }
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    }

    static QString elidedItemText(const QStyleOptionViewItem& item, const QFontMetrics& metrics,
                                  const QModelIndex& index)
    {
        // QRect::right() is left + width - 1, so an item 200 pixels wide gives 199; a top-level
        // item then loses 24 and is cut at 175.
        int width = item.rect.right() - item.rect.left();
        if (!index.parent().isValid())
            width -= kFlatItemArrowRoom;
        return metrics.elidedText(item.text, Qt::ElideRight, width);
    }

private:
    void drawExpandArrow(QPainter* painter, const QStyleOptionViewItem& item) const
    {
        // Loaded when the first item with children is painted, then kept; paint() is const, so the
        // member is mutable.
        if (m_expandArrowIcon.isNull())
            m_expandArrowIcon.addFile(QStringLiteral(":/icons/combobox/arrow-combo-single.svg"), QSize(), QIcon::Normal,
                                      QIcon::Off);
        ASSERT_BARE(!m_expandArrowIcon.isNull());
        const int advance = QFontMetrics(item.font).horizontalAdvance(item.text);
        // An item from y 0 to 23 gives (23 - 7) / 2 = 8. With a text 50 pixels wide the arrow
        // spans x 65 to 72 and y 8 to 15, which is 8 by 8 pixels because QRect includes both
        // corners.
        const int top = item.rect.top() + (item.rect.bottom() - item.rect.top() - 7) / 2;
        const QRect arrow(QPoint(advance + 15, top), QPoint(advance + 22, top + 7));
        m_expandArrowIcon.paint(painter, arrow, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }

    bool m_showToolTips = false;
    mutable QIcon m_expandArrowIcon;
};

} // namespace

AncestorScrollWatcher::AncestorScrollWatcher(QAbstractScrollArea* scrollArea, QObject* combo)
    : m_scrollArea(scrollArea)
    , m_notifiedCombo(combo)
{
    if (m_scrollArea && m_notifiedCombo) {
        // Any combo with that slot can be notified, not only ours.
        const QMetaObject* meta = combo->metaObject();
        // The slot is found by its text, so this string must match the declared name, spelling
        // included. An unknown name gives an invalid method, and then no bar is connected and the
        // popup stays put during scrolling.
        const QMetaMethod slot = meta->method(meta->indexOfSlot("anscetorScrollPosChanged()"));
        const QMetaMethod signal = QMetaMethod::fromSignal(&QScrollBar::valueChanged);
        for (QScrollBar* bar : {m_scrollArea->horizontalScrollBar(), m_scrollArea->verticalScrollBar()}) {
            if (bar && slot.isValid())
                QObject::connect(bar, signal, combo, slot);
        }
    }
    m_lastScrollPos = currentScrollPos();
}

AncestorScrollWatcher::~AncestorScrollWatcher()
{
    // The area can be destroyed while the popup is open, hence the guarded pointers. The null
    // signal and slot drop every connection from the bar to the combo, whoever made it.
    if (m_scrollArea && m_notifiedCombo) {
        for (QScrollBar* bar : {m_scrollArea->horizontalScrollBar(), m_scrollArea->verticalScrollBar()}) {
            if (bar)
                QObject::disconnect(bar, nullptr, m_notifiedCombo.data(), nullptr);
        }
    }
}

QPoint AncestorScrollWatcher::currentScrollPos() const
{
    if (!m_scrollArea)
        return QPoint();
    const QScrollBar* horizontal = m_scrollArea->horizontalScrollBar();
    const QScrollBar* vertical = m_scrollArea->verticalScrollBar();
    return QPoint(horizontal ? horizontal->value() : 0, vertical ? vertical->value() : 0);
}

CElidedComboBox::CElidedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Calling view() makes Qt create the popup container, so this has to come before the search
    // below.
    initElidedView(view());
    for (QWidget* child : findChildren<QWidget*>()) {
        // The container class is private to Qt and can only be recognised by name. If none is
        // found the pointer stays null and the popup does not follow scrolling.
        if (qstrcmp(child->metaObject()->className(), "QComboBoxPrivateContainer") == 0) {
            m_popupContainer = child;
            break;
        }
    }
    ASSERT_BARE(m_popupContainer);
}

CElidedComboBox::~CElidedComboBox() = default;

void CElidedComboBox::initElidedView(QAbstractItemView* itemView)
{
    ASSERT_X_RETURN(itemView, "Bug!!!");
    if (itemView != view())
        setView(itemView);
    itemView->setTextElideMode(Qt::ElideNone);
    // The view is the delegate's parent and deletes it. A new delegate starts with tool tips off,
    // so enableElidedToolTips has to be called after this method, not before.
    itemView->setItemDelegate(new ElidedComboBoxDelegate(itemView));
}

void CElidedComboBox::enableElidedToolTips()
{
    // The delegate class has no Q_OBJECT macro, so qobject_cast cannot be used here.
    if (auto* delegate = dynamic_cast<ElidedComboBoxDelegate*>(view()->itemDelegate()))
        delegate->enableToolTips();
    m_showElidedToolTips = true;
}

AncestorScrollWatcher* CElidedComboBox::watchAncestorScrollArea()
{
    // The nearest scroll area wins. The caller owns the returned watcher, which is null when no
    // ancestor scrolls.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor))
            return new AncestorScrollWatcher(area, this);
    }
    return nullptr;
}

void CElidedComboBox::showPopup()
{
    m_scrollWatcher.reset(watchAncestorScrollArea());
    QComboBox::showPopup();
}

void CElidedComboBox::hidePopup()
{
    m_scrollWatcher.reset();
    QComboBox::hidePopup();
}

bool CElidedComboBox::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange && m_scrollWatcher) {
        const bool result = QComboBox::event(e);
        m_scrollWatcher.reset(watchAncestorScrollArea());
        return result;
    }
    return QComboBox::event(e);
}

void CElidedComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (hideCurrentIcon())
        option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QString full = option.currentText;
    option.currentText = fontMetrics().elidedText(full, Qt::ElideRight, width() - kFaceElideMargin);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // Decided at each paint, since text, font or width may have changed; a text that fits clears
    // the tip, so a tool tip set from outside does not last once this is enabled.
    if (m_showElidedToolTips)
        setToolTip(option.currentText == full ? QString() : full);
}

void CElidedComboBox::anscetorScrollPosChanged()
{
    if (!m_scrollWatcher || !m_popupContainer)
        return;
    const QPoint current = m_scrollWatcher->currentScrollPos();
    const QPoint last = m_scrollWatcher->m_lastScrollPos;
    // One step of a bar counts as one pixel. When the vertical value goes from 100 to 130, the
    // popup moves up by 30, as the scrolled content does; storing the new position makes the next
    // signal move it only by the further change.
    m_popupContainer->move(m_popupContainer->x() + last.x() - current.x(),
                           m_popupContainer->y() + last.y() - current.y());
    m_scrollWatcher->m_lastScrollPos = current;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_pen(QColor(153, 153, 153, 255))
{
}

QFont ElidedLabel::labelFont()
{
    QFont font(QStringLiteral("Roboto Light"));
    font.setPixelSize(15);
    return font;
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The hint covers the whole text, so cutting starts only when the widget is made narrower than
    // it asks for.
    return QFontMetrics(labelFont()).size(Qt::TextSingleLine, m_text);
}

QString ElidedLabel::elidedText() const
{
    return QFontMetrics(labelFont()).elidedText(m_text, Qt::ElideRight, width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(labelFont());
    painter.setPen(m_pen);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, elidedText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The text is fixed at construction, so only a change of width can alter whether it is cut.
    setToolTip(elidedText() == m_text ? QString() : m_text);
}
