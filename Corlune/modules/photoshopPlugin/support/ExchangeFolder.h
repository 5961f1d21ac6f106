#pragma once

// The folder the connector and the main program exchange the picture in: a
// private folder made afresh for each hand-over in the temporary folder
// (mkdtemp: a name nobody can take first, mode 0700, owned by the user), so no
// other user can read the picture, put a record of their own in its place or
// block the hand-over by making a folder of the same name. The main program
// is told the record's full path; it never looks for the folder.

#include <string>

namespace QovPhotoshopPlugin {

// $TMPDIR when it is an absolute path, else /tmp.
std::string temporaryFolder();

// A folder that may hold the private folder: a folder (links followed) of the
// user or of the system that others cannot write, or can write only as /tmp
// lets them (the sticky bit: nobody renames or removes what is ours).
bool isSafeTemporaryFolder(const std::string& folder);

// The private folder of one hand-over, "<temporary folder>/qov-photoshop-<uid>-XXXXXX",
// removed with what is left in it when this object goes.
class CExchangeFolder
{
public:
    explicit CExchangeFolder(const std::string& temporaryFolder);
    ~CExchangeFolder();
    CExchangeFolder(const CExchangeFolder&) = delete;
    CExchangeFolder& operator=(const CExchangeFolder&) = delete;

    // Empty when the temporary folder is not safe or the folder could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A fresh lower-case UUID text (36 characters).
std::string createUuidString();
// <folder>/<fresh UUID>; empty for an empty folder.
std::string makeRecordFilePath(const std::string& folder);

} // namespace QovPhotoshopPlugin
