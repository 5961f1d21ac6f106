#pragma once

// The thin bar above the editor that holds the main menu button. Collapsed
// to 12 pixels it shows the lower part of a grip (three dots) in its middle,
// telling the user that the tool bar can be brought back from there.

#include <QIcon>
#include <QToolBar>

class CTopToolBar : public QToolBar
{
    Q_OBJECT
public:
    // The rectangle the grip is centred in, relative to the bar's top centre.
    static constexpr int kGripWidth = 36;
    static constexpr int kGripHeight = 27;
    static constexpr int kGripTop = -8;

    explicit CTopToolBar(QWidget* parent = nullptr);

    // Where the grip is painted for a bar `barWidth` pixels wide.
    static QRect gripRect(int barWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_grip;
};
