/*
 * Paints list items and runs their rename editor. For painting, itemRect gives the item's
 * rectangle, the geometry methods cut the picture, frame and name areas out of it, and paint fills
 * them in a fixed order. For renaming, createEditor reuses one line edit and m_editingIndex marks
 * the item it belongs to. While that index is valid, paintText skips the item's name and
 * onTextChanged reports typing. destroyEditor only hides and detaches the line edit, so the next
 * rename can take it again.
 */
#include "BaseTintoraDelegate.h"

#include "painterPenBrushGuard.h"

#include <loggerSupport/qovLog.h>

#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

namespace {
const char* const kEditorStyle =
    "QLineEdit{border-image: none;border: none;color: #FFFFFF;background-color: transparent;"
    "font-family: RobotoRegular;selection-background-color: #aaaaaa;selection-color: #030303;}";
constexpr int kFrameGap = 3;
constexpr double kCheckMarkShare = 0.22;
constexpr int kEditorMaxLength = 200;

bool isUsable(const QModelIndex& index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model() != nullptr;
}
} // namespace

struct CBaseTintoraDelegate::pimpl
{
    pimpl(const QMargins& thumbnailMargins, int textHeight, int frameWidth)
        : m_checkedIcon(QStringLiteral(":/icons/checked-selected.svg"))
        , m_highlightBrush(QColor("#a33f12"))
        , m_highlightedTextPen(QColor("#FFFFFF"))
        , m_textPen(QColor("#999999"))
        , m_borderPen(QColor("#B3B3B3"))
        , m_thumbnailMargins(thumbnailMargins)
        , m_textHeight(textHeight)
        , m_frameWidth(frameWidth)
    {
        // An SVG icon that cannot be read still gives a non-null QIcon; ask
        // it for a picture to know.
        if (m_checkedIcon.pixmap(16, 16).isNull()) {
            ASSERT_X(false, "cannot load the check mark icon :/icons/checked-selected.svg");
            // An empty icon makes isNull() true, which paint tests before it draws the mark.
            m_checkedIcon = QIcon();
        }
    }

    QIcon m_checkedIcon;
    QBrush m_highlightBrush;
    QPen m_highlightedTextPen;
    QPen m_textPen;
    QPen m_borderPen;
    QMargins m_thumbnailMargins;
    int m_textHeight;
    int m_frameWidth;
    // Clears itself when a parent widget deletes the editor along with its other children;
    // createEditor then makes a new one.
    QPointer<QLineEdit> m_editor;
    // Persistent, so it follows the item when rows move and turns invalid when the item is
    // removed.
    QPersistentModelIndex m_editingIndex;
    // Not owned here; reads as null once its owner has deleted it.
    QPointer<QValidator> m_validator;
};

CBaseTintoraDelegate::CBaseTintoraDelegate(QObject* parent, const QMargins& thumbnailMargins, int textHeight,
                                           int frameWidth)
    : QStyledItemDelegate(parent)
    , m_pimpl(std::make_unique<pimpl>(thumbnailMargins, textHeight, frameWidth))
{
}

CBaseTintoraDelegate::~CBaseTintoraDelegate()
{
    // An idle editor has no parent, so nothing else deletes it.
    if (m_pimpl->m_editor && !m_pimpl->m_editor->parent())
        delete m_pimpl->m_editor.data();
}

// The frame width counts only at the left and top, and the bottom gives way to the name strip.
// With a frame of 2 and a text height of 20, a 100 by 120 item at the origin gives an inner
// rectangle at (5, 5), 92 wide and 95 high.
QRect CBaseTintoraDelegate::frameInnerRect(const QRect& itemRect) const
{
    const int b = m_pimpl->m_frameWidth;
    return itemRect.adjusted(b + kFrameGap, b + kFrameGap, -kFrameGap, -m_pimpl->m_textHeight);
}

// The frame's inner rectangle, inset further by the thumbnail margins; with zero margins the two
// are equal.
QRect CBaseTintoraDelegate::thumbnailRect(const QRect& itemRect) const
{
    const QMargins& m = m_pimpl->m_thumbnailMargins;
    const int b = m_pimpl->m_frameWidth;
    return itemRect.adjusted(m.left() + b + kFrameGap, m.top() + b + kFrameGap, -m.right() - kFrameGap,
                             -(m.bottom() + m_pimpl->m_textHeight));
}

