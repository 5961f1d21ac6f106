#pragma once

// The "--shots DIR" option of the picture-taking demos: the folder the
// pictures go to, made when missing.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <optional>

namespace QovTools {

// The folder, or nothing (with a line on stderr naming `tool`) when the option
// is missing or the folder cannot be made.
inline std::optional<QDir> shotsFolder(const QCoreApplication& app, const char* tool)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("shots"), QStringLiteral("the folder for the pictures"), QStringLiteral("dir")});
    parser.process(app);
    const QDir folder(parser.value(QStringLiteral("shots")));
    if (!parser.isSet(QStringLiteral("shots")) || !QDir().mkpath(folder.path())) {
        QTextStream(stderr) << tool << ": --shots DIR is needed\n";
        return std::nullopt;
    }
    return folder;
}

} // namespace QovTools
