#pragma once

// What the road tests of the window's details stand on: the program's log read back for fault
// lines, the program session with its window, a folder for the photos and files a row makes, and
// the steps and looks at the screen that several of them take.

#include <logCapture.h>
#include <programWindow.h>

#include <QColor>
#include <QImage>
#include <QModelIndex>
#include <QRect>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class CMainWindow;
class CSettingsWidget;
class FilmWidget;

namespace WindowRoad {

// A session of the program in its own window. Members in the order they start: the log first,
// the session's data folder after it.
class CWindowRoad final
{
public:
    // `testName` names the log file.
    explicit CWindowRoad(const QString& testName);
    CWindowRoad(const CWindowRoad&) = delete;
    CWindowRoad& operator=(const CWindowRoad&) = delete;

    // From initTestCase(): the log, the program's own style and fonts as the window meets them,
    // the session with its window. False when the photo folder could not be made.
    bool start();
    // From cleanupTestCase().
    void stop();
    // The lines of the log so far that tell of a fault of the program.
    QStringList faultLines() const;

    // A small photo open and the settings panel shown with every palette unfolded; null when the
    // photo does not open.
    CSettingsWidget* unfoldedPanel();
    // Adds a mask to the settings panel's list, as its add button does; the masks go when the
    // returned guard does.
    [[nodiscard]] QScopeGuard<std::function<void()>> addMask();

private:
    QovTest::CLogCapture m_log;

public:
    QovTest::CProgramSession session;
    QTemporaryDir photos;
};

// The part of `shot` where a picture was drawn: what is lighter than the dark ground of the strip
// and the views (a photo's shadows lie inside it).
QRect drawnArea(const QImage& shot);
int colourDistance(const QColor& a, const QColor& b);
// The first tile of the strip from `fromRow` on that is not a section header and not the selected
// preset.
QModelIndex unselectedTile(const FilmWidget& strip, int fromRow);
// Escape on the picture, as the user ends an on-canvas tool: the window is the active one, the key
// goes to the view shown.
bool closeToolWithEscape(CMainWindow& window);

} // namespace WindowRoad
