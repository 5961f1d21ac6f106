/*
 * Gathers stateless helpers for widgets and display text. Some format image sizes, file sizes and
 * plain text for showing; others refresh hover state, scroll a child into view or centre a dialog.
 * Image sizes depend on the unit in the settings and on the primary screen, both read anew at each
 * call. textFileToHtml passes its text through plainTextToHtml, and ensureWidgetVisible uses
 * scrolledValue once for each axis.
 */
#include "uiHelpers.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>

namespace QOV_ztnv7 {

namespace {

constexpr double kDefaultDotsPerInch = 72.0;

void flickCursor()
{
    const QPoint position = QCursor::pos();
    // The one-pixel detour makes the position really change; the second call puts the pointer back
    // where it was.
    QCursor::setPos(position + QPoint(1, 1));
    QCursor::setPos(position);
}

// New scroll-bar value that brings [childStart, childEnd] into
// [visibleStart, visibleEnd].
int scrolledValue(const QScrollBar* bar, int visibleStart, int visibleEnd, int childStart, int childEnd,
                  int childCentre, int viewportLength)
{
    // The delta is in pixels and is added to the bar's value, so the bar must count in pixels too.
    // With 0 to 99 visible, a child at 120 to 149 gives 149 - 99 = 50, and one at -20 to 10 gives
    // -20. A child longer than the visible range is centred instead, and one that already fits
    // leaves the delta at 0.
    int delta = 0;
    if (childEnd - childStart > visibleEnd - visibleStart)
        delta = childCentre - viewportLength / 2;
    else if (childEnd > visibleEnd)
        delta = childEnd - visibleEnd;
    else if (childStart < visibleStart)
        delta = childStart - visibleStart;
    return std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
}

} // namespace

QString sizeToString(const QSize& size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Multiplying by the pixel ratio gives device pixels per inch, so the size passed in is taken
    // as device pixels. Without a screen, 72 dots per inch are assumed.
    const double densityX = screen ? screen->devicePixelRatio() * screen->physicalDotsPerInchX() : kDefaultDotsPerInch;
    const double densityY = screen ? screen->physicalDotsPerInchY() * screen->devicePixelRatio() : kDefaultDotsPerInch;
    const int unit = CSettings().value(kImageSizeUnitsKey, 0).toInt();

    double width = size.width();
    double height = size.height();
    int decimals = 0;
    QString unitText;
    // At 96 dots per inch, 192 by 96 pixels read "192 x 96 px", "2.00 x 1.00 in", "5.1 x 2.5 cm"
    // or "51 x 25 mm".
    switch (unit) {
    case 0:
        unitText = QObject::tr("px");
        break;
    case 1:
        width /= densityX;
        height /= densityY;
        decimals = 2;
        unitText = QObject::tr("in");
        break;
    case 2:
        width = width * 2.54 / densityX;
        height = height * 2.54 / densityY;
        decimals = 1;
        unitText = QObject::tr("cm");
        break;
    case 3:
        width = width * 25.4 / densityX;
        height = height * 25.4 / densityY;
        unitText = QObject::tr("mm");
        break;
    default:
        ASSERT_BARE(false);
        break;
    }
    QString text = QString::number(width, 'f', decimals) + QStringLiteral(" x ")
                   + QString::number(height, 'f', decimals) + QLatin1Char(' ');
    if (unit < 0 || unit > 3)
        ASSERT_BARE(false);
    return text + unitText;
}

QString fileSizeToString(const qint64& bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    // Both limits are exclusive: 1024 bytes show as "1024B" and 1025 as "1.0KB", while exactly
    // 1024 * 1024 bytes still show as "1024.0KB". MB is the largest unit, so 2 GiB read
    // "2048.0MB".
    if (bytes > kMiB)
        return QString::number(double(bytes) / 1024 / 1024, 'f', 1) + QObject::tr("MB");
    if (bytes > kKiB)
        return QString::number(double(bytes) / 1024, 'f', 1) + QObject::tr("KB");
    return QString::number(double(bytes), 'g', 6) + QObject::tr("B");
}

QString recallFilePath()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(kApplicationName + QStringLiteral("/recall"));
    // Asking for the path also creates the folder when it is absent. A failure is only logged and
    // the path is returned all the same, so callers must still handle a file that cannot be
    // opened.
    if (!QDir(folder).exists() && !makePrivateFolder(QDir(folder).absolutePath()))
        LOG_W("Cannot create folder " << folder);
    return folder + QStringLiteral("/recall.bin");
}

