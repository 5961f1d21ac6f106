#pragma once

#include <QString>

namespace QOV_ztnv7 {

// Shows a warning box about a missing program file, once per file per run,
// and only on the GUI thread of a widget application (through the widget
// library's hook); elsewhere it does nothing (the error line is already in
// the log).
void warnAboutProgramFileOnce(const QString& path, const QString& message);

} // namespace QOV_ztnv7
