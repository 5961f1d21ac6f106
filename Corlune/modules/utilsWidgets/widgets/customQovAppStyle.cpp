/*
 * Answers a few style queries itself and leaves the rest to QProxyStyle, which forwards them to a
 * QCommonStyle. The one changing state is a registry of widgets whose label must not move when
 * pressed: disableButtonShift() fills it and pixelMetric() reads it. Entries are keyed by object
 * name but hold the widget's address, so the style listens to each registered widget's destroyed
 * and objectNameChanged signals to keep key and address matched.
 */
#include "customQovAppStyle.h"

#include <loggerSupport/qovLog.h>

#include <QCommonStyle>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace QOV_ztnv7 {

namespace {

// Two right-pointing grey chevrons on a transparent ground.
const char* const kExtensionXpm[] = {
    "8 5 3 1", "  c None", ". c #808080", "+ c none", "..++..++", "+..++..+", "++..++..", "+..++..+", "..++..++",
};

} // namespace

// Holds at most one widget per object name. Lookups for painting go by name, whereas the slots
// that drop or rename an entry go by address.
struct CustomQovAppStyle::pimpl
{
    // Serves only as the widget argument in drawControl(). As it is a real widget, the
    // QApplication must exist before the style is constructed.
    QTableView m_tableView;
    QPixmap m_extensionPixmap{kExtensionXpm};
    QHash<QString, const QObject*> m_nonShiftedButtons;

    // Returns whether the registry changed.
    bool disableButtonShift(const QObject* widget, bool disable)
    {
        const QString name = widget->objectName();
        if (disable) {
            // A name already present is left as it is, and the false result tells the caller not
            // to connect the signals again.
            if (m_nonShiftedButtons.contains(name))
                return false;
            m_nonShiftedButtons.insert(name, widget);
            return true;
        }
        const auto entry = m_nonShiftedButtons.constFind(name);
        if (entry == m_nonShiftedButtons.constEnd())
            return false;
        ASSERT(entry.value() == widget);
        m_nonShiftedButtons.erase(entry);
        return true;
    }

    bool isNonShifted(const QWidget* widget) const
    {
        // Unnamed widgets leave here, so the dynamic property has an effect only on a widget that
        // has an object name.
        if (!widget || widget->objectName().isEmpty())
            return false;
        return m_nonShiftedButtons.contains(widget->objectName())
               || widget->property(CustomQovAppStyle::disableButtonShiftPropertyName()).isValid();
    }
};

CustomQovAppStyle::CustomQovAppStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
    , m_d(std::make_unique<pimpl>())
{
    // The proxy takes ownership of the base style, so nothing here deletes it.
    setBaseStyle(new QCommonStyle);
}

CustomQovAppStyle::~CustomQovAppStyle() = default;

const char* CustomQovAppStyle::disableButtonShiftPropertyName()
{
    return "disableButtonShiftProperty";
}

void CustomQovAppStyle::disableButtonShift(const QWidget* widget, bool disable)
{
    if (!widget)
        return;
    ASSERT(!widget->objectName().isEmpty());
    // Connections follow real registry changes only. Without this return, disabling the same
    // widget twice would connect its signals twice and run the slots twice for one event.
    if (!m_d->disableButtonShift(widget, disable))
        return;
    if (disable) {
        connect(widget, &QObject::destroyed, this, &CustomQovAppStyle::onNonShiftedButtonDestroy);
        connect(widget, &QObject::objectNameChanged, this, &CustomQovAppStyle::onNonShiftedButtonObjectNameChanged);
    } else {
        widget->disconnect(this);
    }
}

void CustomQovAppStyle::onNonShiftedButtonDestroy(QObject* object)
{
    // The widget part is gone already: look the entry up by address.
    for (auto it = m_d->m_nonShiftedButtons.begin(); it != m_d->m_nonShiftedButtons.end(); ++it) {
        if (it.value() == object) {
            m_d->m_nonShiftedButtons.erase(it);
            return;
        }
    }
}

// Moves an entry to the widget's new name. If "ok" becomes "apply", the entry is still stored
// under "ok", so it is found by address, erased, and added again under "apply". A name changed to
// empty just ends the registration.
void CustomQovAppStyle::onNonShiftedButtonObjectNameChanged(const QString& name)
{
    auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        return;
    for (auto it = m_d->m_nonShiftedButtons.begin(); it != m_d->m_nonShiftedButtons.end(); ++it) {
        if (it.value() == widget) {
            m_d->m_nonShiftedButtons.erase(it);
            // The old connections must go before disableButtonShift() makes new ones, or each
            // rename would add another pair.
            widget->disconnect(this);
            if (!name.isEmpty())
                disableButtonShift(widget, true);
            return;
        }
    }
    ASSERT_X(false, "Renamed widget is not registered: " << name);
}

void CustomQovAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CustomQovAppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (option && option->type == QStyleOption::SO_ViewItem) {
        const QWidget* tableView = &m_d->m_tableView;
        // The meta-objects are compared exactly: a plain QTableView stays as the widget, while a
        // tree view, a list view or no widget at all is replaced by the internal table view.
        if (!widget || widget->metaObject() != tableView->metaObject())
            widget = tableView;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int CustomQovAppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        if (m_d->isNonShifted(widget))
            return 0;
        break;
    case PM_SubMenuOverlap:
        return -1;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int CustomQovAppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ProgressDialog_CenterCancelButton:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_MenuBar_AltKeyNavigation:
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
        return 1;
    case SH_Menu_SubMenuPopupDelay:
        return 300;
    case SH_Slider_AbsoluteSetButtons:
        // A left click in a slider's groove takes the handle straight to that position instead of
        // moving it by a page.
        return Qt::LeftButton;
    case SH_ItemView_PaintAlternatingRowColorsForEmptyArea:
        // Only tree views are answered here; other item views get the base style's value.
        if (qobject_cast<const QTreeView*>(widget))
            return 0;
        break;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QPixmap CustomQovAppStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option,
                                          const QWidget* widget) const
{
    if (standardPixmap == SP_ToolBarHorizontalExtensionButton) {
        // Without an option there is no widget direction to read, so the application's layout
        // direction decides.
        const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        if (!rightToLeft)
            return m_d->m_extensionPixmap;
        // Built on the first right-to-left request and kept for later ones. The flip is horizontal
        // only, which turns the chevrons to point left.
        static const QPixmap mirrored = QPixmap::fromImage(
            QPixmap(kExtensionXpm).toImage().convertToFormat(QImage::Format_ARGB32).mirrored(true, false));
        return mirrored;
    }
    return QProxyStyle::standardPixmap(standardPixmap, option, widget);
}

} // namespace QOV_ztnv7
