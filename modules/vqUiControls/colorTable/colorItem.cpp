/*
 * Builds table cells whose enabled state follows from their content: a valid colour or an icon
 * enables a cell, and anything else leaves it disabled.
 */
#include "colorItem.h"

#include <QCoreApplication>

ColorItem::ColorItem(const ColorData& colorData, const QString& itemName, const QString& itemToolTip,
                     const QIcon& itemIcon)
    : isEnabled(colorData.isValid() || !itemIcon.isNull())
    , color(colorData)
    , name(itemName)
    , toolTip(itemToolTip)
    , icon(itemIcon)
{
}

ColorItem ColorItem::builtIn(const QColor& color, const QString& toolTip, const QString& name)
{
    return ColorItem(ColorData(color), name, toolTip);
}

ColorItem ColorItem::custom(const ColorData& color, int number)
{
    // An empty slot gets a tip as well, with H:0, S:0 for a default ColorData; the table model
    // withholds it.
    return ColorItem(color, QStringLiteral("Custom"), customToolTip(number, color));
}

ColorItem ColorItem::label(const QString& text)
{
    ColorItem item(ColorData(), text, QString());
    item.isPlaceholder = true;
    item.isText = true;
    return item;
}

ColorItem ColorItem::labelPlaceholder()
{
    ColorItem item;
    item.isPlaceholder = true;
    return item;
}

QString ColorItem::customToolTip(int number, const ColorData& color)
{
    // Each arg() fills the lowest-numbered marker left, so the order must stay number, hue,
    // saturation.
    return QCoreApplication::translate("CColorComboBox", "Custom color %1\nH:%2, S:%3")
        .arg(number)
        .arg(color.hue)
        .arg(color.saturation);
}
