/*
 * Writes files and creates folders, giving each the access mode passed as octal text. Both
 * operations hand the mode to setPathPermissions and return false if it cannot be set.
 */
#include "administratorActions.h"

#include <loggerSupport/qovLog.h>

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path pathOf(const std::string& utf8)
{
    // Going through u8string makes the path be read as UTF-8 and not in the platform's narrow
    // encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool isSafeFolderPath(const std::string& path)
{
    return std::none_of(path.begin(), path.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall below 0x20, so
        // accented names would be refused without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '%' || byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

bool AdministratorActions::writeFile(const std::string& path, const std::string& mode, const QByteArray& content) const
{
    QFile file(QString::fromStdString(path));
    // Opening truncates an existing file, so its old content is gone even if a later step returns
    // false.
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_E("Cannot create file for writing: " << path);
        return false;
    }
    // The mode is applied to the open file's path first, so that a
    // read-only mode still lets this one write through the open handle.
    if (!setPathPermissions(path, mode))
        return false;
    return file.write(content) == content.size();
}

bool AdministratorActions::createFolder(const std::string& path, const std::string& mode) const
{
    // The empty path needs its own test, because none_of is true for an empty range.
    if (path.empty() || !isSafeFolderPath(path)) {
        LOG_E("Refusing folder path with quotes, percent signs or control characters: " << path);
        return false;
    }
    std::error_code error;
    // Creates missing parents too and accepts an existing folder; the mode below goes to the last
    // folder only.
    std::filesystem::create_directories(pathOf(path), error);
    if (error) {
        LOG_E("Cannot create folder " << path << " error: " << error.message());
        return false;
    }
    return setPathPermissions(path, mode);
}

bool AdministratorActions::setPathPermissions(const std::string& path, const std::string& mode) const
{
    // The text must start with an octal number, or stoi throws. The mask keeps the low twelve
    // bits: "100644" gives 0644.
    const int bits = std::stoi(mode, nullptr, 8);
    std::error_code error;
    std::filesystem::permissions(pathOf(path), static_cast<std::filesystem::perms>(bits & 07777),
                                 std::filesystem::perm_options::replace, error);
    if (error) {
        LOG_E("Cannot set permissions to folder " << path << " error: " << error.message());
        return false;
    }
    return true;
}
