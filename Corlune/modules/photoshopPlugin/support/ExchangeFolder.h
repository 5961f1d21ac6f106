#pragma once

// The folder the connector and the main program exchange the picture in: a
// private folder of the user in the temporary folder (mode 0700, owned by
// the user, not a symbolic link), so no other user can read the picture or
// put a record of their own in its place.

#include <string>

namespace QovPhotoshopPlugin {

// $TMPDIR when it is an absolute path, else /tmp.
std::string temporaryFolder();
// <temporary folder>/qov-photoshop-<uid>, made when missing; empty when it
// cannot be made or is not safe (a link, another owner, open to others).
std::string privateExchangeFolder(const std::string& temporaryFolder);
// A fresh lower-case UUID text (36 characters).
std::string createUuidString();
// <folder>/<fresh UUID>; empty for an empty folder.
std::string makeRecordFilePath(const std::string& folder);

} // namespace QovPhotoshopPlugin
