#pragma once

// The close tests' start: a new window with a photo open and changed.

#include "windowSession.h"

namespace WindowTest {

// A new window over the session's engine with `photo` open and changed (a
// black-and-white film from the strip); false when any step failed.
inline bool showEditedPhoto(CWindowSession& session, const QString& photo)
{
    session.showWindow();
    if (!session.window || !session.open(photo))
        return false;
    const QModelIndex tile = session.firstBlackAndWhiteTile();
    if (!tile.isValid())
        return false;
    session.afterOf([&] { session.clickTile(tile); });
    return CUndoController::instance().isPictureChanged();
}

} // namespace WindowTest
