#pragma once

// Where a batch writes each photo: the folder, the name and its numbering.
// A batch never writes over one of its own inputs, and two inputs never
// share an output: such a name gets " (2)", " (3)" before its extension.

#include <QString>
#include <QStringList>

enum class EBatchFormat
{
    Jpeg = 0,
    Tiff = 1,
};

struct SBatchOutputRules
{
    QString folder; // empty: each input's own folder
    QString suffix; // added to the base name
    EBatchFormat format = EBatchFormat::Jpeg;
};

// ".jpg" or ".tiff".
QString batchOutputExtension(EBatchFormat format);

// The "other folder" as typed: an absolute folder as it is; a relative one,
// or none, under the user's writable Pictures folder.
QString batchDestinationFolder(const QString& typedFolder);

// One output per input, in the inputs' order: the folder, the input's name
// up to its last dot (a.b.nef gives a.b), the suffix and the extension.
QStringList batchOutputPaths(const QStringList& inputs, const SBatchOutputRules& rules);
