#pragma once

// Reads the time machine's decades file into a model: one decade per
// "decade" element, with its localised name, its films ("decade_films") and
// its events ("events"; each with picture and thumbnail file names, credit
// line, matching films and title and description per language).

#include <QDir>
#include <QString>

class CTimeMachineModel;

namespace TimeMachineUtils {

// The program's own file.
inline constexpr char kDecadesFile[] = ":/timeMachine/decadesInfo.xml";

// Reads the program's own file with the interface language (English when
// none was chosen yet) and the installed pictures folder.
void fillTimeMachineDataModel(CTimeMachineModel* model);

// Reads `path`. `language` picks "name_<language>" over "name" and the
// "title_<language>"/"description_<language>" texts (no other fallback);
// picture names are resolved in `imagesDir`. A file that cannot be opened
// leaves the model empty (logged); malformed XML stops the reading and keeps
// the decades read before it.
void fillTimeMachineDataModel(CTimeMachineModel* model, const QString& path, const QString& language,
                              const QDir& imagesDir);

} // namespace TimeMachineUtils
