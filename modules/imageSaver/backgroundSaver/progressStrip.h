#pragma once

// The strip under the preview while files are saved in the background: how
// many files of the run are done, a striped bar, the time left, a cancel
// button; at the end "Done", "Canceled" or a link to the popup that lists the
// failed images. The strip collapses 5 s after the end, unless failures wait
// to be looked at (then 5 s after the popup was opened).

#include "errorCollection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AnimatedProgressBar;
class CBackgroundSaver;
class CErrorDialog;
class CRemainingTimer;
class QLabel;
class QToolButton;

class CBackgroundSaverProgressWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit CBackgroundSaverProgressWidget(QWidget* parent = nullptr);
    ~CBackgroundSaverProgressWidget() override;

    // Puts a strip into the container (below what it holds) and connects
    // it to the saver.
    static CBackgroundSaverProgressWidget* installIn(QWidget* container, CBackgroundSaver& saver);

    // Off (around a batch dialog that shows its own progress): reports are ignored.
    void setProgressEnabled(bool enabled) { m_enabled = enabled; }
    void onFilesAddedForProcessing(int count);
    void updateProgress(double currentProgress, int processedCount, int totalCount);
    void onImageSaveError(const QFileInfo& file, ApplicationCommand::SaveErrorCode code);
    void onImageSaveComplete(const QFileInfo& input, const QFileInfo& output);
    void setCanceled();
    // Opens the popup of failed images below the link.
    void showErrors();

    bool isRunning() const { return m_running; }
    const ErrorCollection& errors() const { return m_errors; }
    QString countText() const;
    QString statusText() const;
    QString timeText() const;
    int barValue() const;
    int barMaximum() const;
    bool hideScheduled() const { return m_hideTimer.isActive(); }

signals:
    void cancelRequest();

private:
    void refresh();
    void finishRun();
    void collapse();
    void onStatusLink();

    bool m_enabled = true;
    bool m_running = false;
    bool m_canceled = false;
    bool m_errorsViewed = false;
    int m_totalCount = 0;
    int m_savedCount = 0;
    double m_currentProgress = 0;
    ErrorCollection m_errors;
    std::unique_ptr<CRemainingTimer> m_remaining;
    QLabel* m_icon = nullptr;
    QLabel* m_count = nullptr;
    AnimatedProgressBar* m_bar = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_cancel = nullptr;
    QTimer m_updateTimer;
    QTimer m_hideTimer;
    QPointer<CErrorDialog> m_dialog;
};
