#pragma once

// The decades list itself: owns the time-machine model, keeps and announces
// the current decade, steps to the next or previous one as a ring, scrolls
// with the arrow buttons and fades rows out at an end that has more rows
// beyond it.

#include <QListView>
#include <QPointer>

class CTimeMachineModel;
class DecadeItemDelegate;

class DecadesListView : public QListView
{
    Q_OBJECT
public:
    explicit DecadesListView(QWidget* parent = nullptr);
    ~DecadesListView() override;

    // Takes ownership; a former model is deleted.
    void setDecadesModel(CTimeMachineModel* model);
    CTimeMachineModel* decadesModel() const { return m_model; }
    // Makes the decade holding the film current (the first decade when none
    // does) and announces it as chosen.
    void selectDecadeOfFilm(const QString& filmId);
    // Whether the view fades its top or bottom rows (more rows lie beyond).
    bool fadesTop() const { return m_fadesTop; }
    bool fadesBottom() const { return m_fadesBottom; }

signals:
    void signalScrollValueChanged(int min, int value, int max);
    // The user (or selectDecadeOfFilm) chose a decade; possibly invalid.
    void decadeSelected(const QModelIndex& index);
    void currentDecadeChanged(const QModelIndex& index);

public slots:
    void slotScrollDown();
    void slotScrollUp();
    void slotStopScroll();
    void onRequestNextDecade();
    void onRequestPreviousDecade();
    void selectDecade(const QString& decade);
    QString getCurrentDecade() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reset() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private slots:
    void slotScrollBarValueChanged(int value);

private:
    void emitScrollState();
    void updateFadeEffect();
    void makeRowCurrent(int row);

    CTimeMachineModel* m_model = nullptr;
    QPointer<DecadeItemDelegate> m_delegate;
    bool m_fadesTop = false;
    bool m_fadesBottom = false;
};
