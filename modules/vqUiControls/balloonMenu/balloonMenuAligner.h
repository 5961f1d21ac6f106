#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <optional>

class CBalloonMenu;

// Places a balloon menu beside a corner rectangle (the global rectangle of
// the widget that opened it) inside the screens: it tries the menu's arrow
// side, then the opposite side, then the other alignments, and at last the
// corner clipped to the screens, and points the arrow at the corner.
// Alignment: 0 leading edges, 1 centred, 2 trailing edges.
class CBalloonMenuAligner
{
public:
    // The union of the available geometries of all screens.
    CBalloonMenuAligner();
    // A given screen area (tests, or a caller that knows better).
    explicit CBalloonMenuAligner(const QRect& screens);

    struct SPlacement
    {
        Qt::ArrowType arrowType = Qt::NoArrow;
        int alignment = 1;
        QRect geometry;
    };

    const QRect& screenRect() const { return m_screens; }

    // Moves the menu and sets its arrow; false (with a warning) when it could not.
    bool align(const QRect& corner, int alignment, CBalloonMenu* menu) const;
    // The first candidate that fits for a menu of `menuGeometry`, trying
    // (type, a), (opposite, a), (type, other alignments), (opposite, other alignments).
    std::optional<SPlacement> findPlacement(const QRect& menuGeometry, Qt::ArrowType type, const QRect& corner,
                                            int alignment) const;
    // The space a menu with arrow `type` may take beside `corner`, its edge row or column included.
    QRect prefferedArea(Qt::ArrowType type, const QRect& corner) const;

    static QRect calculateGeometry(const QRect& menuGeometry, Qt::ArrowType type, const QRect& corner, int alignment);
    // Points the arrow at the corner's centre; false when it would reach into the rounded corners.
    static bool reAlignArrowPos(const QRect& corner, int alignment, CBalloonMenu* menu);
    static Qt::ArrowType oppositeArrow(Qt::ArrowType type);
    static QList<int> oppositeAligment(int alignment);

private:
    QRect m_screens;
};

// Runs the aligner on the menu it watches when that menu shows.
class CBalloonMenuAlignFilter : public QObject
{
public:
    CBalloonMenuAlignFilter(const QRect& corner, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect m_corner;
    int m_alignment = 1;
};
