/*
 * Shows history events as a list whose rows hold a picture button, a title, a shortened
 * description and one button per matching film. setEvents() rebuilds the list from the model's
 * first column, one HistoryEventWidgetItem per row, and each constructor lays out its parts before
 * fillContent() fills them. A click is emitted by the row widget and passed on by the list's own
 * signals. Rows keep a plain QModelIndex, so the list must be set again when the model changes its
 * rows or goes away.
 */
#include "historyEventWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kTextWidth = 238;
constexpr int kDescriptionLines = 4;

// The description cut to about four lines of the label's width.
QString shortened(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal width = 0;
    for (int line = 0; line < kDescriptionLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        // Setting the width breaks the line, so it comes before the measuring and before the next
        // createLine(), which continues where this line ends.
        textLine.setLineWidth(kTextWidth);
        // Adds the width the text really takes up, since word wrap leaves line ends unused; a flat
        // 4 * 238 = 952 pixels would let through too much text.
        width += textLine.naturalTextWidth();
    }
    layout.endLayout();
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, int(width));
}

QLabel* textLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("TextLabel"), parent);
    label->setObjectName(name);
    label->setMaximumWidth(kTextWidth);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    return label;
}

} // namespace

// The widget pointers own nothing: Qt's parent-child ownership deletes the parts with the row.
struct HistoryEventWidgetItem::SData
{
    QModelIndex index;
    QCursor pointer;
    QPushButton* image = nullptr;
    QLabel* title = nullptr;
    QLabel* description = nullptr;
    QWidget* matchingRenderings = nullptr;
    QWidget* separatorWidget = nullptr;
};

