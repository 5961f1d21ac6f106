/*
 * Reads the record before its pixels, since "exitCode" decides whether they are wanted.
 */
#include "PhotoshopServerDataStructure.h"

#include <cstdio>
#include <utility>

namespace QOV_ztnv7 {

PhotoshopServerDataStructure::PhotoshopServerDataStructure(std::string recordPath)
    : m_filePath(std::move(recordPath))
{
}

PhotoshopServerDataStructure::~PhotoshopServerDataStructure()
{
    // Without this check an empty path would remove "-image" in the working directory.
    if (!m_filePath.empty())
        std::remove(pixelFilePath(m_filePath).c_str());
}

bool PhotoshopServerDataStructure::load()
{
    if (!loadData(m_filePath, false)) {
        // Entries read before the fault may already hold a success code.
        setExitCode(-1);
        return false;
    }
    if (exitCode() == 0)
        loadPixels(m_filePath);
    return true;
}

} // namespace QOV_ztnv7
