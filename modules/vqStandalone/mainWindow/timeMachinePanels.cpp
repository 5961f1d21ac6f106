/*
 * Ties the film strip's decades list to a history panel over the picture and to a large event
 * dialog over the window. Choosing a decade fills the panel, clicking an event there opens the
 * dialog, and a film clicked in either is selected in the film strip. The dialog's previous and
 * next buttons go through the panel, which thus stays in charge of the current event. An event
 * filter keeps both placed as their surroundings change size.
 */
#include "timeMachinePanels.h"

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmWidget.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineEventDialog.h>

#include <QEvent>

namespace {

constexpr int kHistoryPanelWidth = 280;

} // namespace

CTimeMachinePanels::CTimeMachinePanels(QWidget* window, QWidget* pictureArea, FilmWidget* filmWidget)
    : QObject(window)
    , m_window(window)
    , m_pictureArea(pictureArea)
    , m_filmWidget(filmWidget)
{
    // Both views keep this function, so it holds the model weakly: once the model is gone, or for
    // an id with no valid index, the name is empty.
    const auto filmName = [films = QPointer<FilmModel>(filmWidget->filmModel())](const QString& id) {
        return films ? films->indexOfId(id).data(Qt::DisplayRole).toString() : QString();
    };
    m_history = new PresetInfoWidget(pictureArea);
    m_history->setFilmNameProvider(filmName);
    m_history->hide();
    m_dialog = new TimeMachineDescriptionBigDialog(window, filmName);

    DecadesListView* decades = filmWidget->decadesListWidget()->decadesList();
    connect(decades, &DecadesListView::decadeSelected, m_history, &PresetInfoWidget::showHistoryEvents);
    connect(decades, &DecadesListView::currentDecadeChanged, m_history, &PresetInfoWidget::updateHistoryEvents);
    connect(m_history, &PresetInfoWidget::requestNextDecade, decades, &DecadesListView::onRequestNextDecade);
    connect(m_history, &PresetInfoWidget::requestPreviousDecade, decades, &DecadesListView::onRequestPreviousDecade);
    connect(m_history, &PresetInfoWidget::requestUpdateGeometry, this, &CTimeMachinePanels::placeHistoryPanel);
    connect(m_history->historyEventWidget(), &HistoryEventWidget::historyItemClicked, this,
            &CTimeMachinePanels::showEvent);
    connect(m_history->historyEventWidget(), &HistoryEventWidget::filmClicked, filmWidget,
            [filmWidget](const QString& id) { filmWidget->selectPreset(id); });
    // Leaving the time machine leaves the history page: the panel goes back
    // to the preset description it covered, or hides.
    connect(filmWidget, &FilmWidget::requestHideHistoryInfo, m_history, [this] {
        // Only a visible panel has a page to leave, but the dialog is hidden in either case.
        if (m_history->isVisible())
            m_history->onHideHistoryInfoRequest();
        m_dialog->hide();
    });

    connect(m_dialog, &TimeMachineDescriptionBigDialog::signalFilmSelected, filmWidget,
            [filmWidget](const QString& id) { filmWidget->selectPreset(id); });
    connect(m_dialog, &TimeMachineDescriptionBigDialog::prevImageClicked, m_history,
            &PresetInfoWidget::onPrevImageClicked);
    connect(m_dialog, &TimeMachineDescriptionBigDialog::nextImageClicked, m_history,
            &PresetInfoWidget::onNextImageClicked);

    // Installed once both views exist, as the filter places them. The first placement is made by
    // hand, since no resize need follow.
    window->installEventFilter(this);
    pictureArea->installEventFilter(this);
    placeHistoryPanel();
}

CTimeMachinePanels::~CTimeMachinePanels() = default;

bool CTimeMachinePanels::showEvent(const QModelIndex& event)
{
    // An event the dialog does not take leaves it as it was, shown or hidden.
    if (!m_dialog->setCurrentEvent(event))
        return false;
    m_dialog->show();
    m_dialog->raise();
    // Placed on each showing because window resizes are ignored while the dialog is hidden, so its
    // old geometry may be out of date.
    placeDialog();
    return true;
}

bool CTimeMachinePanels::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_window && m_dialog && m_dialog->isVisible())
            placeDialog();
        else if (watched == m_pictureArea)
            placeHistoryPanel();
    }
    // The resize is only observed: the base class returns false, so the widget still handles it.
    return QObject::eventFilter(watched, event);
}

void CTimeMachinePanels::placeDialog()
{
    // Below the window's tool bar, over the rest of the window.
    const QWidget* toolBar = m_window->findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    // The bar is found by object name; if none matches, the dialog covers the window from the top.
    // With a bar of 50 in an 800 high window it starts at 50 and is 750 high.
    const int top = toolBar ? toolBar->height() : 0;
    m_dialog->setGeometry(0, top, m_window->width(), m_window->height() - top);
}

// The panel is a child of the picture area, so these are the area's own coordinates: at a width of
// 1000 it starts at 720 and takes the full height.
void CTimeMachinePanels::placeHistoryPanel()
{
    if (!m_history || !m_pictureArea)
        return;
    // Rests at the picture area's right edge, next to the film strip.
    m_history->setGeometry(m_pictureArea->width() - kHistoryPanelWidth, 0, kHistoryPanelWidth, m_pictureArea->height());
}
