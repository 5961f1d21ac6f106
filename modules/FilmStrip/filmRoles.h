#pragma once

// The item roles of the film strip's model, which its proxies, view and
// delegate read, and the context-menu entries an item allows.

#include <dataModels/categoryRoles.h>

#include <QFlags>
#include <QMetaType>
#include <Qt>

namespace FilmRoles {
constexpr int kKind = Qt::UserRole;            // FilmItem::Type
constexpr int kId = Qt::UserRole + 1;          // preset id
constexpr int kMenus = Qt::UserRole + 2;       // FilmItemContextMenu::Menus
constexpr int kItemSize = Qt::UserRole + 3;    // QSize of the picture cell
constexpr int kOrientation = Qt::UserRole + 4; // image orientation 1..8
constexpr int kGeometry = Qt::UserRole + 5;    // crop rectangle in fractions
constexpr int kNoThumbnail = Qt::UserRole + 6; // true until a real render is stored
constexpr int kTags = Qt::UserRole + 7;        // QStringList
constexpr int kFavorite = Qt::UserRole + 8;    // bool
constexpr int kAttributes = Qt::UserRole + 9;  // QHash<QString,QString>
constexpr int kRatio = Qt::UserRole + 10;      // preview ratio (double)
constexpr int kHeaderRow = Qt::UserRole + 11;  // the section's header row
constexpr int kHeaderMarker = CategoryRoles::kHeaderMarker;
constexpr int kSectionKind = Qt::UserRole + 13; // tag index of the section
constexpr int kHeaderName = CategoryRoles::kHeaderName;
constexpr int kNextHeader = CategoryRoles::kNextHeader;
static_assert(kHeaderMarker == Qt::UserRole + 12 && kNextHeader == Qt::UserRole + 15);
} // namespace FilmRoles

namespace FilmItemContextMenu {
enum Menu
{
    Apply = 1,
    Update = 2,
    Rename = 4,
    Delete = 8,
    Export = 16,
};
Q_DECLARE_FLAGS(Menus, Menu)
} // namespace FilmItemContextMenu
Q_DECLARE_OPERATORS_FOR_FLAGS(FilmItemContextMenu::Menus)
Q_DECLARE_METATYPE(FilmItemContextMenu::Menus)
