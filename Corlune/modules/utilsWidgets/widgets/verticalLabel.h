#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QLabel>

// A label whose plain text reads upwards from the bottom edge, for narrow
// vertical captions. Frame, alignment, rich text and pixmaps are not drawn.
class UTILSWIDGETS_EXPORT CVerticalLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CVerticalLabel(QWidget* parent = nullptr);
    explicit CVerticalLabel(const QString& text, QWidget* parent = nullptr);
    ~CVerticalLabel() override;

    // Distance in pixels from the bottom edge to the start of the text; takes
    // effect at the next paint.
    void setLeftMargin(int margin);
    // Added to the font's pixel size to place the baseline away from the left
    // edge; takes effect at the next paint.
    void setTopMargin(int margin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_leftMargin = 0;
    int m_topMargin = 0;
};
