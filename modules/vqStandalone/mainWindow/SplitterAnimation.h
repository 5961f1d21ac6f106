#pragma once

// Opens and closes the settings panel, the last section of the editing
// splitter, by animating that section's width between 0 and the open width.
// During a run the panel's layout is switched off and the panel keeps its
// open width, so the palettes do not re-flow at every step; only the
// splitter geometry changes. `finished` ends every transition, also one
// that had nothing to do. GUI thread only.

#include "mainWindowGeometry.h"

#include <QPointer>
#include <QVariantAnimation>

class QSplitter;
class QWidget;

class CSplitterAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = MainWindowGeometry::kSettingsPaneMinWidth;
    static constexpr int kDurationMs = 400;

    // The animation is a child of the splitter.
    CSplitterAnimation(QSplitter* splitter, QWidget* panel, bool opened);

    void animateOpen();
    // Jumps to `width` and holds it for one run (used after full screen).
    void animateToWidth(int width);
    void animateClose();
    void closeImmediately();

    // Ignored while running; otherwise also the current width of an open panel.
    void setOpenWidth(int width);
    // Sets the state without a run.
    void setOpened(bool opened);

    bool isOpened() const { return m_opened; }
    bool isOpening() const;
    bool isInTransition() const;
    bool isRunning() const { return state() == Running; }
    int openWidth() const { return m_openWidth; }
    int currentWidth() const { return m_currentWidth; }
    int minimumWidth() const { return m_minimumWidth; }

    // Resizes the last section of a two-section splitter.
    static void resizeLastSection(QSplitter* splitter, int width);

signals:
    void aboutToStart(bool opening);

protected:
    void updateCurrentValue(const QVariant& value) override;
    void updateState(State newState, State oldState) override;
    virtual void setLayoutEnabled(bool on);

private:
    void startRun(int from, int to, bool opening);

    QPointer<QSplitter> m_splitter;
    QPointer<QWidget> m_panel;
    bool m_opened;
    int m_openWidth = kDefaultWidth;
    int m_currentWidth = 0;
    int m_minimumWidth = kDefaultWidth;
};
