/*
 * Keeps one decade current and reports it in two ways. currentDecadeChanged follows changes of the
 * current row, while decadeSelected is sent on a mouse press or a film lookup even if the row
 * stays the same. Scrolling, resizing and showing go through emitScrollState, which renews the
 * fade at the edges and reports the scroll range. setDecadesModel has to come first, since it
 * installs the scroll bar that the scroll slots need.
 */
#include "decadesListView.h"

#include "decadeItemDelegate.h"
#include "decadesScrollBar.h"
#include "timeMachineModel.h"

#include <loggerSupport/qovLog.h>

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QSignalBlocker>
#include <QMouseEvent>

DecadesListView::DecadesListView(QWidget* parent)
    : QListView(parent)
{
}

DecadesListView::~DecadesListView()
{
    // The view lets go of the model before deleting it. Its owner is already
    // gone down to QWidget here, so the change of current row is not announced.
    const QSignalBlocker quiet(this);
    CTimeMachineModel* model = m_model;
    m_model = nullptr;
    QListView::setModel(nullptr);
    delete model;
}

// The view takes ownership: the model is deleted when another replaces it or when the view is
// destroyed.
void DecadesListView::setDecadesModel(CTimeMachineModel* model)
{
    if (model != m_model) {
        CTimeMachineModel* former = m_model;
        m_model = model;
        // The view switches to the new model before the former is deleted, so it never refers to a
        // dead one.
        QListView::setModel(model);
        delete former;
    }
    m_delegate = new DecadeItemDelegate(this);
    setItemDelegate(m_delegate);
    auto* scrollBar = new DecadesScrollBar(this);
    connect(scrollBar, &QScrollBar::valueChanged, this, &DecadesListView::slotScrollBarValueChanged);
    setVerticalScrollBar(scrollBar);
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void DecadesListView::selectDecadeOfFilm(const QString& filmId)
{
    // An unknown film falls back to the first decade. Without a model the index stays invalid and
    // is still emitted.
    QModelIndex index = m_model ? m_model->indexOfFilm(filmId) : QModelIndex();
    if (!index.isValid() && m_model)
        index = m_model->index(0, 0);
    scrollTo(index, EnsureVisible);
    setCurrentIndex(index);
    emit decadeSelected(index);
}

void DecadesListView::slotScrollDown()
{
    // Until setDecadesModel has run, the bar is a plain one, the cast gives null and the call does
    // nothing.
    if (auto* scrollBar = qobject_cast<DecadesScrollBar*>(verticalScrollBar()))
        scrollBar->startScroll(QAbstractSlider::SliderSingleStepAdd);
}

void DecadesListView::slotScrollUp()
{
    if (auto* scrollBar = qobject_cast<DecadesScrollBar*>(verticalScrollBar()))
        scrollBar->startScroll(QAbstractSlider::SliderSingleStepSub);
}

void DecadesListView::slotStopScroll()
{
    if (auto* scrollBar = qobject_cast<DecadesScrollBar*>(verticalScrollBar()))
        scrollBar->stopScroll();
}

void DecadesListView::onRequestNextDecade()
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    const int row = currentIndex().row();
    // Wraps from the last row to the first: with 5 rows, 4 goes to 0. With no current row, -1 + 1
    // gives row 0.
    makeRowCurrent(row + 1 == rows ? 0 : row + 1);
}

void DecadesListView::onRequestPreviousDecade()
{
    if (!model())
        return;
    const int row = currentIndex().row();
    // Wraps the other way: with 5 rows, row 0 gives 5 - 1 = 4 and row 3 gives 2.
    makeRowCurrent((row == 0 ? model()->rowCount() : row) - 1);
}

void DecadesListView::makeRowCurrent(int row)
{
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index, EnsureVisible);
}

// The name must match exactly, and the first match wins. Without a match the current row stays as
// it is.
void DecadesListView::selectDecade(const QString& decade)
{
    if (model()) {
        const int rows = model()->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (index.data(TimeMachineRoles::kDecadeName).toString() == decade) {
                setCurrentIndex(index);
                return;
            }
        }
    }
    LOG_D("Incorrect decade");
}

// Empty when no row is current.
QString DecadesListView::getCurrentDecade() const
{
    return currentIndex().data(TimeMachineRoles::kDecadeName).toString();
}

void DecadesListView::mousePressEvent(QMouseEvent* event)
{
    QAbstractItemView::mousePressEvent(event);
    // Sent after the base class has handled the press. A press on empty space sends an invalid
    // index.
    emit decadeSelected(indexAt(event->position().toPoint()));
}

void DecadesListView::resizeEvent(QResizeEvent* event)
{
    emitScrollState();
    QListView::resizeEvent(event);
}

void DecadesListView::showEvent(QShowEvent* event)
{
    // The first showing makes the first decade current, so that a filled list does not open
    // without one.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    emitScrollState();
    QWidget::showEvent(event);
}

void DecadesListView::reset()
{
    // The base reset clears the current index, so it is taken before and set again after.
    const QModelIndex current = currentIndex();
    QListView::reset();
    setCurrentIndex(current);
}

// The base version, which would scroll to the new row, is not called. That is why makeRowCurrent
// and selectDecadeOfFilm scroll themselves.
void DecadesListView::currentChanged(const QModelIndex& current, const QModelIndex&)
{
    emit currentDecadeChanged(current);
    viewport()->update();
}

void DecadesListView::slotScrollBarValueChanged(int)
{
    emitScrollState();
}

void DecadesListView::emitScrollState()
{
    const QScrollBar* bar = verticalScrollBar();
    updateFadeEffect();
    emit signalScrollValueChanged(bar->minimum(), bar->value(), bar->maximum());
}

void DecadesListView::updateFadeEffect()
{
    const QScrollBar* bar = verticalScrollBar();
    m_fadesTop = bar->value() != bar->minimum();
    m_fadesBottom = bar->value() != bar->maximum();
    // When everything fits, minimum, value and maximum are equal and the view needs no effect.
    if (!m_fadesTop && !m_fadesBottom) {
        setGraphicsEffect(nullptr);
        return;
    }
    // Black keeps the content visible and transparent hides it. In a viewport 500 px high that
    // fades at both ends, the first 16 px are hidden, full opacity runs from 75 to 425, and the
    // content is gone again from 484.
    QLinearGradient mask(0, 0, 0, viewport()->height());
    const QColor topEnd = m_fadesTop ? Qt::transparent : Qt::black;
    const QColor bottomEnd = m_fadesBottom ? Qt::transparent : Qt::black;
    mask.setColorAt(0, topEnd);
    mask.setColorAt(0.032, topEnd);
    mask.setColorAt(0.15, Qt::black);
    mask.setColorAt(0.85, Qt::black);
    mask.setColorAt(0.968, bottomEnd);
    mask.setColorAt(1, bottomEnd);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacityMask(mask);
    // The view takes ownership of the effect and deletes the one it replaces.
    setGraphicsEffect(effect);
}
