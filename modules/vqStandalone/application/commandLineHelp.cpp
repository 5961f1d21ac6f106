/*
 * Searches the arguments for a help or version request and builds the texts for them; printing is
 * left to the caller. The option lines come from one table, whose length is checked at compile
 * time against CommandLineOptions::kAll. Both texts end with a line feed.
 */
#include "commandLineHelp.h"

#include <keys/commandLineOptions.h>
#include <keys/interfaceConstants.h>
#include <utilsWidgets/appSetup/productVersion.h>

#include <iterator>

namespace CommandLineHelp {

namespace {

// One row of the option table. The name is stored without its leading dashes, which helpText()
// adds; an empty value marks an option shown without one.
struct SOptionLine
{
    const char* name;
    const char* value;
    const char* meaning;
};

// Every option of CommandLineOptions::kAll, in the order a user reads them.
constexpr SOptionLine kOptions[] = {
    {CommandLineOptions::kPreferencesFile, "<file>", "use this preferences file instead of the user's own"},
    {CommandLineOptions::kShowAbout, "", "show the about box, then exit"},
    {CommandLineOptions::kExitCodeFilePath, "<file>", "write the exit code into <file> when the program ends"},
    {CommandLineOptions::kAppResultXmlFilePath, "<file>",
     "write the exit code as XML into <file> (started by the catalogue host)"},
    {CommandLineOptions::kTerminateApp, "true", "exit at once"},
    {CommandLineOptions::kPluginName, "photoshop|lightroom", "start for the photo host or for the catalogue host"},
    {CommandLineOptions::kProcessImage, "<file>",
     "the photo host's exchange record, or the image the catalogue host edits"},
    {CommandLineOptions::kSaveImage, "<file>", "the file Save writes to"},
    {CommandLineOptions::kNoSaveDialog, "true", "closing saves the changes without asking"},
    {CommandLineOptions::kBatchMode, "true", "process the catalogue host's images as a batch"},
    {CommandLineOptions::kSession, "<id>", "the catalogue host's batch session"},
    {CommandLineOptions::kSelectPreset, "<text>", "let the user choose the batch's preset first"},
    {CommandLineOptions::kMakeCrashMenu, "true", "show the diagnostic crash entries (developer builds)"},
    {CommandLineOptions::kTouchImage, "<text>", "accepted and ignored"},
    {CommandLineOptions::kPerformanceFolder, "<folder>", "accepted and ignored"},
    {CommandLineOptions::kScript, "<file>", "accepted and ignored"},
    {CommandLineOptions::kScriptTimeout, "<ms>", "accepted and ignored"},
};
// Compares the counts, not the names, so adding or removing an option in kAll needs the matching
// row changed here too.
static_assert(std::size(kOptions) == CommandLineOptions::kAll.size(), "every accepted option is described");

} // namespace

Request requestOf(const QStringList& arguments)
{
    // Index 0 is the program path. The scan stops at the first match: "--version --help" gives
    // Version, and "-- --help" gives None because "--" comes first.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String(kEndOfOptions))
            return Request::None;
        if (argument == QLatin1String(kHelpOption) || argument == QLatin1String(kShortHelpOption))
            return Request::Help;
        if (argument == QLatin1String(kVersionOption))
            return Request::Version;
    }
    return Request::None;
}

QString helpText()
{
    QStringList lines;
    // Each empty string in the list becomes a blank line when the lines are joined.
    lines << QStringLiteral("Usage: ztnv7 [options] [--] [image or folder ...]") << QString()
          << QStringLiteral("Opens an image, or a folder in the file browser; several images go to batch processing.")
          << QStringLiteral("An option's value follows after a blank or an \"=\" (--name value, --name=value).")
          << QString() << QStringLiteral("Options:");
    const auto add = [&lines](const QString& left, const QString& meaning) {
        // The negative width pads on the right: "-h, --help" has 10 characters and gets 26 blanks.
        // A left part longer than 36 is not cut; it pushes its meaning further right.
        lines << QStringLiteral("  %1  %2").arg(left, -36).arg(meaning);
    };
    add(QLatin1String(kShortHelpOption) + QStringLiteral(", ") + QLatin1String(kHelpOption),
        QStringLiteral("print these options, then exit"));
    add(QLatin1String(kVersionOption), QStringLiteral("print the program's version, then exit"));
    for (const SOptionLine& option : kOptions) {
        QString left = QStringLiteral("--") + QLatin1String(option.name);
        // The blank is added together with the value, so an option without one gets just its
        // padding.
        if (option.value[0] != '\0')
            left += QLatin1Char(' ') + QLatin1String(option.value);
        add(left, QLatin1String(option.meaning));
    }
    add(QLatin1String(kEndOfOptions),
        QStringLiteral("end of the options: what follows is a file, even when it starts with a dash"));
    // An empty last element makes join() end the text with a line feed.
    lines << QString();
    return lines.join(QLatin1Char('\n'));
}

QString versionText()
{
    // The first arg() call fills %1 and %2 together and leaves %3 for the build number.
    return QStringLiteral("%1 %2 (build %3)\n")
        .arg(QLatin1String(InterfaceConstants::kProductTitle), QOV_ztnv7::productVersion())
        .arg(QOV_ztnv7::productBuildNumber());
}

} // namespace CommandLineHelp
