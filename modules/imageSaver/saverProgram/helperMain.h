#pragma once

// The saver's one-file mode: started by the saver with this option, the
// program reads one save request line from its standard input, writes that
// file with its own engine, telling its progress on its standard output
// ("progress <percent>" lines), and ends with the file's error code. A line
// "cancel" or the end of its input (the saver went away) stops the render;
// it also ends at once with the saver.

class QCoreApplication;

inline constexpr char kHelperModeOption[] = "--save-one";
inline constexpr char kHelperCancelLine[] = "cancel\n";
inline constexpr char kHelperProgressPrefix[] = "progress ";

int runHelper(QCoreApplication& app);
