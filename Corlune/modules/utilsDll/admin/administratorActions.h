#pragma once

// File-system work with explicit permissions: writing a file and creating a
// folder, then applying an octal Unix mode ("644", "444"). Paths and modes
// are UTF-8 strings. The actions run with the rights of the calling process;
// nothing is elevated. A mode without a leading octal number throws
// std::invalid_argument, one out of int range std::out_of_range.

#include <utilsDll/utilsDllExport.h>

#include <QByteArray>

#include <string>

class UTILSDLL_EXPORT AdministratorActions
{
public:
    bool writeFile(const std::string& path, const std::string& mode, const QByteArray& content) const;
    // Refuses a path holding a double quote, a percent sign or a control
    // character.
    bool createFolder(const std::string& path, const std::string& mode) const;
    bool setPathPermissions(const std::string& path, const std::string& mode) const;
};
