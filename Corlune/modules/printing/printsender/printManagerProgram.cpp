/*
 * Builds the print manager's path from the running application's folder and checks for an
 * executable file there.
 */
#include "printManagerProgram.h"

#include <QCoreApplication>
#include <QFileInfo>

QString printManagerProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ztnv7_printer");
}

bool isPrintManagerInstalled()
{
    const QFileInfo program(printManagerProgramPath());
    return program.isFile() && program.isExecutable();
}
