#pragma once

// What `ztnv7 --help` (or -h) prints: how the program is started and every
// option it takes; and what `ztnv7 --version` prints. Both are looked for
// before anything else starts (no window, no engine, no log file); "--" ends
// the options, so a file whose name starts with a dash is opened like any
// other.

#include <QString>
#include <QStringList>

namespace CommandLineHelp {

// The help options, the version option, and the argument after which
// everything is a file.
constexpr char kHelpOption[] = "--help";
constexpr char kShortHelpOption[] = "-h";
constexpr char kVersionOption[] = "--version";
constexpr char kEndOfOptions[] = "--";

// What the arguments after the program path ask for before a "--": the first
// of the help and version options given wins.
enum class Request { None, Help, Version };
Request requestOf(const QStringList& arguments);
// The texts printed for them.
QString helpText();
QString versionText();

} // namespace CommandLineHelp
