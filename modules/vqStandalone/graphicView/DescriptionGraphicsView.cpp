/*
 * Keeps a caption beside the split line of a preview view, although the label is a child of
 * another widget. setDescriptionParent() has to come first, as it creates the label the other
 * caption methods work on; the text and side then come from the subclass, and the distances from
 * the two offset setters. A resize of the view puts the caption back at the parent's middle.
 * Showing or hiding the view is passed on by hand, because a label with another parent would not
 * follow it.
 */
#include "DescriptionGraphicsView.h"

#include <loggerSupport/qovLog.h>

#include <QLabel>

DescriptionGraphicsView::DescriptionGraphicsView(QWidget* parent)
    : CStyledGraphicsView(parent)
{
}

DescriptionGraphicsView::~DescriptionGraphicsView() = default;

void DescriptionGraphicsView::setDescriptionParent(QWidget* parent)
{
    m_parent = parent;
    auto* label = new QLabel(parent);
    m_label = label;
    // The label lies over the parent's content, so clicks and drags have to pass through it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->resize(kLabelWidth, kLabelHeight);
    label->hide();
    label->setStyleSheet(
        QStringLiteral("border: none;font-family: Roboto Light;font-size: 13px;color: #999999;background: #030303;"));
    updateDescriptionText();
}

QLabel* DescriptionGraphicsView::descriptionLabel() const
{
    return m_label;
}

void DescriptionGraphicsView::updateDescriptionText()
{
    if (!m_label) {
        return;
    }
    // The text gets 105 pixels, the label's 125 less 20, so a long snapshot name ends in an
    // ellipsis.
    m_label->setText(m_label->fontMetrics().elidedText(descriptionText(), Qt::ElideRight, m_label->width() - 20));
}

void DescriptionGraphicsView::updateDescriptionPosition(const QPoint& anchor)
{
    ASSERT_X_RETURN(m_parent, "Bug!!! caption parent is gone");
    if (!m_label) {
        return;
    }
    const Qt::Alignment a = descriptionAlignment();
    // isNull() is true just for (0, 0); an anchor with one zero coordinate still counts as a
    // position.
    const bool middle = anchor.isNull();
    int x = 0;
    int y = 0;
    if (a & Qt::AlignHCenter) {
        const int x0 = middle ? m_parent->width() / 2 : anchor.x() + 4;
        if (a & Qt::AlignLeft) {
            // With a parent 800 wide and a gap of 10, the left caption starts at 400 - 125 - 10 =
            // 265 and the right one at 410.
            x = x0 - m_label->width() - m_horizontalGap;
        } else if (a & Qt::AlignRight) {
            x = x0 + m_horizontalGap;
        } else {
            ASSERT_X(false, "Bug!!! caption alignment has no side");
        }
        y = m_parent->height() - m_label->height() - m_horizontalBottom;
    } else if (a & Qt::AlignVCenter) {
        const int y0 = middle ? m_parent->height() / 2 : anchor.y() + 4;
        if (a & Qt::AlignTop) {
            y = y0 - m_label->height() - m_verticalGap;
        } else if (a & Qt::AlignBottom) {
            y = y0 + m_verticalGap;
        } else {
            ASSERT_X(false, "Bug!!! caption alignment has no side");
        }
        x = m_verticalX;
    } else {
        ASSERT_X(false, "Bug!!! caption alignment has no centre");
    }
    m_label->move(x, y);
}

void DescriptionGraphicsView::showDescription()
{
    ASSERT_X_RETURN(m_label, "no caption label");
    m_label->show();
}

void DescriptionGraphicsView::setVerticalSplitOffset(int x, int gap)
{
    m_verticalX = x;
    m_verticalGap = gap;
}

void DescriptionGraphicsView::setHorizontalSplitOffset(int gap, int bottom)
{
    m_horizontalGap = gap;
    m_horizontalBottom = bottom;
}

void DescriptionGraphicsView::resizeEvent(QResizeEvent* event)
{
    CStyledGraphicsView::resizeEvent(event);
    if (m_parent) {
        updateDescriptionPosition(QPoint(0, 0));
    }
}

void DescriptionGraphicsView::showEvent(QShowEvent* event)
{
    CStyledGraphicsView::showEvent(event);
    if (m_label) {
        m_label->show();
    }
}

void DescriptionGraphicsView::hideEvent(QHideEvent* event)
{
    CStyledGraphicsView::hideEvent(event);
    if (m_label) {
        m_label->hide();
    }
}

BeforeGraphicsView::BeforeGraphicsView(QWidget* parent)
    : DescriptionGraphicsView(parent)
{
}

Qt::Alignment BeforeGraphicsView::descriptionAlignment() const
{
    // updateDescriptionPosition() takes its branch from AlignHCenter and the side from AlignLeft;
    // the bottom placement there does not depend on AlignBottom.
    if (m_orientation == Qt::Horizontal) {
        return Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignBottom;
    }
    return Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter;
}

void BeforeGraphicsView::onSnapshotChanged(QString strCurrentName)
{
    // The label holds an elided copy of the caption, so it has to be refreshed after each change.
    m_caption = strCurrentName.isEmpty() ? tr("No correction") : strCurrentName;
    updateDescriptionText();
}

AfterGraphicsView::AfterGraphicsView(QWidget* parent)
    : DescriptionGraphicsView(parent)
{
}

Qt::Alignment AfterGraphicsView::descriptionAlignment() const
{
    if (m_orientation == Qt::Horizontal) {
        return Qt::AlignRight | Qt::AlignHCenter | Qt::AlignBottom;
    }
    return Qt::AlignLeft | Qt::AlignBottom | Qt::AlignVCenter;
}

QString AfterGraphicsView::descriptionText() const
{
    return tr("Current image");
}
