#pragma once

// What every program of ours does first in main(), before it starts a
// thread or looks a folder up: the home folder settled, so that nothing is
// ever written below the root folder; the process's own reservations of
// address space bounded (the heaps' arenas, the threads' stacks), so that
// they stay small beside the pictures under an address-space limit; and the
// threads of Qt's global pool made while the system still gives them.

#include <utilsDll/utilsDllExport.h>

#include <QString>

#include <cstddef>

namespace QOV_ztnv7::ProcessStart {

// Heaps of their own that the threads may have at most; the allocator makes
// eight per core otherwise, each a reservation of 64 MiB.
constexpr int kHeapArenas = 4;
// The stack of every thread but the main one.
constexpr std::size_t kThreadStackBytes = std::size_t(2) << 20;

// The exit code of a start that could not have the threads it needs.
constexpr int kNoThreadsExitCode = 75;

// The home folder, the heaps, the stacks and the threads of Qt's global pool
// (made now and kept: see utilsDll/tasks/poolThreads.h). False when there is
// no home folder to use: a line on stderr, headed by the program's name, says
// why, and the program must end without writing anything. When the system
// gives fewer threads than the pool needs, a line says so and the process
// ends here with kNoThreadsExitCode.
UTILSDLL_EXPORT bool prepare(const char* programName);

// Makes HOME name the user's home folder: an unset or empty HOME is taken
// from the password database. A home folder is an absolute path of an
// existing folder other than the root folder; false, with the reason in
// `problem`, when HOME or the password database gives none. Cheap, so the
// storage locations ask too.
UTILSDLL_EXPORT bool settleHomeFolder(QString* problem = nullptr);

} // namespace QOV_ztnv7::ProcessStart
