/*
 * Draws a cell of the file grid from what the model's roles say. A thumbnail is drawn as
 * delivered, while a row in the Failed state gets a placeholder whose geometry comes from a static
 * function that needs no painter. The const paint methods fill two mutable caches, the rendered
 * placeholder picture and the shaped names, so painting belongs to the GUI thread alone. A change
 * of font empties the names, and a change of picture size renders the placeholder anew.
 */
#include "FileBrowserDelegate.h"

#include "FileBrowserTypes.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QTextLayout>

#include <algorithm>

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
    // Tested before the pixmap is asked for, so a failed row neither queries the decoration nor
    // shows a picture.
    if (index.data(ThumbnailStateRole).toInt() == Failed) {
        paintPlaceholder(painter, thumbnailRect, index.data(LoadErrorRole).toString());
        return;
    }
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    // No picture yet: the box stays empty until the model announces one.
    if (pixmap.isNull())
        return;
    // The model fitted the picture to the cell off the GUI thread: drawn as
    // it is. One fitted to a former size shows cropped to the box until its
    // new fit comes.
    QRect target(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
    // Box and picture share a centre, so what overhangs is cut evenly on both sides. A 140x80
    // picture in a 100x100 box at (0,0) gets the target (-20,10), and the part shown is 100x80
    // from (0,10). The source is counted in device pixels: at ratio 2 it starts at (40,0) and
    // measures 200x160.
    target.moveCenter(thumbnailRect.center());
    const QRect shown = target.intersected(thumbnailRect);
    painter->drawPixmap(shown.topLeft(), pixmap,
                        QRectF(QPointF(shown.topLeft() - target.topLeft()) * pixmap.devicePixelRatio(),
                               QSizeF(shown.size()) * pixmap.devicePixelRatio()));
}

// The font to hand to placeholderLayout too: lines measured in another font would not fit where
// they are drawn.
QFont FileBrowserDelegate::placeholderFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

namespace {

// The text broken into lines of at most `width`, at word boundaries where it can.
QStringList wrappedLines(const QFont& font, const QString& text, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the next
        // createLine, which goes on from there.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Trimming can leave a line of blanks empty; it would take up height for nothing.
    lines.removeAll(QString());
    return lines;
}

} // namespace

