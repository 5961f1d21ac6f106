#pragma once

// The time machine's strip beside the film view: an up arrow, the decades
// list and a down arrow. The arrows step the list while held and grey out at
// its ends; both hide when every decade fits.

#include <QWidget>

class DecadesListView;
class QFrame;
class QToolButton;
class CTimeMachineModel;

class DecadesListWidget : public QWidget
{
    Q_OBJECT
public:
    // Reads the program's decades when `model` is null; else shows `model`
    // (taken over).
    explicit DecadesListWidget(QWidget* parent = nullptr, CTimeMachineModel* model = nullptr);

    DecadesListView* decadesList() const { return m_list; }
    QToolButton* buttonUp() const { return m_up; }
    QToolButton* buttonDown() const { return m_down; }
    QFrame* buttonUpFrame() const { return m_upFrame; }
    QFrame* buttonDownFrame() const { return m_downFrame; }

    void selectDecadeOfFilm(const QString& filmId);

private slots:
    void slotScrollValueChanged(int min, int value, int max);

private:
    QFrame* m_upFrame = nullptr;
    QToolButton* m_up = nullptr;
    DecadesListView* m_list = nullptr;
    QFrame* m_downFrame = nullptr;
    QToolButton* m_down = nullptr;
};
