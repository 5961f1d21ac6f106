/*
 * Lays out the event overlay, fills it from one row of a decade's events model and turns clicks
 * and keys into signals. It doesn't know the neighbouring events: whoever receives
 * prevImageClicked or nextImageClicked must choose the index and call setCurrentEvent(). Filling
 * and showing are separate steps, as the overlay starts hidden and setCurrentEvent() never shows
 * it. The credit line's indent follows the picture's drawn rectangle and is worked out on show and
 * on resize.
 */
#include "timeMachineEventDialog.h"

#include "timeMachineModel.h"

#include <linkButtons/vq5ToolButton.h>
#include <utilsWidgets/widgets/iconViewer.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kShadeOpacity = 0.7;
const char kFilmIdProperty[] = "FilmId";

// The side picks the picture set: "left" gives ":/icons/arrows/left-icon-default.svg" and, with
// the same beginning, the hover and pressed pictures.
CVQ5ToolButton* arrow(const QString& side, QWidget* parent)
{
    const QString base = QStringLiteral(":/icons/arrows/%1-icon-").arg(side);
    auto* button = new CVQ5ToolButton(base + QStringLiteral("default.svg"), base + QStringLiteral("hover.svg"),
                                      base + QStringLiteral("onpressed.svg"), parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(48, 48);
    button->setIconSize(QSize(48, 48));
    button->setText(QString());
    return button;
}

QLabel* label(const char* name, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

} // namespace

TimeMachineDescriptionBigDialog::TimeMachineDescriptionBigDialog(QWidget* parent, const FilmName& filmName)
    : QFrame(parent)
    , m_filmName(filmName)
{
    // The form comes first: the connections below need the arrow buttons it creates.
    buildForm();
    setShadeOpacity(kShadeOpacity);
    initShortcuts();
    connect(m_previous, &CVQ5ToolButton::clicked, this, &TimeMachineDescriptionBigDialog::prevImageClicked);
    connect(m_next, &CVQ5ToolButton::clicked, this, &TimeMachineDescriptionBigDialog::nextImageClicked);
    // An explicit hide keeps the overlay closed when its parent is shown later; a child that was
    // never hidden would appear together with the parent.
    hide();
}

TimeMachineDescriptionBigDialog::~TimeMachineDescriptionBigDialog() = default;

void TimeMachineDescriptionBigDialog::buildForm()
{
    setObjectName(QStringLiteral("TimeMachineDescriptionBigDialog"));
    resize(849, 580);
    // Without this the translucent window brush from setShadeOpacity() would not be painted as the
    // background.
    setAutoFillBackground(true);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    // Only the top margin comes from the current style; the other three are fixed at 10 pixels.
    const int top = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    grid->setContentsMargins(10, top, 10, 10);
    outer->addLayout(grid, 0, 0);

    auto* pictureColumn = new QWidget(this);
    pictureColumn->setObjectName(QStringLiteral("widget"));
    auto* pictureLayout = new QVBoxLayout(pictureColumn);
    pictureLayout->setSpacing(14);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_image = new CIconViewer(pictureColumn);
    m_image->setObjectName(QStringLiteral("image"));
    m_image->setExpandContent(false);
    pictureLayout->addWidget(m_image);
    m_copyright = label("copyright", pictureColumn);
    m_copyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pictureLayout->addWidget(m_copyright);

    m_previous = arrow(QStringLiteral("left"), this);
    m_previous->setObjectName(QStringLiteral("arrowPrev"));
    m_previous->setToolTip(tr("Previous preset"));
    m_next = arrow(QStringLiteral("right"), this);
    m_next->setObjectName(QStringLiteral("arrowNext"));
    m_next->setToolTip(tr("Next preset"));

    m_title = label("title", this);
    m_title->setWordWrap(true);
    m_description = label("description", this);
    m_description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_description->setWordWrap(true);
    m_filmsLabel = label("filmsLabel", this);
    m_filmsLabel->setText(tr("Matching renderings:"));
    m_films = new QWidget(this);
    m_films->setObjectName(QStringLiteral("matchingRenderingsWidget"));

    // The contents sit in column 3. The expanding spacers in rows 0 and 10 and in columns 0 and 6
    // take up spare space on all four sides and so keep the block centred; the fixed ones set the
    // gaps between the parts.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_previous, 1, 1);
    grid->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(pictureColumn, 1, 3);
    grid->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 4);
    grid->addWidget(m_next, 1, 5, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 6);
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 3);
    grid->addWidget(m_title, 4, 3);
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed), 5, 3);
    grid->addWidget(m_description, 6, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed), 7, 3);
    grid->addWidget(m_filmsLabel, 8, 3);
    grid->addWidget(m_films, 9, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 3);
}

