#pragma once

#include <QString>

// The print manager program, installed beside the main program.
QString printManagerProgramPath();
// Print is offered only when the print manager program is there to run it.
bool isPrintManagerInstalled();
