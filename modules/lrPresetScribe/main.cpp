// LrPresetScribe <preset path> <id> <internal name> <title> <format> <dpi> <editor path>
//
// Writes the external-editor preset through which a catalogue host starts
// ztnv7 with an image. See README.md beside this file.

#include "scribeRun.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    std::string record;
    int exitCode = 1;
    // The run reports failures as its return value; what can still be thrown
    // here comes from the standard library (out of memory).
    try {
        exitCode = LrPresetScribe::runScribe(argc, argv, record);
    } catch (const std::exception& error) {
        record += std::string("Failed to do stuff: ") + error.what() + "\n";
    } catch (...) {
        record += "some exception was raised\n";
    }
    // Nothing reaches the console during the run: the record is printed once,
    // followed by an empty line, also after a failure.
    std::fwrite(record.data(), 1, record.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return exitCode;
}