void TimeMachineDescriptionBigDialog::initShortcuts()
{
    // Children of the overlay: they act only while it is shown.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close, Qt::WindowShortcut);
    // The shortcut fires the signal itself, so a key press and a click on the arrow reach the same
    // receivers.
    new QShortcut(QKeySequence(Qt::Key_Left), this, this, &TimeMachineDescriptionBigDialog::prevImageClicked,
                  Qt::WindowShortcut);
    new QShortcut(QKeySequence(Qt::Key_Right), this, this, &TimeMachineDescriptionBigDialog::nextImageClicked,
                  Qt::WindowShortcut);
}

// The opacity runs from 0 (clear) to 1 (black) and becomes the alpha of the window colour: 0.7 *
// 255 = 178.5, rounded to 179.
void TimeMachineDescriptionBigDialog::setShadeOpacity(double opacity)
{
    QPalette shade = palette();
    shade.setBrush(QPalette::Window, QColor(0, 0, 0, int(std::lround(opacity * 255))));
    setPalette(shade);
}

// The index must come from an events sub-model. Role numbers are reused between the models:
// kEventTitle equals kDecadeName, so a decade's index would pass the check below and show the
// decade's name as the title.
bool TimeMachineDescriptionBigDialog::setCurrentEvent(const QModelIndex& index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    m_image->setPixmap(index.data(TimeMachineRoles::kEventImage).value<QPixmap>());
    m_title->setText(index.data(TimeMachineRoles::kEventTitle).toString());
    m_description->setText(index.data(TimeMachineRoles::kEventDescription).toString());
    m_copyright->setText(index.data(TimeMachineRoles::kEventCopyright).toString());
    setMatchingFilms(index.data(TimeMachineRoles::kEventFilms).toStringList());
    return true;
}

// Replaces the film buttons of the former event with one button per id, in list order. An empty
// list leaves no buttons and hides the heading as well.
void TimeMachineDescriptionBigDialog::setMatchingFilms(const QStringList& films)
{
    // The row layout is created on the first call and reused afterwards, since a widget can hold
    // only one layout.
    auto* layout = qobject_cast<QHBoxLayout*>(m_films->layout());
    if (!layout) {
        layout = new QHBoxLayout(m_films);
        layout->setAlignment(Qt::AlignLeft);
    }
    // takeAt() hands the item over to the caller, and deleting a layout item doesn't delete its
    // widget, so both are deleted here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_filmsLabel->setVisible(!films.isEmpty());
    for (const QString& film : films) {
        // Calling an empty std::function would throw, so without a name source the button just
        // stays blank.
        auto* button = new QPushButton(m_filmName ? m_filmName(film) : QString(), m_films);
        button->setMinimumHeight(34);
        button->setProperty(kFilmIdProperty, film);
        button->setCursor(Qt::PointingHandCursor);
        // The id is captured by value because the loop's reference is gone by the time of the
        // click. The overlay closes before the signal goes out, so receivers find it already
        // hidden.
        connect(button, &QPushButton::clicked, this, [this, film] {
            close();
            emit signalFilmSelected(film);
        });
        layout->addWidget(button);
    }
}

// The press arrives in overlay coordinates while outputRect() is compared in the viewer's, hence
// the way through global coordinates. The test uses the drawn picture, not the whole viewer, so a
// left press on the empty border beside a scaled picture closes the overlay too.
void TimeMachineDescriptionBigDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint inImage = m_image->mapFromGlobal(event->globalPosition().toPoint());
    const QRect picture = m_image->outputRect();
    if (!picture.contains(inImage) && event->buttons().testFlag(Qt::LeftButton)) {
        close();
        event->accept();
    }
    QWidget::mousePressEvent(event);
}

void TimeMachineDescriptionBigDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCopyrightIndent();
}

void TimeMachineDescriptionBigDialog::showEvent(QShowEvent* event)
{
    updateCopyrightIndent();
    QWidget::showEvent(event);
}

// For a viewer 400 wide with the picture drawn from x = 50 to 349, right() is 349 and the indent
// is 400 - 1 - 349 = 50. The 1 is there because QRect::right() names the last pixel inside the
// rectangle.
void TimeMachineDescriptionBigDialog::updateCopyrightIndent()
{
    // The credit line is right-aligned; the indent makes it end under the
    // picture's right edge however the picture is scaled.
    m_copyright->setIndent(m_image->width() - 1 - m_image->outputRect().right());
}
