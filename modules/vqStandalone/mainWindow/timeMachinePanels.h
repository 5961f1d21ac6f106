#pragma once

// The main window's side of the time machine: the preset information panel
// (over the right edge of the picture area, beside the film strip), whose
// history page tells the current decade's events, and the event overlay over
// the window below its tool bar. Choosing a decade in the film strip's list
// shows the history page; clicking an event opens the overlay; the overlay's
// arrows walk every event of every decade as one ring; a film button selects
// the film in the strip. The window joins the panel's preset pages itself.

#include <QObject>
#include <QPointer>

class FilmWidget;
class PresetInfoWidget;
class QModelIndex;
class TimeMachineDescriptionBigDialog;

class CTimeMachinePanels : public QObject
{
    Q_OBJECT
public:
    // `window` holds the overlay; `pictureArea` holds the history panel.
    CTimeMachinePanels(QWidget* window, QWidget* pictureArea, FilmWidget* filmWidget);
    ~CTimeMachinePanels() override;

    PresetInfoWidget* historyPanel() const { return m_history; }
    TimeMachineDescriptionBigDialog* eventDialog() const { return m_dialog; }

    // Fills the overlay from an event of a decade and shows it; false (and
    // nothing shown) for an unusable index.
    bool showEvent(const QModelIndex& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeDialog();
    void placeHistoryPanel();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_pictureArea;
    QPointer<FilmWidget> m_filmWidget;
    PresetInfoWidget* m_history = nullptr;
    TimeMachineDescriptionBigDialog* m_dialog = nullptr;
};
