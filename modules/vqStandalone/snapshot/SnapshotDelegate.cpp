/*
 * Draws snapshot thumbnails turned to their orientation and guards the renaming of snapshots. For
 * painting, turnedPictureRect finds the size before the turn, the painter is moved and turned
 * about the thumbnail's centre, and scaledPicture supplies a copy of that size from a small cache.
 * For renaming, setEditorData fills the editor and setModelData either passes the name on or
 * leaves the model as it was.
 */
#include "SnapshotDelegate.h"

#include "SnapshotModel.h"

#include <keys/interfaceConstants.h>
#include <utilsDll/language/languageManager.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>

namespace {

// Japanese names need a taller strip.
int nameStripHeight()
{
    return Singleton<QOV_ztnv7::CLanguageManager>::instance().currentLanguageAbbrv() == QLatin1String("ja") ? 30 : 20;
}

// The search starts at the parent, so the widget itself does not count.
bool hasItemViewAncestor(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

} // namespace

// The strip height is determined once, at construction; a language chosen later does not change
// the value passed here.
SnapshotDelegate::SnapshotDelegate(QObject* parent)
    : CBaseTintoraDelegate(parent, QMargins(0, 0, 0, 0), nameStripHeight(), 1)
{
}

const QPen& SnapshotDelegate::outlinePen()
{
    static const QPen pen(QColor(QLatin1String(StyleConstants::kSnapshotListPen)), 1);
    return pen;
}

const QPen& SnapshotDelegate::borderPen() const
{
    return outlinePen();
}

// For a quarter turn the space is transposed before fitting. A 600 x 400 picture in a 120 x 90
// thumbnail is fitted into 90 x 120, giving 90 x 60 at (-45, -30), which covers 60 x 90 once
// turned. Fitted without the swap it would be 120 x 80 and stand 120 high in a space of 90.
QRectF SnapshotDelegate::turnedPictureRect(const QSize& picture, const QSize& thumbnail, int orientation)
{
    QSizeF space(thumbnail);
    if (ImageOrientation(orientation).swapsWidthAndHeight())
        space.transpose();
    const QSizeF drawn = QSizeF(picture).scaled(space, Qt::KeepAspectRatio);
    return QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height());
}

void SnapshotDelegate::paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                                   const QRect& /*optionRect*/) const
{
    if (!painter || !index.isValid() || !index.model())
        return;
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull())
        return;
    const ImageOrientation orientation(index.data(SnapshotModel::OrientationRole).toInt());
    const QRectF target = turnedPictureRect(picture.size(), thumbnailRect.size(), orientation.value());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The orientation is combined so that it applies before this shift. The picture therefore
    // turns about the origin, where its rectangle is centred, and then lands in the middle of the
    // thumbnail.
    painter->translate(QRectF(thumbnailRect).center());
    // The thumbnail is kept as the file stores the picture: turned (and
    // mirrored) here as the views show it.
    painter->setTransform(orientation.toTransform(), true);
    const QPixmap scaled = scaledPicture(picture, target.size().toSize());
    painter->drawPixmap(target, scaled, QRectF(scaled.rect()));
    painter->restore();
}

QPixmap SnapshotDelegate::scaledPicture(const QPixmap& picture, const QSize& size) const
{
    // The cache key changes with the pixmap's content, so a new thumbnail never gets an old copy.
    // One size is kept per picture; another size replaces it.
    const auto kept = m_scaled.constFind(picture.cacheKey());
    if (kept != m_scaled.cend() && kept->size() == size)
        return *kept;
    // Replaced thumbnails leave their copies behind; a strip holds a handful.
    constexpr int kMostKept = 64;
    // The whole cache is dropped at 64 entries, and the next paints scale again what they need.
    if (m_scaled.size() >= kMostKept)
        m_scaled.clear();
    // The aspect ratio was settled by the caller. Ignoring it here gives exactly the requested
    // size, without which the size test above could fail on every paint.
    const QPixmap scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaled.insert(picture.cacheKey(), scaled);
    return scaled;
}

// A view may call this again while the editor is open, so the name is filled in only when the
// field is empty and typed text survives.
void SnapshotDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit)
        return;
    lineEdit->setAlignment(Qt::AlignCenter);
    // The model answers no edit role, so the current name comes from here.
    if (!lineEdit->hasSelectedText() && lineEdit->text().isEmpty())
        lineEdit->setText(index.data(Qt::DisplayRole).toString());
}

void SnapshotDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    auto* snapshots = qobject_cast<SnapshotModel*>(model);
    if (!lineEdit || !snapshots || !hasItemViewAncestor(lineEdit))
        return;
    const QString text = lineEdit->text();
    if (text.isEmpty())
        return;
    // The edited index goes along because only another snapshot's name is a conflict. On a
    // conflict nothing is written and the old name stays.
    if (snapshots->indexByName(text, &index).isValid())
        return;
    // Writes the line edit's text to the model under the edit role.
    QStyledItemDelegate::setModelData(editor, model, index);
}