// The text is wrapped first, since its line count decides the picture's side, which in turn
// decides how many lines fit. In a 120x120 box with a line spacing of 15, two lines leave the
// picture its full 60. Six lines want 90 of the 108 free pixels, so the picture shrinks to its
// least side, 30, and five lines fit, the fifth eliding the fifth and sixth joined.
FileBrowserDelegate::CPlaceholderLayout FileBrowserDelegate::placeholderLayout(const QFont& font, const QRect& box,
                                                                               const QString& errorText)
{
    constexpr int kGap = 4;
    CPlaceholderLayout layout;
    const QFontMetrics metrics(font);
    layout.lineSpacing = metrics.lineSpacing();
    const int width = std::max(1, box.width() - 2 * kGap);
    // simplified() turns line breaks and runs of blanks in the message into single spaces, so that
    // only the width breaks lines.
    const QString text = errorText.isEmpty() ? tr("This image cannot be shown") : errorText.simplified();
    QStringList lines = wrappedLines(font, text, width);

    // The picture gives up to half its side to the text.
    const int fullSide = std::min(box.width(), box.height()) / 2;
    const int room = box.height() - 3 * kGap;
    const int side = std::clamp(room - int(lines.size()) * layout.lineSpacing, fullSide / 2, fullSide);
    // A message of nothing but blanks gives no lines; the upper bound of the clamp below must
    // still not fall under its lower bound, 1.
    const int wanted = std::max(1, int(lines.size()));
    const int shownLines = std::clamp((room - side) / std::max(1, layout.lineSpacing), 1, wanted);
    if (lines.size() > shownLines) {
        const QString rest = lines.mid(shownLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, shownLines - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    const int textHeight = int(lines.size()) * layout.lineSpacing;
    // Picture and text together, a little above the middle as the picture alone was.
    const int top = box.top() + std::max(kGap, (box.height() - side - kGap - textHeight) * 2 / 5);
    layout.picture = QRect(box.center().x() - side / 2, top, side, side);
    // QRect::bottom() is the last row inside the picture, hence the 1 before the gap.
    layout.text = QRect(box.left() + kGap, layout.picture.bottom() + 1 + kGap, width, textHeight);
    layout.lines = lines;
    return layout;
}

void FileBrowserDelegate::paintPlaceholder(QPainter* painter, const QRect& rect, const QString& errorText) const
{
    // Font and pen change below, and paintText shapes the name in whatever font the painter holds.
    painter->save();
    const QFont font = placeholderFont(painter->font());
    const CPlaceholderLayout layout = placeholderLayout(font, rect, errorText);
    // Rendered once per size, not for every paint.
    if (m_placeholderPicture.size() != layout.picture.size()) {
        // A tiny box can give a side of 0, and a painter cannot open on an empty image: at least
        // one pixel is kept.
        QImage picture(layout.picture.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter iconPainter(&picture);
        m_placeholder.render(&iconPainter, QRectF(QPointF(0, 0), QSizeF(layout.picture.size())));
        // The painter must let go of the image before it is moved into the pixmap.
        iconPainter.end();
        m_placeholderPicture = QPixmap::fromImage(std::move(picture));
    }
    painter->drawPixmap(layout.picture.topLeft(), m_placeholderPicture);
    painter->setFont(font);
    painter->setPen(QColor(0x90, 0x90, 0x90)); // readable on light and dark views
    QRect line(layout.text.left(), layout.text.top(), layout.text.width(), layout.lineSpacing);
    for (const QString& text : layout.lines) {
        painter->drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
        line.translate(0, layout.lineSpacing);
    }
    painter->restore();
}

// The label's width is taken off first: with 100 pixels and a label of 38, the name is elided to
// 62. A label wider than the cell leaves the name 0, not a negative width.
QString FileBrowserDelegate::elidedText(const QFont& font, const QModelIndex& index, int width) const
{
    const QFontMetrics metrics(font);
    const QString label = index.data(FormatLabelRole).toString();
    const int labelWidth = metrics.horizontalAdvance(label);
    return metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, width - labelWidth))
           + label;
}

// Returns a reference into the cache, good only until the next call, which may evict or clear the
// entry: use it at once and do not keep it.
const QStaticText& FileBrowserDelegate::shapedName(const QFont& font, const QModelIndex& index, int width) const
{
    // The font is not part of the key, so texts shaped in another font must go before any lookup.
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
    // The cache owns the text from here on. At the default cost of 1 against a limit of 2000 the
    // insert cannot be refused, which would delete the text returned below.
    m_names.insert(key, text);
    return *text;
}

void FileBrowserDelegate::paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index,
                                    const QStyle::State& state, const QWidget*) const
{
    // The row being renamed shows its name in the editor, so it is not painted underneath.
    if (!painter || (editingIndex().isValid() && index == QModelIndex(editingIndex())))
        return;
    const QStaticText& name = shapedName(painter->font(), index, textRect.width());
    const QSizeF size = name.size();
    // A copy, as setPen replaces the pen that pen() refers to.
    const QPen pen = painter->pen();
    painter->setPen(textPen(state.testFlag(QStyle::State_Selected) || state.testFlag(QStyle::State_MouseOver)));
    // Centred as a single line of text in the rectangle.
    painter->drawStaticText(QPointF(textRect.left() + (textRect.width() - size.width()) / 2,
                                    textRect.top() + (textRect.height() - size.height()) / 2),
                            name);
    painter->setPen(pen);
}

// Made once, with the parent of the first call. When that parent deletes it, the QPointer turns
// null and the next call makes another. The pattern lets an empty text through; the model's rename
// refuses that.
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
