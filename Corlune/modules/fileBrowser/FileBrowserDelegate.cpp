#include "FileBrowserDelegate.h"

#include "FileBrowserTypes.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>

using namespace FileBrowser;

FileBrowserDelegate::FileBrowserDelegate(QObject* parent)
    : CBaseTintoraDelegate(parent, kCellMargins, kTextHeight, kFrameWidth)
    , m_placeholder(QStringLiteral(":/icons/fileBrowser/thumbnail-failed.svg"))
    , m_framePen(QColor(kFrameColour))
{
}

const QPen& FileBrowserDelegate::borderPen() const
{
    return m_framePen;
}

FileBrowserDelegate::~FileBrowserDelegate() = default;

QSize FileBrowserDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_cellSize;
}

void FileBrowserDelegate::paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                                      const QRect&) const
{
    if (!painter || !index.isValid())
        return;
    if (index.data(ThumbnailStateRole).toInt() == Failed) {
        paintPlaceholder(painter, thumbnailRect, index.data(LoadErrorRole).toString());
        return;
    }
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (pixmap.isNull())
        return;
    // The model fitted the picture to the cell off the GUI thread: drawn as
    // it is. One fitted to a former size shows cropped to the box until its
    // new fit comes.
    QRect target(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
    target.moveCenter(thumbnailRect.center());
    const QRect shown = target.intersected(thumbnailRect);
    painter->drawPixmap(shown.topLeft(), pixmap,
                        QRectF(QPointF(shown.topLeft() - target.topLeft()) * pixmap.devicePixelRatio(),
                               QSizeF(shown.size()) * pixmap.devicePixelRatio()));
}

void FileBrowserDelegate::paintPlaceholder(QPainter* painter, const QRect& rect, const QString& errorText) const
{
    painter->save();
    const int side = std::min(rect.width(), rect.height()) / 2;
    QRect icon(0, 0, side, side);
    icon.moveCenter(QPoint(rect.center().x(), rect.top() + rect.height() * 2 / 5));
    // Rendered once per size, not for every paint.
    if (m_placeholderPicture.size() != icon.size()) {
        QImage picture(icon.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter iconPainter(&picture);
        m_placeholder.render(&iconPainter, QRectF(QPointF(0, 0), QSizeF(icon.size())));
        iconPainter.end();
        m_placeholderPicture = QPixmap::fromImage(std::move(picture));
    }
    painter->drawPixmap(icon.topLeft(), m_placeholderPicture);
    QFont font = painter->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    painter->setPen(QColor(0x90, 0x90, 0x90)); // readable on light and dark views
    const QRect textRect(rect.left() + 4, icon.bottom() + 4, rect.width() - 8, rect.bottom() - icon.bottom() - 4);
    const QString text = errorText.isEmpty() ? tr("This image cannot be shown") : errorText;
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width() * 2));
    painter->restore();
}

QString FileBrowserDelegate::elidedText(const QFont& font, const QModelIndex& index, int width) const
{
    const QFontMetrics metrics(font);
    const QString label = index.data(FormatLabelRole).toString();
    const int labelWidth = metrics.horizontalAdvance(label);
    return metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, width - labelWidth))
           + label;
}

const QStaticText& FileBrowserDelegate::shapedName(const QFont& font, const QModelIndex& index, int width) const
{
    if (font != m_namesFont) {
        m_names.clear();
        m_namesFont = font;
    }
    const QString key = index.data(Qt::DisplayRole).toString() + QLatin1Char('\n')
                        + index.data(FormatLabelRole).toString() + QLatin1Char('\n') + QString::number(width);
    if (const QStaticText* known = m_names.object(key))
        return *known;
    auto* text = new QStaticText(elidedText(font, index, width));
    text->setTextFormat(Qt::PlainText);
    text->prepare(QTransform(), font);
    m_names.insert(key, text);
    return *text;
}

void FileBrowserDelegate::paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index,
                                    const QStyle::State& state, const QWidget*) const
{
    if (!painter || (editingIndex().isValid() && index == QModelIndex(editingIndex())))
        return;
    const QStaticText& name = shapedName(painter->font(), index, textRect.width());
    const QSizeF size = name.size();
    const QPen pen = painter->pen();
    painter->setPen(textPen(state.testFlag(QStyle::State_Selected) || state.testFlag(QStyle::State_MouseOver)));
    // Centred as a single line of text in the rectangle.
    painter->drawStaticText(QPointF(textRect.left() + (textRect.width() - size.width()) / 2,
                                    textRect.top() + (textRect.height() - size.height()) / 2),
                            name);
    painter->setPen(pen);
}

QPointer<QValidator> FileBrowserDelegate::editorValidator(QObject* parent)
{
    if (!m_validator) {
        // A name that can be a file name: no \ / : * ? " < > | nor control
        // characters.
        static const QRegularExpression name(QStringLiteral("[^\\\\/:*?\"<>|\\x00-\\x1f]{0,%1}").arg(kMaxNameLength));
        m_validator = new QRegularExpressionValidator(name, parent);
        setValidator(m_validator);
    }
    return m_validator;
}
