#pragma once

// The system's own folders: the kernel's views of processes and devices
// (/proc, /sys, /dev) and the run-time state (/run). They hold no photos,
// and watching them would take a watch for every process or device folder,
// so the browser never scans them for images and the folder tree never
// watches them. Removable media mounted under /run/media are not among them.

#include <QString>

namespace FileBrowser {

// Whether the folder (an absolute path) is one of them or lies below one.
bool isSystemFolder(const QString& path);

} // namespace FileBrowser
