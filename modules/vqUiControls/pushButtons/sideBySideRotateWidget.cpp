/*
 * Shows one rotate button in the middle of a strip and draws a separator line on either side of
 * it. setOrientation() rebuilds the layout, size limits and images for the new direction;
 * paintEvent() then takes the button's place from that layout. A click is just passed on as
 * clicked(), so the owner has to call setOrientation() for the strip to turn.
 */
#include "sideBySideRotateWidget.h"

#include <linkButtons/vq5ToolButton.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QBoxLayout>
#include <QPainter>

namespace {
constexpr int kButtonSize = 40;
}

CSideBySidePictureRotateWidget::CSideBySidePictureRotateWidget(QWidget* parent)
    : QWidget(parent)
{
    m_rotateButton = new CVQ5ToolButton(this);
    // Replaces the 44 pixel icon size set by the tool button's constructor; the fixed size below
    // is read from it, and setOrientation() in turn uses the button's width and height for the
    // strip.
    m_rotateButton->setIconSize(QSize(kButtonSize, kButtonSize));
    m_rotateButton->setObjectName(QStringLiteral("toolButtonRotateViews"));
    m_rotateButton->setFixedSize(m_rotateButton->iconSize());
    m_rotateButton->setToolTip(tr("Rotate"));
    connect(m_rotateButton, &CVQ5ToolButton::clicked, this, &CSideBySidePictureRotateWidget::clicked);
    // m_orientation starts at -1, which equals neither orientation, so this first call is not
    // skipped and builds the layout.
    setOrientation(Qt::Horizontal);
}

void CSideBySidePictureRotateWidget::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    // Holds back painting while the layout is taken apart, so no half-built state shows; enabling
    // updates again at the end schedules the repaint.
    setUpdatesEnabled(false);
    m_orientation = orientation;
    // A widget accepts a new layout only when it has none. Deleting the outer layout also deletes
    // the nested one, but not the button, which is a child of this widget.
    delete layout();

    const bool sideBySide = orientation == Qt::Horizontal;
    QBoxLayout* outer = sideBySide ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    QBoxLayout* inner = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    for (QBoxLayout* box : {outer, inner}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    outer->addStretch(1);
    outer->addLayout(inner);
    outer->addStretch(1);
    inner->addStretch(1);
    inner->addWidget(m_rotateButton);
    inner->addStretch(1);

    const QString side = sideBySide ? QStringLiteral("horizontal") : QStringLiteral("vertical");
    const QString icon = QStringLiteral(":/icons/buttons/side-%1-%2.svg");
    if (sideBySide) {
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        setFixedWidth(m_rotateButton->width());
        setFixedHeight(QWIDGETSIZE_MAX);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        setFixedHeight(m_rotateButton->height());
        setFixedWidth(QWIDGETSIZE_MAX);
    }
    m_rotateButton->setIconFiles(icon.arg(side, "default"), icon.arg(side, "hover"), QString(),
                                 icon.arg(side, "onpressed"));
    setUpdatesEnabled(true);
}

int CSideBySidePictureRotateWidget::separatorPosition(Qt::Orientation orientation, const QSize& size)
{
    // QRect::center() rounds down for an even size: a width of 40 gives (0 + 39) / 2 = 19, raised
    // to 20 here, while a width of 41 gives 20 directly. The vertical case keeps the rounded
    // value, so a height of 40 gives 19.
    const QPoint centre = QRect(QPoint(0, 0), size).center();
    if (orientation == Qt::Horizontal)
        return centre.x() + (size.width() % 2 == 0 ? 1 : 0);
    return centre.y();
}

void CSideBySidePictureRotateWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QColor dark(0x03, 0x03, 0x03);
    const QColor light(255, 255, 255, 102);
    const QRect button = m_rotateButton->geometry();
    const int position = separatorPosition(Qt::Orientation(m_orientation), size());
    if (m_orientation == Qt::Horizontal) {
        // bottom() is the last row inside the button, hence the uneven-looking offsets. In a
        // height of 100 with the button on rows 30 to 69, the first line starts at 0 with length
        // 29 and the second at 71 with length 29, which leaves one free row on each side.
        drawSeparatorLine(&painter, QPointF(position, 0), button.top() - 1, Qt::Vertical, dark, light);
        drawSeparatorLine(&painter, QPointF(position, button.bottom() + 2), height() - button.bottom() - 2,
                          Qt::Vertical, dark, light);
    } else {
        drawSeparatorLine(&painter, QPointF(0, position), button.left() - 1, Qt::Horizontal, dark, light);
        drawSeparatorLine(&painter, QPointF(button.right() + 1, position), width() - button.right() - 1, Qt::Horizontal,
                          dark, light);
    }
}
