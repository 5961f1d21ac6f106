#pragma once

// The checks made before a file is rendered, so that a save that cannot
// succeed fails at once with the reason the user can act on, and the reason
// of a write that failed: the saver's, and the window's for a save it wrote
// itself, so both show the same failure the same way.

#include <interprocessApi/applicationCommands.h>

#include <QString>

// NoError when the input is there and the output can be written.
// mayReplace: the user chose to replace an existing output (Save, Save As);
// a batch only for outputs the user agreed to replace, never over an input.
ApplicationCommand::SaveErrorCode checkSaveTarget(const QString& inputPath, const QString& outputPath, bool mayReplace);

// The error code for a save that failed after these checks passed: the
// destination folder was removed or closed meanwhile, the disk filled up, or
// something else went wrong.
ApplicationCommand::SaveErrorCode codeForFailedWrite(const QString& outputPath);
