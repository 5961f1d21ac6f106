#pragma once

// What `ztnv7 --help` prints: how the program is started and every option
// it takes. "--help" is looked for before anything else starts (no window,
// no engine, no log file); "--" ends the options, so a file whose name
// starts with a dash is opened like any other.

#include <QString>
#include <QStringList>

namespace CommandLineHelp {

// The help option, and the argument after which everything is a file.
constexpr char kHelpOption[] = "--help";
constexpr char kEndOfOptions[] = "--";

// Whether the arguments after the program path ask for the help (before a "--").
bool isHelpRequested(const QStringList& arguments);
// The text printed for it.
QString helpText();

} // namespace CommandLineHelp
