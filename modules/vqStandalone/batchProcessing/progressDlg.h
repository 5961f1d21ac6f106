#pragma once

// The modal window of a running batch: which image out of how many, a thin
// bar, the time elapsed (also in the title, every second) and Cancel. It
// knows nothing of the batch: its owner sets the total, feeds it the count
// of finished files, hears its cancel and disposes of it when the run ends.
// The dialog never closes itself: Cancel, Escape and the close button only
// ask for a cancel.

#include <utilsWidgets/widgets/baseDialog.h>

#include <QDateTime>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // "1 minutes 5 seconds elapsed": the parts that are not 0, days first.
    static QString elapsedText(qint64 seconds);
    // "Processing image n out of N (p%)": n is the image being worked on,
    // never above N; p is truncated.
    static QString progressText(int finished, int total);

    // Starts the clock and shows the dialog modally; returns when the owner
    // disposes of it.
    void start(int total);
    // start() without the modal loop.
    void begin(int total);
    void setProgress(int finished);

    // The clock updateUI reads; the current time by default.
    void setClock(std::function<QDateTime()> clock);

    QString topText() const;
    QString bottomText() const;

signals:
    void processingCanceledSignal();

public slots:
    void on_cancelButton_clicked();
    void updateUI();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool canUseInAATSignalService() const override { return false; }

private:
    QLabel* m_topLabel = nullptr;
    QLabel* m_bottomLabel = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QDateTime m_startTime;
    QTimer m_timer;
    std::function<QDateTime()> m_clock;
};
