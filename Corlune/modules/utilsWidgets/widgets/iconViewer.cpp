/*
 * Shows a pixmap or an icon centred in the widget, with optional text over it and a shadow around
 * it. The setters store the content in a holder that hides which kind it is, then ask for a new
 * layout and repaint; outputRectF() works out where the picture goes, and both painting paths use
 * it. The shadow falls outside the widget, so it is painted on the parent from an event filter.
 * That filter has to follow the shadow flag and every change of parent.
 */
#include "iconViewer.h"

#include "guiUtils.h"

#include <loggerSupport/qovLog.h>

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Common face of the two content kinds. A negative size() means there is no size of its own to lay
// out by, and the getter for the other kind returns a null object.
class IImageHolder
{
public:
    virtual ~IImageHolder() = default;
    virtual void paint(QPainter* painter, const QRectF& rect, bool enabled) = 0;
    virtual QSize size() const = 0;
    virtual QIcon icon() const = 0;
    virtual QPixmap pixmap() const = 0;
};

class CPixmapImageHolder final : public IImageHolder
{
public:
    explicit CPixmapImageHolder(const QPixmap& pixmap)
        : m_pixmap(pixmap)
    {
    }

    void paint(QPainter* painter, const QRectF& rect, bool enabled) override
    {
        if (m_pixmap.isNull() || rect.isEmpty())
            return;
        // The greyed version is made at the first disabled paint and then kept. It cannot outlive
        // its source picture, because a new pixmap gets a new holder.
        if (!enabled && m_disabled.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            m_disabled = QApplication::style()->generatedIconPixmap(QIcon::Disabled, m_pixmap, &option);
        }
        const QPixmap& shown = enabled ? m_pixmap : m_disabled;
        ASSERT(!shown.isNull());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawPixmap(rect, shown, QRectF(shown.rect()));
        painter->restore();
    }
    QSize size() const override { return m_pixmap.size(); }
    QIcon icon() const override { return QIcon(); }
    QPixmap pixmap() const override { return m_pixmap; }

private:
    QPixmap m_pixmap;
    QPixmap m_disabled;
};

class CIconImageHolder final : public IImageHolder
{
public:
    explicit CIconImageHolder(const QIcon& icon)
        : m_icon(icon)
    {
    }

    void paint(QPainter* painter, const QRectF& rect, bool enabled) override
    {
        if (m_icon.isNull() || rect.isEmpty())
            return;
        m_icon.paint(painter, rect.toRect(), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    }
    QSize size() const override
    {
        const QSize largest = QOV_ztnv7::sizeOfIcon(m_icon, QIcon::Normal, QIcon::Off);
        // An icon that lists no sizes reports (-1, -1) rather than (0, 0), so that hasUsableSize()
        // rejects it: sizeHint() then falls back to the minimum, and only a mandatory size or an
        // ignored aspect ratio gives it an area to paint in.
        return largest.isEmpty() ? QSize(-1, -1) : largest;
    }
    QIcon icon() const override { return m_icon; }
    QPixmap pixmap() const override { return QPixmap(); }

private:
    QIcon m_icon;
};

const QSize kMinimumSizeHint(100, 100);
const QColor kBackground(0x23, 0x23, 0x23);

// A default QSize is (-1, -1), which is how an unset mandatory size is recognised; zero passes as
// a set value.
bool hasUsableSize(const QSize& size)
{
    return size.width() >= 0 && size.height() >= 0;
}

} // namespace

struct CIconViewer::CPrivate
{
    bool showDisableState = true;
    bool showShadow = true;
    Qt::AspectRatioMode aspectRatio = Qt::KeepAspectRatio;
    // Null while the viewer is empty; the setters replace the whole holder rather than change it.
    std::unique_ptr<IImageHolder> holder;
    QSize mandatoryImageSize;
    QString text;
    bool expandContent = false;
};

CIconViewer::CIconViewer(QWidget* parent)
    : QWidget(parent)
    , m_d(std::make_unique<CPrivate>())
{
    // showShadow starts as true, so the filter is installed from the start to match it.
    if (parent)
        parent->installEventFilter(this);
}

CIconViewer::~CIconViewer() = default;

bool CIconViewer::isEmpty() const
{
    return !m_d->holder;
}

