/*
 * Paints a pixmap stretched to the finished share of the work and centres the sizes and percentage
 * over it. The setters store the new state and schedule a repaint; bar and text then both derive
 * from percent(), so they show the same truncated figure.
 */
#include "ProgressBar.h"

#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QPainter>

namespace {
const QString kProgressFormat = QStringLiteral("%1/%2    %3%");
}

CProgressBar::CProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_pixmap(QStringLiteral(":/icons/cafDialog/progressbar.png"))
{
}

void CProgressBar::setProgress(qlonglong part, qlonglong total)
{
    m_part = part;
    m_total = total;
    update();
}

void CProgressBar::setProgressPixmap(QPixmap px)
{
    // The cache key identifies the pixmap's contents, so passing a copy of the current pixmap
    // causes no repaint.
    if (px.cacheKey() == m_pixmap.cacheKey())
        return;
    m_pixmap = px;
    update();
}

int CProgressBar::percent() const
{
    return m_total == 0 ? 0 : int(double(m_part) * 100.0 / double(m_total));
}

QString CProgressBar::percentText() const
{
    return QString::number(double(percent()), 'f', 0);
}

QString CProgressBar::progressText() const
{
    return kProgressFormat.arg(QOV_ztnv7::fileSizeToString(m_part), QOV_ztnv7::fileSizeToString(m_total),
                               percentText());
}

int CProgressBar::barWidth(int width) const
{
    // The 4 covers a margin of 2 pixels at each side: at 50 percent, a widget 204 wide gets a bar
    // of 100.
    return percent() * (width - 4) / 100;
}

void CProgressBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const int bar = barWidth(width());
    if (bar > 0 && !m_pixmap.isNull())
        painter.drawPixmap(2, 2,
                           m_pixmap.scaled(bar, m_pixmap.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setPen(Qt::white);
    // "Lucida Sans Unicode" falls back to the default font where it is missing.
    painter.setFont(QFont(QStringLiteral("Lucida Sans Unicode"), 10));
    painter.drawText(rect(), Qt::AlignCenter, progressText());
}
