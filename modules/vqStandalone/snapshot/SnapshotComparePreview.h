#pragma once

#include <QPixmap>
#include <QWidget>

class CProcessEngine;

// A plain preview of the picture: the engine's latest after rendering, and
// while a compare is held its latest before rendering, which is the snapshot
// selected to compare with. Stands in for the image views until the main
// window places them. GUI thread only.
class SnapshotComparePreview : public QWidget
{
    Q_OBJECT
public:
    explicit SnapshotComparePreview(CProcessEngine* engine, QWidget* parent = nullptr);

    bool isComparing() const { return m_comparing; }
    // The picture painted now.
    QPixmap shownPicture() const;
    QPixmap beforePicture() const { return m_before; }
    QPixmap afterPicture() const { return m_after; }

    QSize sizeHint() const override;

public slots:
    void startCompare();
    void stopCompare();
    void onImagesRendered(const QPixmap& beforeImage, const QSize& originalBeforeImageSize, const QPixmap& afterImage,
                          const QSize& originalAfterImageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_before;
    QPixmap m_after;
    bool m_comparing = false;
};