QIcon CIconViewer::icon() const
{
    return m_d->holder ? m_d->holder->icon() : QIcon();
}

QPixmap CIconViewer::pixmap() const
{
    return m_d->holder ? m_d->holder->pixmap() : QPixmap();
}

QString CIconViewer::text() const
{
    return m_d->text;
}

Qt::AspectRatioMode CIconViewer::aspectRatio() const
{
    return m_d->aspectRatio;
}

bool CIconViewer::contentIsExpanded() const
{
    return m_d->expandContent;
}

QSize CIconViewer::mandatoryImageSize() const
{
    return m_d->mandatoryImageSize;
}

bool CIconViewer::showDisableState() const
{
    return m_d->showDisableState;
}

bool CIconViewer::showShadow() const
{
    return m_d->showShadow;
}

// Centres the picture in the viewport; the mandatory size goes before the content's own. The
// picture is scaled when it is too large or expanding is on, otherwise it keeps its size. In a 200
// x 100 viewport with KeepAspectRatio, a 400 x 100 picture becomes 200 x 50 at (0, 25); a 50 x 50
// one stays at (75, 25), or becomes 100 x 100 at (50, 0) when expanded. A null rectangle means
// there is nothing to place.
QRectF CIconViewer::outputRectF(const QRectF& viewport) const
{
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return QRectF();
    // With the ratio ignored the picture fills the viewport, and neither the mandatory size nor
    // the content's size is looked at.
    if (m_d->aspectRatio == Qt::IgnoreAspectRatio)
        return viewport;
    QSizeF size;
    if (hasUsableSize(m_d->mandatoryImageSize))
        size = m_d->mandatoryImageSize;
    else if (m_d->holder)
        size = m_d->holder->size();
    else
        size = QSizeF(-1, -1);
    if (size.width() < 0 || size.height() < 0)
        return QRectF();
    if (m_d->expandContent || size.height() > viewport.height() || size.width() > viewport.width())
        size.scale(viewport.size(), m_d->aspectRatio);
    return QRectF(viewport.left() + (viewport.width() - size.width()) * 0.5,
                  viewport.top() + (viewport.height() - size.height()) * 0.5, size.width(), size.height());
}

QRect CIconViewer::outputRect() const
{
    return outputRectF(QRectF(viewportRect())).toRect();
}

QSize CIconViewer::sizeHint() const
{
    QSize hint;
    if (hasUsableSize(m_d->mandatoryImageSize))
        hint = m_d->mandatoryImageSize;
    else if (m_d->holder)
        hint = m_d->holder->size();
    else
        hint = minimumSizeHint();
    // Content without a usable size, such as an icon that lists none, ends up with the minimum
    // hint too.
    return hasUsableSize(hint) ? hint : minimumSizeHint();
}

QSize CIconViewer::minimumSizeHint() const
{
    return kMinimumSizeHint;
}

void CIconViewer::clear()
{
    if (!m_d->holder)
        return;
    m_d->holder.reset();
    updateGeometry();
}

void CIconViewer::setShowDisableState(bool bSet)
{
    if (m_d->showDisableState == bSet)
        return;
    m_d->showDisableState = bSet;
    // The flag only affects how a disabled widget is drawn, so an enabled one needs no repaint.
    if (!isEnabled())
        update();
}

void CIconViewer::setShowShadow(bool bSet)
{
    if (m_d->showShadow == bSet)
        return;
    m_d->showShadow = bSet;
    // The shadow lies on the parent's surface, so it is the parent that must repaint to gain or
    // lose it.
    if (QWidget* parent = parentWidget()) {
        if (bSet)
            parent->installEventFilter(this);
        else
            parent->removeEventFilter(this);
        parent->update();
    }
}

void CIconViewer::setAspectRatio(Qt::AspectRatioMode mode)
{
    if (m_d->aspectRatio == mode)
        return;
    m_d->aspectRatio = mode;
    update();
}

void CIconViewer::setIcon(const QIcon& icon)
{
    if (icon.isNull())
        m_d->holder.reset();
    else
        m_d->holder = std::make_unique<CIconImageHolder>(icon);
    imageChanged();
}

