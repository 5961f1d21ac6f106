#pragma once

#include <previewViews/BaseTintoraDelegate.h>

#include <QHash>
#include <QPixmap>

// Paints a snapshot: the thumbnail, kept unrotated by the model, turned by
// the image's orientation (the mirror is not drawn), on the shared item look.
// Its rename editor starts with the current name and drops a name that is
// empty or that another snapshot already has, ignoring case.
class SnapshotDelegate : public CBaseTintoraDelegate
{
    Q_OBJECT
public:
    explicit SnapshotDelegate(QObject* parent);

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Where the picture of size `picture` lands when painted into a thumbnail
    // rectangle of size `thumbnail` in orientation `orientation`, before the
    // turn: centred on the origin.
    // The dark pen of item outlines and of the list's outline.
    static const QPen& outlinePen();

    static QRectF turnedPictureRect(const QSize& picture, const QSize& thumbnail, int orientation);

protected:
    const QPen& borderPen() const override;
    void paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                     const QRect& optionRect) const override;

private:
    // The picture scaled to `size`, kept between paints: the engine delivers
    // thumbnails several times larger than an item.
    QPixmap scaledPicture(const QPixmap& picture, const QSize& size) const;

    mutable QHash<qint64, QPixmap> m_scaled;
};
