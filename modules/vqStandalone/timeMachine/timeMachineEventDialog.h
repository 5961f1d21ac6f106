#pragma once

// One time-machine event shown large over the main window, below its tool
// bar, on a translucent black shade: the picture with its credit line, the
// title, the description and a button per matching film. A film button
// closes the overlay and asks for that film; the arrows and the Left and
// Right keys ask for the previous and next event; Escape or a left click
// outside the picture closes it.

#include <QFrame>
#include <QModelIndex>

#include <functional>

class CIconViewer;
class CVQ5ToolButton;
class QLabel;

class TimeMachineDescriptionBigDialog : public QFrame
{
    Q_OBJECT
public:
    // Maps a film id to the name its button shows (empty for an unknown film).
    using FilmName = std::function<QString(const QString& filmId)>;

    TimeMachineDescriptionBigDialog(QWidget* parent, const FilmName& filmName);
    ~TimeMachineDescriptionBigDialog() override;

    // Fills the overlay from an event of a decade's events; false (and
    // nothing changed) for an index of no model.
    bool setCurrentEvent(const QModelIndex& index);
    void setMatchingFilms(const QStringList& films);
    void setShadeOpacity(double opacity);

    CIconViewer* image() const { return m_image; }
    QLabel* title() const { return m_title; }
    QWidget* matchingFilms() const { return m_films; }
    CVQ5ToolButton* arrowPrevious() const { return m_previous; }
    CVQ5ToolButton* arrowNext() const { return m_next; }

signals:
    void prevImageClicked();
    void nextImageClicked();
    void signalFilmSelected(const QString& filmId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void initShortcuts();
    void updateCopyrightIndent();

    FilmName m_filmName;
    CIconViewer* m_image = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_filmsLabel = nullptr;
    QWidget* m_films = nullptr;
    CVQ5ToolButton* m_previous = nullptr;
    CVQ5ToolButton* m_next = nullptr;
};
