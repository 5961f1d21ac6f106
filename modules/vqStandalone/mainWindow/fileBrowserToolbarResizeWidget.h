#pragma once

// The first item of the file browser's bottom bar: as wide as the room the
// learning panel takes over the bar while the panel shows, and nothing
// otherwise, so the bar's path and buttons start beside the panel.

#include <QWidget>

class CFileBrowserToolbarResizeWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelRoom = 202;

    explicit CFileBrowserToolbarResizeWidget(QWidget* parent = nullptr);

public slots:
    // The learning panel shows (true) or hides.
    void changeSize(bool panelVisible);

private:
    int m_width = kPanelRoom;
};
