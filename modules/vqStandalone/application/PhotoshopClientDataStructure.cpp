/*
 * Answers the application's questions from the typed entries, giving a default when a key is
 * absent.
 */
#include "PhotoshopClientDataStructure.h"

#include <keys/exchangeKeys.h>

namespace QOV_ztnv7 {

QString PhotoshopClientDataStructure::stringValue(const QString& key, const QString& defaultValue) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? defaultValue : it->value.toString();
}

bool PhotoshopClientDataStructure::isUIRequested() const
{
    const auto it = m_entries.constFind(QString::fromLatin1(PhotoshopDataKeys::kShowUI));
    if (it == m_entries.constEnd() || it->type != TypeInt32)
        return true;
    // A stored 0 gives true; 1 or -1 gives false.
    return it->value.toInt() == 0;
}

} // namespace QOV_ztnv7
