#pragma once

// The host connector's end of the exchange record: it writes the host's
// picture and data, waits for the main program, and reads the answer back.
// Pixels are read back only from an answer that succeeded ("exitCode" 0);
// an answer that cannot be read counts as "exitCode" -1. The pixel file goes
// with the object, so no copy of the picture stays behind.

#include "PhotoshopDataStructure.h"

namespace QOV_ztnv7 {

class PhotoshopServerDataStructure : public PhotoshopDataStructure
{
public:
    explicit PhotoshopServerDataStructure(std::string recordPath);
    ~PhotoshopServerDataStructure() override;

    PhotoshopServerDataStructure(const PhotoshopServerDataStructure&) = delete;
    PhotoshopServerDataStructure& operator=(const PhotoshopServerDataStructure&) = delete;

    const std::string& filePath() const { return m_filePath; }
    void setServerPID(int64_t pid) { setInt64("serverPID", pid); }

    bool save() { return saveData(m_filePath); }
    // False (and "exitCode" -1) when the answer cannot be read whole.
    bool load();

private:
    std::string m_filePath;
};

} // namespace QOV_ztnv7