HistoryEventWidgetItem::HistoryEventWidgetItem(const QModelIndex& index, const FilmNameFunction& filmName, bool isLast,
                                               QWidget* parent)
    : QWidget(parent)
    , m_data(std::make_unique<SData>())
{
    const QPixmap cursor(QStringLiteral(":/icons/backgroungs/cursor-pointer.png"));
    m_data->index = index;
    // Without the cursor picture the system's pointing hand serves. The hot spot lies a quarter in
    // from the top left corner, at (8, 8) for a 32 by 32 picture.
    m_data->pointer = cursor.isNull() ? QCursor(Qt::PointingHandCursor)
                                      : QCursor(cursor, cursor.width() / 4, cursor.height() / 4);

    setObjectName(QStringLiteral("HistoryEventWidgetItem"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // 262 is the picture's 242 plus the left and right margins of 10 each.
    resize(262, 241);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(10, 0, 10, 10);

    m_data->image = new QPushButton(this);
    m_data->image->setObjectName(QStringLiteral("image"));
    m_data->image->setFlat(true);
    m_data->image->setFixedSize(242, 144);
    m_data->image->setIconSize(QSize(242, 144));
    layout->addWidget(m_data->image);
    layout->addSpacing(10);
    m_data->title = textLabel(QStringLiteral("title"), this);
    layout->addWidget(m_data->title);
    m_data->description = textLabel(QStringLiteral("description"), this);
    layout->addWidget(m_data->description);
    m_data->matchingRenderings = new QWidget(this);
    m_data->matchingRenderings->setObjectName(QStringLiteral("matchingRenderings"));
    m_data->matchingRenderings->setFixedWidth(kTextWidth);
    layout->addWidget(m_data->matchingRenderings);

    m_data->separatorWidget = new QWidget(this);
    m_data->separatorWidget->setObjectName(QStringLiteral("separatorWidget"));
    auto* separatorLayout = new QHBoxLayout(m_data->separatorWidget);
    separatorLayout->setSpacing(0);
    separatorLayout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(m_data->separatorWidget);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(40, 1);
    line->setStyleSheet(QStringLiteral("color:#999999;"));
    separatorLayout->addWidget(line);
    separatorLayout->addStretch();
    layout->addWidget(m_data->separatorWidget);

    // Comes after the layout work because it needs the description label's font and the container
    // for the film buttons.
    fillContent(filmName);
    m_data->image->setCursor(m_data->pointer);
    connect(m_data->image, &QPushButton::clicked, this, [this] { emit itemClicked(m_data->index); });
    m_data->separatorWidget->setVisible(!isLast);
}

// Defined here, where SData is complete, as the unique_ptr needs for deleting it.
HistoryEventWidgetItem::~HistoryEventWidgetItem() = default;

void HistoryEventWidgetItem::fillContent(const FilmNameFunction& filmName)
{
    const QModelIndex& index = m_data->index;
    if (!index.isValid())
        return;
    m_data->image->setIcon(QIcon(index.data(HistoryEventRoles::kThumbnail).value<QPixmap>()));
    m_data->title->setText(index.data(HistoryEventRoles::kTitle).toString());
    const QString description = index.data(HistoryEventRoles::kDescription).toString();
    m_data->description->setText(shortened(description, m_data->description->font()));
    // The label now holds only the cut text, so the property keeps the whole one.
    m_data->description->setProperty("FullDescription", description);

    const QStringList films = index.data(HistoryEventRoles::kFilmIds).toStringList();
    if (films.isEmpty())
        return;
    // Two buttons a row; an odd last one takes the whole row and its whole name.
    auto* grid = new QGridLayout(m_data->matchingRenderings);
    grid->setContentsMargins(0, 0, 0, 0);
    const bool odd = films.size() % 2 == 1;
    for (qsizetype n = 0; n < films.size(); ++n) {
        const QString& id = films.at(n);
        // Without a name function the identifier itself is shown.
        const QString name = filmName ? filmName(id) : id;
        auto* button = new QPushButton(this);
        button->setFixedHeight(28);
        const bool whole = odd && id == films.last();
        button->setText(whole ? name : button->fontMetrics().elidedText(name, Qt::ElideRight, kFilmButtonTextWidth));
        button->setToolTip(name);
        button->setProperty("FilmId", id);
        button->setCursor(m_data->pointer);
        // Captures a copy of the identifier, because the films list is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, id] { emit filmClicked(id); });
        // The position is checked too, since an earlier duplicate of the last identifier also sets
        // whole. With five films, n = 3 goes to row 1, column 1, and n = 4 to row 2 across both
        // columns.
        if (whole && n == films.size() - 1)
            grid->addWidget(button, int(n / 2), 0, 1, 2);
        else
            grid->addWidget(button, int(n / 2), int(n % 2));
    }
}

void HistoryEventWidgetItem::fitPicture()
{
    // A button's icon size does not follow its widget size, so it is set again after each resize
    // and show.
    m_data->image->setIconSize(m_data->image->size());
}

void HistoryEventWidgetItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPicture();
}

void HistoryEventWidgetItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitPicture();
}

HistoryEventWidget::HistoryEventWidget(QWidget* parent)
    : QListWidget(parent)
{
    setMouseTracking(true);
}

HistoryEventWidget::~HistoryEventWidget() = default;

void HistoryEventWidget::setEvents(const QAbstractItemModel* events, const FilmNameFunction& filmName)
{
    // The row widgets go by deleteLater(), so a row whose click led here can finish its signal
    // first. takeItem() gives up ownership, hence the delete.
    while (count() > 0) {
        // The widget is reachable only while its item is in the list.
        if (auto* widget = qobject_cast<HistoryEventWidgetItem*>(itemWidget(item(0))))
            widget->deleteLater();
        delete takeItem(0);
    }
    // Checked after the clearing, so a null model leaves an empty list.
    if (!events)
        return;
    const int rows = events->rowCount();
    for (int row = 0; row < rows; ++row) {
        auto* item = new QListWidgetItem;
        auto* widget = new HistoryEventWidgetItem(events->index(row, 0), filmName, row == rows - 1, this);
        // The list does not measure item widgets itself. The hint is taken once the constructor
        // has filled in the content, so the row's height fits its text and buttons.
        item->setSizeHint(widget->sizeHint());
        connect(widget, &HistoryEventWidgetItem::itemClicked, this, &HistoryEventWidget::historyItemClicked);
        connect(widget, &HistoryEventWidgetItem::filmClicked, this, &HistoryEventWidget::filmClicked);
        addItem(item);
        // The item must already be in the list for this to take effect, hence addItem() first; the
        // list then owns the widget.
        setItemWidget(item, widget);
    }
}
