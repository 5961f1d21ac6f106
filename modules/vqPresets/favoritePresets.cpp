/*
 * Keeps the list of favourite ids in memory and in its file: the constructor loads it, and each
 * real change updates the list, emits changed() and then saves.
 */
#include "favoritePresets.h"

#include <vqPresets/presetUtils.h>

#include <loggerSupport/qovLog.h>

CFavoritePresets::CFavoritePresets(QObject* parent)
    : QObject(parent)
    , m_ids(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()))
{
}

bool CFavoritePresets::setFavorite(const QString& id, bool favorite)
{
    ASSERT_X_RETURN_VALUE(!id.isEmpty(), "Bug!!!", false);
    if (favorite == m_ids.contains(id))
        return true;
    if (favorite)
        m_ids.append(id);
    else
        m_ids.removeAll(id);
    // Listeners are told before the save, so they see the new list even when writing fails.
    emit changed();
    return save();
}

bool CFavoritePresets::setIds(const QStringList& ids)
{
    if (ids == m_ids)
        return true;
    m_ids = ids;
    emit changed();
    return save();
}

bool CFavoritePresets::save()
{
    if (CPresetUtils::saveFavorites(m_ids))
        return true;
    LOG_W("The favourite presets could not be saved");
    return false;
}

#include "moc_favoritePresets.cpp"
