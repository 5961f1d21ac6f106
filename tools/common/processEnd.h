#pragma once

// The end of a command-line render whose output is written, closed and in its place (the save has
// renamed it there): the process ends without its teardown. Closing the engine, its worker threads
// and caches, and the platform plug-in (whose font database reads the whole font configuration as
// it goes) write nothing a user keeps and take longer than a small raw's decode.

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace QovTools {

// Removes the program's scratch folder (may be null), flushes what it printed and ends it with
// `status`.
[[noreturn]] inline void endWithoutTeardown(int status, QTemporaryDir* scratch = nullptr)
{
    if (scratch)
        scratch->remove();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace QovTools
