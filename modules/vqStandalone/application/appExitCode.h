#pragma once

// Init codes of the application's start-up and the process exit codes and
// result files they become.

#include <QString>

namespace AppInitCode {

constexpr int kRunEventLoop = 1;         // a launch-module start-up continues in the event loop
constexpr int kBatchDialogCancelled = 2; // Lightroom batch dialog ended with its result flag clear
constexpr int kPresetChosen = 3;         // batch preset-selection mode stored a preset
constexpr int kBatchDialogAccepted = 4;  // or the preset selection ended without a choice
constexpr int kMainWindowStarted = 5;
constexpr int kStartFailed = 7; // engine, launch module or main window failed
constexpr int kTerminateApp = 8;
constexpr int kSentToRunningInstance = 9;
constexpr int kAboutBoxShown = 10;

} // namespace AppInitCode

// The exit code of an init code that does not run the event loop: 2, 9 and
// 10 give 0, 3 gives 1, 7 gives -1, 8 gives 5, anything else (4, 6, 0,
// negative values) gives 2. The launcher tests code 9 before calling, so 9
// maps like any unlisted code here.
int exitCodeFromInitCode(int initCode);

// "<?xml version="1.0" encoding="UTF-8" ?><root><exitCode>N</exitCode></root>"
// in UTF-8 without a byte-order mark or line break, replacing the file's
// content. Nothing is written for an empty path; false when the file could
// not be written.
bool writeExitCodeXml(const QString& path, int exitCode);

// The exit code in decimal and nothing else, replacing the file's content.
bool writeExitCodeFile(const QString& path, int exitCode);