void appendShortcutToActionToolTip(QAction& action)
{
    // The shortcut is read now and added to the current text, "Save" becoming "Save (Ctrl+S)". Set
    // the shortcut first and call this once per action, since a second call appends it again.
    action.setToolTip(action.toolTip() + QStringLiteral(" (") + action.shortcut().toString(QKeySequence::NativeText)
                      + QLatin1Char(')'));
}

void enableWindowCloseButton(WId window, bool enable)
{
    LOG_D("Close command of window " << window << (enable ? " enabled" : " disabled")
                                     << ": not available on this platform");
}

void flickAppCursor()
{
    flickCursor();
}

// Makes a widget re-evaluate its hover state when the pointer itself has not moved, for instance
// after the layout changed beneath it. Under the pointer it gets a leave and then an enter event;
// elsewhere it gets just the leave, which drops a stale highlight.
void flickHoverEvent(QWidget* widget)
{
    if (!widget || QCoreApplication::startingUp() || !QApplication::activeWindow())
        return;
    const QPoint global = QCursor::pos();
    const QPoint local = widget->mapFromGlobal(global);
    if (widget->rect().contains(local)) {
        flickCursor();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        // Widgets read the position of an enter event: send a complete one.
        QEnterEvent enter(QPointF(local), widget->window()->mapFromGlobal(QPointF(global)), QPointF(global));
        QCoreApplication::sendEvent(widget, &enter);
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (int i = 0; i < 2; ++i) {
                QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton,
                                 QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers(),
                                 QPointingDevice::primaryPointingDevice());
                QCoreApplication::sendEvent(menu, &move);
            }
            // Checked after the moves, because they can change the active action; a separator must
            // not remain highlighted.
            if (menu->activeAction() && menu->activeAction()->isSeparator())
                menu->setActiveAction(nullptr);
        }
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
    widget->update();
}

void ensureWidgetVisible(QAbstractScrollArea* area, const QWidget* child, int horizontalMargin, int verticalMargin)
{
    if (!area || !child || !area->isAncestorOf(child))
        return;
    QWidget* viewport = area->viewport();
    const QRect visible = viewport->rect();
    // The child's rectangle in viewport coordinates, grown by the margins: a child spanning 10 to
    // 49 with a margin of 5 counts as 5 to 54. Margins therefore also decide whether the child is
    // too large to fit.
    const QRect childRect = QRect(child->mapTo(viewport, QPoint(0, 0)),
                                  child->mapTo(viewport, child->rect().bottomRight()))
                                .adjusted(-horizontalMargin, -verticalMargin, horizontalMargin, verticalMargin);
    // The comparison is strict, so a child flush with an edge goes on, but scrolledValue then
    // finds nothing to move on that axis.
    if (visible.left() < childRect.left() && childRect.right() < visible.right() && visible.top() < childRect.top()
        && childRect.bottom() < visible.bottom())
        return;
    qDebug() << "ensureWidgetVisible: child geometry" << child->geometry() << "in viewport" << childRect;

    QScrollBar* horizontal = area->horizontalScrollBar();
    horizontal->setValue(scrolledValue(horizontal, visible.left(), visible.right(), childRect.left(), childRect.right(),
                                       childRect.center().x(), viewport->width()));
    // childRect was taken before the horizontal move. It still holds here because only its
    // vertical coordinates are used.
    QScrollBar* vertical = area->verticalScrollBar();
    vertical->setValue(scrolledValue(vertical, visible.top(), visible.bottom(), childRect.top(), childRect.bottom(),
                                     childRect.center().y(), viewport->height()));
}

QString plainTextToHtml(const QString& text)
{
    // Windows line ends are reduced first, or each line would keep a trailing carriage return. The
    // replacement works on a copy since it edits in place.
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

QString textFileToHtml(const QString& path)
{
    QFile file(path);
    // Opened without text translation, as plainTextToHtml handles both kinds of line end. An
    // unreadable file gives an empty result, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_W("Cannot read " << path);
        return QString();
    }
    return plainTextToHtml(QString::fromUtf8(file.readAll()));
}

void centerDialogOnDesktop(QDialog* dialog)
{
    ASSERT_X_RETURN(dialog, "No dialog to centre");
    const QWidget* parent = dialog->parentWidget();
    // The parent's screen comes first, so the dialog opens on the same monitor as its parent.
    QScreen* screen = parent ? parent->screen() : dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Uses the dialog's current size, so resize it before calling. On an available area of 1920 by
    // 1040 at the origin, a 400 by 300 dialog moves to (959 - 199, 519 - 149) = (760, 370).
    dialog->move(screen->availableGeometry().center() - QRect(QPoint(0, 0), dialog->size()).center());
}

} // namespace QOV_ztnv7