QRect CBaseTintoraDelegate::textRect(const QRect& itemRect) const
{
    const QRect inner = frameInnerRect(itemRect);
    // QRect::bottom() is the last row inside the rectangle, so the strip starts on that row. In
    // the example of frameInnerRect it covers rows 99 to 118 of an item whose last row is 119.
    QRect text(QPoint(inner.left(), inner.bottom()), QSize(inner.width(), m_pimpl->m_textHeight));
    int left = 0;
    int right = 0;
    textMargins(left, right);
    // Negative insets from an override count as zero, so the strip can only get narrower.
    text.setLeft(text.left() + std::max(left, 0));
    text.setRight(text.right() - std::max(right, 0));
    return text;
}

// Worked out from the shorter side, so the mark stays square on oblong items. A 200 by 100 item at
// the origin gives a square of 100 at (50, 0), and from it a 22 by 22 mark at (89, 39).
QRect CBaseTintoraDelegate::checkMarkRect(const QRect& itemRect)
{
    QRect square = itemRect;
    if (!itemRect.isEmpty() && itemRect.width() != itemRect.height()) {
        const int side = std::min(itemRect.width(), itemRect.height());
        square = QRect(0, 0, side, side);
        square.moveCenter(itemRect.center());
    }
    const double w = square.width() * kCheckMarkShare;
    const double h = square.height() * kCheckMarkShare;
    const double x = square.left() + (square.width() - w) * 0.5;
    const double y = square.top() + (square.height() - h) * 0.5;
    return QRectF(x, y, w, h).toRect();
}

QPointer<QLineEdit> CBaseTintoraDelegate::editor() const
{
    return m_pimpl->m_editor;
}

const QPersistentModelIndex& CBaseTintoraDelegate::editingIndex() const
{
    return m_pimpl->m_editingIndex;
}

void CBaseTintoraDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!painter || !isUsable(index))
        return;
    // An override of itemRect moves everything drawn below, while paintPixmap also receives the
    // view's own rectangle.
    const QRect item = itemRect(index, option.rect);
    paintPixmap(painter, thumbnailRect(item), index, option.rect);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool highlighted = selected || option.state.testFlag(QStyle::State_MouseOver);
    if (selected && !m_pimpl->m_checkedIcon.isNull())
        m_pimpl->m_checkedIcon.paint(painter, checkMarkRect(item), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    if (highlighted) {
        CPainterPenBrushGuard guard(painter);
        QPainterPath band;
        // With the odd-even rule the area covered by both rectangles stays unfilled, so only the
        // ring between them is coloured and the picture remains visible.
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(frameInnerRect(item));
        band.addRect(item);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_pimpl->m_highlightBrush);
        painter->drawPath(band);
    }
    // The band also fills the name strip, which lies below the inner rectangle, so the name has to
    // be drawn after it.
    paintText(painter, textRect(item), index, option.state, option.widget);
    {
        CPainterPenBrushGuard guard(painter);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(borderPen());
        painter->drawRect(item);
    }
}

const QPen& CBaseTintoraDelegate::borderPen() const
{
    return m_pimpl->m_borderPen;
}

const QPen& CBaseTintoraDelegate::textPen(bool highlighted) const
{
    return highlighted ? m_pimpl->m_highlightedTextPen : m_pimpl->m_textPen;
}

// Runs when a line edit is created, not at each rename; what depends on the item is set in
// createEditor.
void CBaseTintoraDelegate::setupEditor(QLineEdit* editor)
{
    if (!editor)
        return;
    editor->setAlignment(Qt::AlignCenter);
    editor->setMaxLength(kEditorMaxLength);
    editor->setTextMargins(0, 2 * m_pimpl->m_borderPen.width(), 0, 0);
}

// Asked at every createEditor call, so an override can answer differently from one rename to the
// next.
QPointer<QValidator> CBaseTintoraDelegate::editorValidator(QObject* /*parent*/)
{
    return m_pimpl->m_validator;
}

// Takes effect at the next createEditor; an editor already open keeps the validator it has.
void CBaseTintoraDelegate::setValidator(QValidator* validator)
{
    m_pimpl->m_validator = validator;
}

void CBaseTintoraDelegate::textMargins(int& left, int& right) const
{
    left = 0;
    right = 0;
}

QRect CBaseTintoraDelegate::itemRect(const QModelIndex& /*index*/, const QRect& optionRect) const
{
    return optionRect;
}

void CBaseTintoraDelegate::paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index,
                                     const QStyle::State& state, const QWidget* /*widget*/) const
{
    // The editor's background is transparent, so the name of the item being edited would show
    // through behind the typed text.
    if (!painter || (m_pimpl->m_editingIndex.isValid() && index == QModelIndex(m_pimpl->m_editingIndex)))
        return;
    CPainterPenBrushGuard guard(painter);
    const bool highlighted = state.testFlag(QStyle::State_Selected) || state.testFlag(QStyle::State_MouseOver);
    painter->setPen(textPen(highlighted));
    painter->drawText(textRect, Qt::AlignCenter, elidedText(painter->font(), index, textRect.width()));
}

