#pragma once

// The main window's size rules: the settings panel's width limits, when the
// tool bar shows its captions, the minimum size on small screens, restoring
// and storing the window geometry, the window title and the window's own
// UI state for the undo history.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

namespace MainWindowGeometry {

inline constexpr int kSettingsPaneMinWidth = 459;
inline constexpr int kSettingsPaneMaxWidth = 648;
inline constexpr int kToolBarHeight = 50;
inline constexpr int kCollapsedToolBarHeight = 12;
// Captions need a tool bar at least this wide.
inline constexpr int kToolBarWidthForCaptions = 1201;
// The form is laid out for a screen of this size.
inline constexpr QSize kFormScreenSize{1024, 768};

// A third of the window width, clamped to the panel's 459..648.
int settingsPaneMaxWidth(int windowWidth);
// The panel cannot be widened: its maximum is its minimum.
bool isSettingsPaneWidthFixed(int windowWidth);
// The width the panel gets back after the window changed size: a panel
// that stood at its maximum (and could move) takes the new maximum.
int restoredSettingsPaneWidth(int width, bool wasAtMaximum, bool wasFixed, int newWindowWidth);
bool showToolBarCaptions(int toolBarWidth);

// The minimum size for a screen smaller than the form was laid out for:
// the shortfall of the screen is taken off the form's minimum.
QSize minimumSizeForScreen(const QSize& minimum, const QSize& screen, int titleBarHeight);
// Applies minimumSizeForScreen for the primary screen.
void setupMinimumSizeWithHDPi(QWidget* widget);

// The stored size, centred on the available area of `screen` (by default
// the widget's own); maximized when none is stored, when it does not fit,
// or when stored so.
void restoreWindowGeometry(QWidget* widget, const QScreen* screen = nullptr);
void saveWindowGeometry(QWidget* widget);
// Moves a just-shown normal window up by half its title bar and stores it.
void centerWindowVertically(QWidget* widget);
// Top left of a window of `size` centred in `available` (halves rounded
// away from zero).
QPoint centredTopLeft(const QRect& available, const QSize& size);

// "Qov Tintora 7 - " followed by the text.
QString windowTitleForFile(const QString& text);

// The window's own UI state: the current tab of the side panel.
QByteArray serializeUiState(int currentControlTab);
// The tab stored in the state; none when it holds none.
std::optional<int> controlTabFromUiState(const QByteArray& state);

} // namespace MainWindowGeometry
