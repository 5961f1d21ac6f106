/*
 * Sets up the look of the print manager once, at construction, and then steps into two event paths
 * of QApplication. event() marks the time during which a Close event is handled, and notify()
 * shows tool tips itself before the receiving widget gets the event.
 */
#include "printApplication.h"

#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/interfaceHooksInstall.h>

#include <QFontDatabase>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

CPrintApplication::CPrintApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    QOV_ztnv7::installInterfaceHooks();
    QOV_ztnv7::addApplicationFonts();
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    QOV_ztnv7::setupApplicationIcon();
}

CPrintApplication::~CPrintApplication()
{
    // Runs before the base class destructor, while the application object still exists.
    QFontDatabase::removeAllApplicationFonts();
}

CPrintApplication* CPrintApplication::instance()
{
    return dynamic_cast<CPrintApplication*>(QCoreApplication::instance());
}

bool CPrintApplication::event(QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QApplication::event(event);
    // Windows closed inside the call below see isClosing() true; the flag drops again as soon as
    // it returns.
    m_closing = true;
    const bool result = QApplication::event(event);
    m_closing = false;
    return result;
}

bool CPrintApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        auto* help = dynamic_cast<QHelpEvent*>(event);
        // Widgets without a tip text take the normal path below.
        if (widget && help && !widget->toolTip().isEmpty()) {
            // Given the widget, the tip takes its window's style sheet: dark as the window.
            QToolTip::showText(help->globalPos(), widget->toolTip() + QLatin1Char(' '), widget, QRect(), -1);
            return true;
        }
    }
    return QApplication::notify(receiver, event);
}
