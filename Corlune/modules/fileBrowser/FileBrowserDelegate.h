#pragma once

// Paints one file of the browser: its thumbnail, fitted to the cell by the
// model before (painting never scales nor decodes), the
// placeholder with the load error for a file that cannot be shown, and the
// name, elided before the format label so the label always shows. Renaming
// takes a name of at most 200 characters that can be a file name. Names are
// shaped once per name, label and width, not at every paint: a scroll paints
// a strip of new cells at every step.

#include <previewViews/BaseTintoraDelegate.h>

#include <QCache>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QRect>
#include <QStaticText>
#include <QStringList>
#include <QSvgRenderer>

class FileBrowserDelegate : public CBaseTintoraDelegate
{
    Q_OBJECT
public:
    static constexpr int kTextHeight = 20;
    // A cell: the picture inset by these margins, a thin outline a shade
    // lighter than the grid's background.
    static constexpr QMargins kCellMargins{17, 17, 17, 1};
    static constexpr int kFrameWidth = 1;
    static constexpr const char* kFrameColour = "#3b3b3b";
    static constexpr int kMaxNameLength = 200;

    explicit FileBrowserDelegate(QObject* parent = nullptr);
    ~FileBrowserDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the placeholder of a file that cannot be shown draws its picture
    // and its error text in a thumbnail box: the text wrapped into the lines
    // that fit (the last elided only when even a smaller picture leaves too
    // little room), the picture above it, made smaller for a long text.
    struct CPlaceholderLayout
    {
        QRect picture;
        QRect text;
        QStringList lines;
        int lineSpacing = 0;
    };
    static CPlaceholderLayout placeholderLayout(const QFont& font, const QRect& box, const QString& errorText);
    static QFont placeholderFont(const QFont& base);
    void setCellSize(const QSize& size) { m_cellSize = size; }

protected:
    const QPen& borderPen() const override;
    void paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                     const QRect& optionRect) const override;
    QString elidedText(const QFont& font, const QModelIndex& index, int width) const override;
    void paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index, const QStyle::State& state,
                   const QWidget* widget) const override;
    QPointer<QValidator> editorValidator(QObject* parent) override;

private:
    void paintPlaceholder(QPainter* painter, const QRect& rect, const QString& errorText) const;
    // The row's name as drawn in that width and font, laid out once.
    const QStaticText& shapedName(const QFont& font, const QModelIndex& index, int width) const;

    QSize m_cellSize = QSize(180, 160);
    mutable QSvgRenderer m_placeholder;
    mutable QPixmap m_placeholderPicture;
    QPointer<QValidator> m_validator;
    QPen m_framePen;
    // By name, label and width, in m_namesFont; a few screens of cells.
    mutable QCache<QString, QStaticText> m_names{2000};
    mutable QFont m_namesFont;
};
