/*
 * Loads and saves the record at m_filePath, pixels included, and refuses both while the path is
 * empty.
 */
#include "PhotoshopClientDataStructure.h"

namespace QOV_ztnv7 {

bool PhotoshopClientDataStructure::load()
{
    return !m_filePath.empty() && loadData(m_filePath, true);
}

bool PhotoshopClientDataStructure::save()
{
    return !m_filePath.empty() && saveData(m_filePath);
}

} // namespace QOV_ztnv7
