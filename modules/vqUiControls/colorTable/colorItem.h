#pragma once

#include <colorTable/colorData.h>

#include <QIcon>
#include <QList>
#include <QString>

#include <memory>

// One cell of the toning colour table: a colour, an icon, a label text or an
// empty placeholder beside the label.
struct ColorItem
{
    ColorItem() = default;
    ColorItem(const ColorData& colorData, const QString& itemName, const QString& itemToolTip,
              const QIcon& itemIcon = {});

    // A built-in colour made from a QColor.
    static ColorItem builtIn(const QColor& color, const QString& toolTip, const QString& name);
    // A custom colour numbered `number` (list index + 1); an invalid colour is an empty slot.
    static ColorItem custom(const ColorData& color, int number);
    static ColorItem label(const QString& text);
    static ColorItem labelPlaceholder();

    // "Custom color <number>\nH:<hue>, S:<saturation>", translated.
    static QString customToolTip(int number, const ColorData& color);

    bool isPlaceholder = false;
    bool isText = false;
    bool isEnabled = false;
    ColorData color;
    QString name;
    QString toolTip;
    QIcon icon;
};

using ColorItemPtr = std::shared_ptr<ColorItem>;
using ColorItemList = QList<ColorItemPtr>;