void CIconViewer::setIcon(const QString& strFile)
{
    QIcon icon;
    // An .ico file can carry several sizes, which a single pixmap would lose. Other files go
    // through QPixmap first, so one that cannot be read yields a null icon and empties the viewer.
    if (strFile.endsWith(QLatin1String(".ico"))) {
        icon = QIcon(strFile);
    } else {
        const QPixmap pixmap(strFile);
        if (!pixmap.isNull())
            icon = QIcon(pixmap);
    }
    setIcon(icon);
}

void CIconViewer::setPixmap(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        m_d->holder.reset();
    else
        m_d->holder = std::make_unique<CPixmapImageHolder>(pixmap);
    imageChanged();
}

void CIconViewer::setPixmap(const QString& strFile)
{
    setPixmap(QPixmap(strFile));
}

void CIconViewer::setMandatoryImageSize(const QSize& size)
{
    if (m_d->mandatoryImageSize == size)
        return;
    m_d->mandatoryImageSize = size;
    // sizeHint() prefers this size, so the layout has to be told as well as the painting.
    updateGeometry();
    update();
}

void CIconViewer::setText(const QString& text)
{
    if (m_d->text == text)
        return;
    m_d->text = text;
    update();
}

void CIconViewer::setExpandContent(bool expand)
{
    if (m_d->expandContent == expand)
        return;
    m_d->expandContent = expand;
    update();
}

void CIconViewer::imageChanged()
{
    updateGeometry();
    update();
}

QRect CIconViewer::viewportRect() const
{
    return contentsRect();
}

// Moves the filter along when the widget changes parent. parentWidget() is still the old parent at
// ParentAboutToChange and already the new one at ParentChange, so the removal has to come before
// the base handler and the installation after it.
bool CIconViewer::event(QEvent* event)
{
    if (m_d->showShadow && event->type() == QEvent::ParentAboutToChange) {
        if (QWidget* parent = parentWidget())
            parent->removeEventFilter(this);
    }
    const bool result = QWidget::event(event);
    if (m_d->showShadow && event->type() == QEvent::ParentChange) {
        if (QWidget* parent = parentWidget())
            parent->installEventFilter(this);
    }
    return result;
}

// Takes over the parent's paint event while the shadow is on and the viewer is not hidden; other
// events pass through untouched.
bool CIconViewer::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* parent = parentWidget();
    if (!m_d->showShadow || watched != parent || event->type() != QEvent::Paint || isHidden())
        return QWidget::eventFilter(watched, event);
    const QRectF output = outputRectF(QRectF(viewportRect()));
    if (output.width() <= 0 || output.height() <= 0)
        return QWidget::eventFilter(watched, event);

    // Let the parent paint itself first, then lay the shadow over it.
    parent->removeEventFilter(this);
    // With the filter removed, the event goes on to the parent itself; left installed, it would
    // come straight back into this method without end.
    QCoreApplication::sendEvent(parent, event);
    parent->installEventFilter(this);
    QPainter painter(parent);
    // The picture's own pixels, so that the shadow starts right next to them.
    const QRect picture = output.toRect();
    // The rectangle is in this widget's coordinates and the painter in the parent's, hence the
    // mapping.
    drawShadowRect(&painter, QRect(mapTo(parent, picture.topLeft()), picture.size()));
    // The parent has painted already; painting it again would cover the shadow.
    return true;
}

void CIconViewer::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_d->holder)
        return;
    QPainter painter(this);
    const QRect viewport = viewportRect();
    // Filled before the size check, so the background shows around a small picture and also when
    // there is content but no room or size to paint it.
    painter.fillRect(viewport, kBackground);
    const QRectF output = outputRectF(QRectF(viewport));
    if (output.width() <= 0 || output.height() <= 0)
        return;
    // With showDisableState off, the picture is drawn in its normal look even while the widget is
    // disabled.
    m_d->holder->paint(&painter, output, m_d->showDisableState ? isEnabled() : true);
    // The text is centred on the picture's rectangle, not on the widget, and is drawn last so that
    // it stays on top; an empty viewer has returned before this and shows none.
    if (!m_d->text.isEmpty()) {
        const QPen kept = painter.pen();
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(output, Qt::AlignCenter, m_d->text);
        painter.setPen(kept);
    }
}
