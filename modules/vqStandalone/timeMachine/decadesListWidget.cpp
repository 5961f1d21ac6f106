/*
 * Builds the strip and wires it to the list. Holding an arrow starts the list scrolling and
 * releasing it stops the scrolling. The list reports its range and position through
 * signalScrollValueChanged, and the slot turns each report into the arrows' enabled and visible
 * state. The widget keeps no scroll state of its own, so the arrows are only as current as the
 * last report.
 */
#include "decadesListWidget.h"

#include "decadesListView.h"
#include "decadesScrollBar.h"
#include "timeMachineModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* plainFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    return frame;
}

// An arrow whose picture is the style sheet's background.
QToolButton* arrowButton(const char* name, QFrame* frame)
{
    // The frame holds the arrow's height at 36 pixels, whatever size the button inside asks for.
    frame->setMinimumSize(0, 36);
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(frame);
    button->setObjectName(QLatin1String(name));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(12);
    policy.setVerticalStretch(6);
    button->setSizePolicy(policy);
    button->setIconSize(QSize(12, 6));
    layout->addWidget(button);
    return button;
}

} // namespace

// Builds the layout top to bottom (up arrow, list, down arrow), then sets the model and connects
// the signals last, when all the widgets they name exist.
DecadesListWidget::DecadesListWidget(QWidget* parent, CTimeMachineModel* model)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DecadesListWidget"));
    resize(70, 467);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(15, 0, 0, 0);
    QFrame* root = plainFrame("rootFrame", this);
    outer->addWidget(root);
    auto* column = new QVBoxLayout(root);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    m_upFrame = plainFrame("buttonUpFrame", root);
    m_up = arrowButton("buttonUp", m_upFrame);
    column->addWidget(m_upFrame);

    m_list = new DecadesListView(root);
    m_list->setObjectName(QStringLiteral("decadesList"));
    m_list->setAutoFillBackground(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFrameShadow(QFrame::Plain);
    m_list->setLineWidth(0);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setDropIndicatorShown(false);
    // Per-item scrolling makes the scroll bar count rows, so one single step moves the list by one
    // decade.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    column->addWidget(m_list);

    m_downFrame = plainFrame("buttonDownFrame", root);
    m_down = arrowButton("buttonDown", m_downFrame);
    column->addWidget(m_downFrame);

    // A model made here is filled before the view gets it, because appendDecade() sends the view
    // no notice of new rows.
    if (!model) {
        model = new CTimeMachineModel;
        model->fill();
    }
    m_list->setDecadesModel(model);

    connect(m_up, &QToolButton::pressed, m_list, &DecadesListView::slotScrollUp);
    connect(m_down, &QToolButton::pressed, m_list, &DecadesListView::slotScrollDown);
    connect(m_up, &QToolButton::released, m_list, &DecadesListView::slotStopScroll);
    connect(m_down, &QToolButton::released, m_list, &DecadesListView::slotStopScroll);
    connect(m_list, &DecadesListView::signalScrollValueChanged, this, &DecadesListWidget::slotScrollValueChanged);
}

void DecadesListWidget::selectDecadeOfFilm(const QString& filmId)
{
    m_list->selectDecadeOfFilm(filmId);
}

// With min 0 and max 5, value 0 disables the up arrow, value 5 disables the down arrow and value 3
// leaves both enabled. When min equals max, both ends are reached at once and both frames are
// hidden.
void DecadesListWidget::slotScrollValueChanged(int min, int value, int max)
{
    const bool atTop = min == value;
    const bool atBottom = value == max;
    if (atTop || atBottom) {
        // Ends the repeat at either end without waiting for the button's release. The cast gives
        // null for another kind of scroll bar, and then nothing is stopped here.
        if (auto* scrollBar = qobject_cast<DecadesScrollBar*>(m_list->verticalScrollBar()))
            scrollBar->stopScroll();
    }
    m_up->setEnabled(!atTop);
    m_down->setEnabled(!atBottom);
    const bool allFit = atTop && atBottom;
    m_upFrame->setVisible(!allFit);
    m_downFrame->setVisible(!allFit);
}
