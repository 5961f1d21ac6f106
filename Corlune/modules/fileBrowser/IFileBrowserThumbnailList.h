#pragma once

// What a folder scan hands its files to.

class QFileInfo;

class IFileBrowserThumbnailList
{
public:
    virtual ~IFileBrowserThumbnailList() = default;
    // Any thread. checkExisting: refuse a file already listed. True when
    // the file was added (as a pending line).
    virtual bool addLine(const QFileInfo& fileInfo, int format, bool checkExisting) = 0;
};
