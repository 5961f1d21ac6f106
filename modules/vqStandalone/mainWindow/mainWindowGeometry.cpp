/*
 * Works out window and panel sizes in functions that need only numbers, and applies them to
 * widgets in a few others that read the screen and the settings. saveWindowGeometry writes a
 * rectangle and a maximized flag, which restoreWindowGeometry reads back; centerWindowVertically
 * rewrites the rectangle alone. The UI state travels as a serialized map, so its writer and reader
 * must agree on the key.
 */
#include "mainWindowGeometry.h"

#include <keys/interfaceConstants.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QStyle>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace MainWindowGeometry {

namespace {

constexpr char kCurrentControlTab[] = "current_control_tab";

// A widget has no window handle until its native window exists, so before that the first listed
// screen stands in; null when there is no screen at all.
QScreen* screenOf(const QWidget* widget)
{
    if (const QWindow* window = widget->windowHandle())
        return window->screen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

int settingsPaneMaxWidth(int windowWidth)
{
    // A 1200 wide window gives 400, raised to 459; 1500 gives 500; 2100 gives 700, cut to 648.
    return std::clamp(windowWidth / 3, kSettingsPaneMinWidth, kSettingsPaneMaxWidth);
}

bool isSettingsPaneWidthFixed(int windowWidth)
{
    // True up to a window width of 1379, whose third is still 459; from 1380 on the panel has room
    // to move.
    return settingsPaneMaxWidth(windowWidth) == kSettingsPaneMinWidth;
}

int restoredSettingsPaneWidth(int width, bool wasAtMaximum, bool wasFixed, int newWindowWidth)
{
    // A panel at its maximum of 500 in a 1500 wide window gets 600 when the window grows to 1800.
    // One that was fixed stood at its maximum by force, not by choice, so it keeps its width.
    return wasAtMaximum && !wasFixed ? settingsPaneMaxWidth(newWindowWidth) : width;
}

bool showToolBarCaptions(int toolBarWidth)
{
    return toolBarWidth >= kToolBarWidthForCaptions;
}

QSize minimumSizeForScreen(const QSize& minimum, const QSize& screen, int titleBarHeight)
{
    QSize result = minimum;
    // Keeps the margin the form had on its own screen: a minimum of 1000 on an 800 wide screen
    // becomes 800 + 1000 - 1024 = 776. A screen that still holds the minimum changes nothing, even
    // if it is narrower than 1024.
    if (screen.width() < minimum.width())
        result.setWidth(screen.width() + minimum.width() - kFormScreenSize.width());
    // The height also gives up the title bar: a minimum of 700 on a 600 high screen with a bar of
    // 30 becomes 700 + 600 - 30 - 768 = 502.
    if (screen.height() < minimum.height())
        result.setHeight(minimum.height() + screen.height() - titleBarHeight - kFormScreenSize.height());
    return result;
}

void setupMinimumSizeWithHDPi(QWidget* widget)
{
    if (!widget)
        return;
    const QSize minimum = widget->minimumSize();
    if (minimum.width() <= 0 || minimum.height() <= 0)
        return;
    // The adjusted size fits the screen only if the minimum is no larger than the form's screen;
    // these two checks are the ground for the two at the end.
    ASSERT_X(minimum.width() <= kFormScreenSize.width(), "The form is wider than the screen it is laid out for");
    ASSERT_X(minimum.height() <= kFormScreenSize.height(), "The form is higher than the screen it is laid out for");
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize screenSize = screen->geometry().size();
    const int titleBar = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, widget);
    const QSize adjusted = minimumSizeForScreen(minimum, screenSize, titleBar);
    widget->setMinimumSize(adjusted);
    ASSERT_X(screenSize.width() >= adjusted.width(), "The screen is narrower than the window's minimum");
    ASSERT_X(screenSize.height() >= adjusted.height(), "The screen is lower than the window's minimum");
}

QPoint centredTopLeft(const QRect& available, const QSize& size)
{
    // QRect's centre is a whole pixel, rounded down for even sizes: an area of 1920 x 1040 at the
    // origin has 959, 519. A window of 801 x 600 then starts at 959 - 401 = 558 and 519 - 300 =
    // 219.
    const QPoint centre = available.center();
    return {centre.x() - static_cast<int>(std::lround(size.width() * 0.5)),
            centre.y() - static_cast<int>(std::lround(size.height() * 0.5))};
}

void restoreWindowGeometry(QWidget* widget, const QScreen* screen)
{
    ASSERT_X_RETURN(widget, "No window");
    QOV_ztnv7::CSettings settings;
    const QRect stored = settings.value(MainWindowSettingsKeys::kMainWindowRect, QRect()).toRect();
    if (!stored.isValid()) {
        widget->setWindowState(Qt::WindowMaximized);
        return;
    }
    if (!screen)
        screen = screenOf(widget);
    // Without a screen the area has zero size, so any valid stored rectangle counts as too large
    // and the window is maximized.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.width() < stored.width() || available.height() < stored.height()) {
        widget->setWindowState(Qt::WindowMaximized);
        return;
    }
    widget->setGeometry(stored);
    // Only the stored size survives, the position is replaced. The widget's own size is used
    // because its minimum may have enlarged the stored one.
    if (available.isValid())
        widget->move(centredTopLeft(available, widget->size()));
    // The normal geometry is in place before the window is maximized, so leaving the maximized
    // state returns to it.
    widget->setWindowState(Qt::WindowActive);
    if (settings
            .value(MainWindowSettingsKeys::kMainWindowIsMaximized,
                   MainWindowSettingsKeys::kMainWindowIsMaximizedDefault)
            .toBool())
        widget->setWindowState(Qt::WindowMaximized);
}

void saveWindowGeometry(QWidget* widget)
{
    ASSERT_X_RETURN(widget, "No window");
    QOV_ztnv7::CSettings settings;
    settings.setValue(MainWindowSettingsKeys::kMainWindowIsMaximized, widget->isMaximized());
    // The normal geometry is the size outside the maximized or full-screen state; the current one
    // would store the screen-filling size.
    settings.setValue(MainWindowSettingsKeys::kMainWindowRect, widget->normalGeometry());
}

void centerWindowVertically(QWidget* widget)
{
    ASSERT_X_RETURN(widget, "No window");
    // The difference is zero until the window has a frame, hence the call after showing. A bar of
    // 31 moves the window up 15; zero gives (0 - 1) / 2 = 0, no move.
    const int titleBar = widget->geometry().top() - widget->frameGeometry().top();
    widget->move(widget->pos().x(), widget->pos().y() - (titleBar - 1) / 2);
    QOV_ztnv7::CSettings().setValue(MainWindowSettingsKeys::kMainWindowRect, widget->normalGeometry());
}

QString windowTitleForFile(const QString& text)
{
    return QString::fromUtf8(InterfaceConstants::kProductTitle) + QStringLiteral(" - ") + text;
}

QByteArray serializeUiState(int currentControlTab)
{
    QVariantMap state;
    state.insert(QString::fromLatin1(kCurrentControlTab), currentControlTab);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << state;
    return bytes;
}

std::optional<int> controlTabFromUiState(const QByteArray& state)
{
    QVariantMap map;
    QDataStream stream(state);
    stream >> map;
    // Empty or cut-off bytes end in a read error here and give no tab, rather than tab 0.
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    const auto found = map.constFind(QString::fromLatin1(kCurrentControlTab));
    if (found == map.constEnd())
        return std::nullopt;
    bool ok = false;
    const int tab = found->toInt(&ok);
    return ok ? std::optional<int>(tab) : std::nullopt;
}

} // namespace MainWindowGeometry
