#pragma once

// Start-up of the print manager program. Options, each with a value:
//   --standaloneCrashFlag <prefix>       crash-state key prefix (required)
//   --managerToSenderServerName <name>   server we write to (required)
//   --senderToManagerServerName <name>   server we read from (required)
//   --preferencesFile <path>             preferences of the run
//   --printFirstImageTo <file.pdf>       print the first complete image into
//                                        this PDF file and close (unattended
//                                        runs and tests)
// Exit codes: -1 when a required option is missing (nothing is logged, no
// state is written); 0 when the link cannot be opened; else the event
// loop's code, 0 on every orderly end.

#include <QCommandLineOption>
#include <QList>

QList<QCommandLineOption> addPrintManagerOptions();
int runPrintManager(int argc, char* argv[]);
