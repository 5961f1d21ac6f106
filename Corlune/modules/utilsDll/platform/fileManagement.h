#pragma once

// Files, folders, drives and processes: trash, free space, renaming, drive
// kinds, the display's colour profile, emptying and copying folder trees,
// comparing and validating names, stepping through a folder, and the
// version of a running program.

#include <utilsDll/utilsDllExport.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <string>

namespace QOV_ztnv7 {

namespace FileManagement {

enum ErrorCodes
{
    NoError = 0,
    TrashNotFound = 1,     // "Trash not found."
    MoveToTrashFailed = 2, // "File could not be moved to the trash."
};

enum CompareCondition
{
    FullPath = 0,         // cleaned paths
    FileName = 1,         // names with all suffixes
    CompleteBaseName = 2, // names without the last suffix
};

} // namespace FileManagement

// Settings key of the display's ICC profile file (a path; empty or absent
// when the display is treated as sRGB). A key "displayIccProfile/<screen
// name>" takes precedence for that screen.
UTILSDLL_EXPORT extern const QString kDisplayIccProfileKey;

// Moves the file or folder to the user's trash (freedesktop trash).
UTILSDLL_EXPORT FileManagement::ErrorCodes moveFileToTrash(const QString& path);

// Bytes available to the user on the file system holding the path; 0 on
// failure.
UTILSDLL_EXPORT qint64 availableDiskSpace(const QString& path);

// True when the path holds a character that stands for bytes of a file name
// that are no UTF-8 text (U+FFFD) and no file is found by it: the file it was
// read from cannot be reached by this name.
UTILSDLL_EXPORT bool hasUndecodableName(const QString& path);

// Renames a file or folder; fails when the new path exists.
UTILSDLL_EXPORT bool renameFile(const QString& oldPath, const QString& newPath);

// Folders carry no localised display names on this platform: always empty.
UTILSDLL_EXPORT QString getFolderLocalizedDisplayName(const QString& folder);

// True when the path lies on a network file system, or does not exist.
UTILSDLL_EXPORT bool isRemoteFileSystem(const QString& path);
// True when the path lies on a block device the kernel marks removable.
UTILSDLL_EXPORT bool isRemovableDrive(const QString& path);

// Path (UTF-8) of the colour profile of the display showing the main
// window, from the settings; empty when none is set or the file is gone.
UTILSDLL_EXPORT std::string GetIccProfileFilePathFromSystem();

// Removes everything inside the folder; subfolders are emptied but kept.
// Symbolic links are removed as links, never followed. Stops at the first
// failure; false then, or when the folder does not exist.
UTILSDLL_EXPORT bool removeDirectoryContent(const QDir& folder);

// Compares the parts that the condition names; an unknown condition counts
// as equal. Paths and names compare case-sensitively.
UTILSDLL_EXPORT bool isEqualFileOrDirNames(const QFileInfo& first, const QFileInfo& second,
                                           FileManagement::CompareCondition condition);
UTILSDLL_EXPORT bool isEqualFileOrDirNames(const QString& first, const QString& second,
                                           FileManagement::CompareCondition condition);

// Whether the text can be a file name (or, with isPath, a path) on every
// system the program's files travel to: no <>"|?* (nor :/\ in a name), no
// "..", no reserved device names (CON, NUL, COM1...), no name longer than
// 255 UTF-8 bytes, no path of 4096 bytes or more.
UTILSDLL_EXPORT bool validateFileName(const QString& text, bool isPath);

// Copies a file, or a folder with everything inside it (hidden entries
// included). Symbolic links inside the tree are copied as links, never
// followed. Fails when a target file exists or the target lies inside the
// source folder; stops at the first failure.
UTILSDLL_EXPORT bool copyRecursively(const QString& source, const QString& target);

// The file after or before the given one in its folder (files only, not
// hidden, by name ignoring case); empty at either end or when not found.
UTILSDLL_EXPORT QString getNextFilePath(const QString& filePath);
UTILSDLL_EXPORT QString getPreviouseFilePath(const QString& filePath);

// The cleaned path, for comparisons.
UTILSDLL_EXPORT QString normalizedFilePath(const QString& path);

} // namespace QOV_ztnv7

namespace UtilsDll {

// The version of a program file: four numbers, all 0 when unknown.
struct UTILSDLL_EXPORT BinaryVersion
{
    BinaryVersion() = default;
    BinaryVersion(int major, int minor, int patch, int build);

    // "major.minor.patch.build"; empty for the zero version.
    QString toString();

    QString m_text;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
    int m_build = 0;
};

// File name of the running program.
UTILSDLL_EXPORT QString currentProcessName();

// Version of the first running process with that file name. Program files
// carry no version resource here: our own programs report the build's
// version, any other program the zero version; so does a name that no
// running process has.
UTILSDLL_EXPORT BinaryVersion binaryFileVersionByProcessName(const QString& processName);

} // namespace UtilsDll
