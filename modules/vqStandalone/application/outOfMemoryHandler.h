#pragma once

// The new-handler of the program: the first allocation failure after each
// arming writes "Out Of Memory!!!!!" to the log, and every failure surfaces
// as std::bad_alloc to the code that asked for the memory.
//
// Only operator new reaches the handler on Linux; a failing malloc() returns
// null to its caller as usual.

// Installs the handler (replacing any other) and arms the log line.
void installOutOfMemoryHandler();
// Arms the log line again (after each opened image).
void enableOutOfMemoryLogging();
// The handler itself; never returns normally.
[[noreturn]] void OutOfMemoryHandler();