QString CBaseTintoraDelegate::elidedText(const QFont& font, const QModelIndex& index, int width) const
{
    const QFontMetrics metrics(font);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Looks for the last opening bracket, so earlier brackets belong to the name. The note keeps
    // its leading space, and a text that is nothing but a note does not count because open must be
    // above 0.
    const qsizetype open = text.lastIndexOf(QLatin1String(" ("));
    if (open > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString note = text.mid(open);
        // If the width is 200 and the note measures 120, the name is shortened to 80. When too
        // little is left for the name, the whole text is shortened instead, note included.
        const int room = width - metrics.horizontalAdvance(note);
        // Room for a letter and the ellipsis at least.
        if (room > metrics.horizontalAdvance(QStringLiteral("M\u2026")))
            return metrics.elidedText(text.left(open), Qt::ElideRight, room) + note;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Measured from the view's rectangle, without asking itemRect.
QRect CBaseTintoraDelegate::editorRect(QWidget* /*editor*/, const QStyleOptionViewItem& option,
                                       const QModelIndex& /*index*/) const
{
    return textRect(option.rect);
}

QWidget* CBaseTintoraDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                            const QModelIndex& index) const
{
    // The editor is part of the delegate's state although Qt declares this const.
    auto* self = const_cast<CBaseTintoraDelegate*>(this);
    // Null at the first rename and again after a parent widget has deleted the editor.
    if (!m_pimpl->m_editor) {
        m_pimpl->m_editor = new QLineEdit();
        self->setupEditor(m_pimpl->m_editor);
        connect(m_pimpl->m_editor, &QLineEdit::textChanged, self, &CBaseTintoraDelegate::onTextChanged);
    }
    QLineEdit* editor = m_pimpl->m_editor;
    // Not yet the item being edited, so typing signals stay quiet while the
    // text is loaded.
    m_pimpl->m_editingIndex = QPersistentModelIndex();
    editor->setParent(parent);
    editor->setStyleSheet(QString::fromLatin1(kEditorStyle));
    editor->setText(index.data(Qt::EditRole).toString());
    if (parent)
        editor->setFont(parent->font());
    editor->setFocus();
    if (QPointer<QValidator> validator = self->editorValidator(editor))
        editor->setValidator(validator);
    // From here on typing is reported and paintText leaves the name to the editor, so this comes
    // after the text is loaded.
    m_pimpl->m_editingIndex = index;
    return editor;
}

void CBaseTintoraDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Leaves the text alone for an editor not made here and for an item other than the one being
    // renamed.
    if (!editor || editor != m_pimpl->m_editor.data() || index != QModelIndex(m_pimpl->m_editingIndex))
        return;
    // Only a model value that differs replaces the text, so the cursor and the
    // selection of an editor already showing it stay.
    if (m_pimpl->m_editor->text() != index.data(Qt::EditRole).toString())
        QStyledItemDelegate::setEditorData(editor, index);
}

void CBaseTintoraDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    if (editor)
        editor->setGeometry(editorRect(editor, option, index));
}

void CBaseTintoraDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // An editor that is not the shared one gets Qt's usual treatment.
    if (!editor || editor != m_pimpl->m_editor.data()) {
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    m_pimpl->m_editor->hide();
    // Without a parent the editor outlives the view's widgets and can be reused; the destructor
    // deletes it in that state.
    m_pimpl->m_editor->setParent(nullptr);
    // Cleared only when it still names this item, so the mark of another item being edited
    // survives.
    if (index == QModelIndex(m_pimpl->m_editingIndex))
        m_pimpl->m_editingIndex = QPersistentModelIndex();
    // The name comes from the model, not from the editor, so an abandoned rename reports the name
    // the model holds. An item that no longer exists has no name or identifier to report, and no
    // signal is sent.
    if (isUsable(index)) {
        emit const_cast<CBaseTintoraDelegate*>(this)->textChanged(index.data(Qt::DisplayRole).toString(),
                                                                  index.data(kIdRole).toString(), true);
    }
}

void CBaseTintoraDelegate::onTextChanged(const QString& txt)
{
    // Invalid while createEditor loads the text and after the editor is dismissed, so only changes
    // during a rename get through.
    if (!m_pimpl->m_editingIndex.isValid())
        return;
    emit textChanged(txt, m_pimpl->m_editingIndex.data(kIdRole).toString(), false);
}
