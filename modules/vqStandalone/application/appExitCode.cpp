/*
 * Turns start-up init codes into process exit codes and writes an exit code to a file, as XML or
 * as a plain number. Both writers build their bytes first and leave the file handling to one
 * helper.
 */
#include "appExitCode.h"

#include <QFile>

namespace {

// Opening truncates the file, so "5" written over "-1" leaves "5" alone. A write that takes fewer
// bytes than given counts as a failure.
bool replaceFileContent(const QString& path, const QByteArray& content)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return file.write(content) == content.size();
}

} // namespace

int exitCodeFromInitCode(int initCode)
{
    switch (initCode) {
    case AppInitCode::kBatchDialogCancelled:
    case AppInitCode::kAboutBoxShown:
        return 0;
    case AppInitCode::kPresetChosen:
        return 1;
    case AppInitCode::kStartFailed:
        return -1;
    case AppInitCode::kTerminateApp:
        return 5;
    default:
        return 2;
    }
}

bool writeExitCodeXml(const QString& path, int exitCode)
{
    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")
                             + QStringLiteral("<root><exitCode>%1</exitCode></root>").arg(exitCode);
    return replaceFileContent(path, document.toUtf8());
}

bool writeExitCodeFile(const QString& path, int exitCode)
{
    return replaceFileContent(path, QByteArray::number(exitCode));
}
