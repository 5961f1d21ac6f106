#pragma once

// Roles of the film strip's category header rows, which every proxy of the
// film strip's chain reads or passes on.

#include <Qt>

namespace CategoryRoles {
constexpr int kHeaderMarker = Qt::UserRole + 12; // valid on a header row only
constexpr int kHeaderName = Qt::UserRole + 14;   // the category's name
constexpr int kNextHeader = Qt::UserRole + 15;   // QModelIndex of the next header row, in the answering model
} // namespace CategoryRoles
