#pragma once

// The strip under the preview while files are saved in the background
// (form BackgroundProgressWidget): "Saving 2 of 5", the time left, a striped
// bar that moves while saving runs, and at its right end the cancel button,
// or once the run has ended a check mark or an alert sign. After the run the
// error label says "Done", "Canceled" or links to the popup that lists the
// failed images. The strip expands into view (250 ms) at the first report of
// a run, or at a failure that comes outside a run (a saver that ended before
// it reported on a file, a save written in this process), which it shows as
// an ended run. It collapses (250 ms) 5 s after the run ended, unless
// failures wait to be looked at: then 5 s after their popup was closed.
// Counters and failures carry on over runs until the collapse. GUI thread.

#include "errorCollection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class CBackgroundSaver;
class CErrorDialog;
class CRemainingTimer;
class QLabel;

namespace Ui {
class BackgroundProgressWidget;
}

class CBackgroundSaverProgressWidget final : public QWidget
{
    Q_OBJECT
public:
    // The strip's height when shown (the form's).
    static constexpr int kStripHeight = 81;
    // The link target of the error link.
    static constexpr char kErrorsLink[] = "showErrorslink";

    explicit CBackgroundSaverProgressWidget(QWidget* parent = nullptr);
    ~CBackgroundSaverProgressWidget() override;

    // Puts a strip into the container (below what it holds) and connects
    // it to the saver.
    static CBackgroundSaverProgressWidget* installIn(QWidget* container, CBackgroundSaver& saver);

    // Off (around a batch dialog, which shows its own progress): the strip
    // hides at once, ends its run and ignores every report until it is on
    // again. On again shows nothing until the next run.
    void setProgressEnabled(bool enabled);
    bool isProgressEnabled() const { return m_enabled; }
    void onFilesAddedForProcessing(int count);
    // One report of the saver: the running files' percent, the files it
    // has done and its total (0: all its work is done; also when it ended).
    void updateProgress(double currentProgress, int processedCount, int totalCount);
    void onImageSaveError(const QFileInfo& file, ApplicationCommand::SaveErrorCode code);
    void onImageSaveComplete(const QFileInfo& input, const QFileInfo& output);
    // The user canceled the run: its end says "Canceled".
    void setCanceled();

    // What the strip shows.
    bool isRunning() const { return m_running; }
    const ErrorCollection& errors() const { return *m_errors; }
    QString statusText() const;
    QString timeText() const;
    // The error label as it is shown (rich text while it is a link).
    QString errorLabelText() const;
    // The same without markup: "Done", "Canceled", "Show 2 errors".
    QString errorText() const;
    QLabel* errorLabel() const;
    int barValue() const;
    int barMaximum() const;
    bool isBarAnimated() const;
    bool isCancelShown() const;
    bool hideScheduled() const { return m_hideTimer.isActive(); }
    // The popup of failed images while it is open, else null.
    CErrorDialog* errorPopup() const;

public slots:
    // Opens the popup of failed images above the link (once at a time).
    void onLinkActivated(const QString& link);
    // Collapses the strip and starts the next run's tallies from nothing.
    void runHideAnimation();
    void updateErrorLabel(bool insideHide = false);

signals:
    void cancelRequest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRunning(bool running);
    // Starts the expansion unless the strip is shown or being shown.
    void expandIntoView();
    // The end of a run: full still bar, no status, "Done", "Canceled" or the
    // failures' link, and the collapse unless failures wait for the user.
    void showRunEnded();
    void onPopupClosed();
    QString errorLinkText() const;

    std::unique_ptr<Ui::BackgroundProgressWidget> m_ui;
    bool m_enabled = true;
    bool m_running = false;
    // Shown or expanding: from the expansion to the start of the collapse.
    bool m_expanded = false;
    bool m_canceled = false;
    ErrorCollection* m_errors = nullptr;
    bool m_errorsViewed = false;
    int m_totalCount = 0;
    int m_savedCount = 0;
    std::unique_ptr<CRemainingTimer> m_remainingTimer;
    bool m_linkHovered = false;
    QString m_linkTemplate;
    QTimer m_updateTimer;
    QTimer m_hideTimer;
    QPointer<CErrorDialog> m_popup;
};
