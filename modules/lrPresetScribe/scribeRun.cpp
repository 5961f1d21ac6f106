/*
 * Turns the program's arguments into a preset file while building a text record of the run. The
 * arguments are checked and echoed first, then the count, then the DPI, and only after that is the
 * target file touched. Each failure goes through fail, which adds the closing line and supplies
 * the exit code.
 */
#include "scribeRun.h"

#include "presetText.h"
#include "replaceFile.h"
#include "utf8Check.h"

#include <string_view>

namespace LrPresetScribe {

namespace {

constexpr int kExpectedArgc = 8; // the program's path and seven values

int fail(std::string& record, std::string_view reason)
{
    record += "Failed to do stuff: ";
    record += reason;
    record += '\n';
    return 1;
}

void recordLabelled(std::string& record, std::string_view label, const std::string& value)
{
    record += label;
    record += '\t';
    // The size counts bytes, not characters: a title of "é" in UTF-8 is recorded as 2.
    record += std::to_string(value.size());
    record += ' ';
    record += value;
    record += '\n';
}

} // namespace

int runScribe(int argc, const char* const argv[], std::string& record)
{
    record += "start\n";
    record += std::to_string(argc) + "\n";
    // Every argument is echoed before the count is checked, so a caller's
    // mistake shows in the record.
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // The first malformed argument ends the run before it is echoed, and later ones are not
        // looked at.
        if (!isValidUtf8(argument))
            return fail(record, "failed to convert utf-16LE to utf-8");
        record += argument;
        record += '\n';
    }
    // This check must stay ahead of the reads of argv[1] to argv[7] below.
    if (argc != kExpectedArgc)
        return fail(record, "insufficient number of args");

    const std::string path(argv[1]);
    // The initialisers are positional, so their order must match the fields of SPresetValues: uid
    // from argv[2] through editorPath from argv[7].
    const SPresetValues values{argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]};
    record += "Path:\t" + path + "\n";
    recordLabelled(record, "UID:", values.uid);
    recordLabelled(record, "Internal name:", values.internalName);
    recordLabelled(record, "Title:", values.title);
    recordLabelled(record, "Format:", values.format);
    recordLabelled(record, "DPI:", values.dpi);
    recordLabelled(record, "Editor Path:", values.editorPath);

    // The DPI goes into the preset without quotes, so a bad one has to stop the run before
    // replaceFile; the existing preset then stays as it was.
    if (!isValidDpi(values.dpi))
        return fail(record, "DPI must be a whole number from 1 to 65535");

    switch (replaceFile(path, presetLines(values))) {
    case EReplaceResult::Replaced:
        return 0;
    case EReplaceResult::CannotCreate:
        return fail(record, "failed to create file");
    case EReplaceResult::CannotWrite:
        return fail(record, "failed to write to file");
    }
    return fail(record, "failed to write to file");
}

} // namespace LrPresetScribe
