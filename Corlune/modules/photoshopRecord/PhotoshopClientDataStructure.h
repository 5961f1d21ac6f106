#pragma once

// The main program's end of the host exchange record: the record named on
// its command line, read once at start (with its pixels) and written once
// when the result goes back.

#include "PhotoshopDataStructure.h"

namespace QOV_ztnv7 {

class PhotoshopClientDataStructure : public PhotoshopDataStructure
{
public:
    const std::string& filePath() const { return m_filePath; }
    void setFilePath(const std::string& path) { m_filePath = path; }

    // The record and its pixels; false without a path or when the record is
    // not read whole.
    bool load();
    // False without a path, or as saveData.
    bool save();

private:
    std::string m_filePath;
};

} // namespace QOV_ztnv7
