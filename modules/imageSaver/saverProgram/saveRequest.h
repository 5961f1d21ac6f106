#pragma once

// One file the saver is asked to write, and its text form for a helper
// process that writes it.

#include <Qov/SourceIdentity.h>

#include <QByteArray>
#include <QString>

#include <optional>

struct SSaveRequest
{
    QString inputFile;
    QString outputFile;
    QString dictionaryText;
    int jpegQuality = 90;
    bool tiff8Bit = false;
    bool tiffCompression = false;
    QString cafFile;
    // A batch names no calibration module: the saver finds the photo's.
    // Otherwise an empty cafFile means the photo shows none.
    bool findsModule = false;
    bool mayReplace = false;
    // Save and Save As: the input is read again only while it is the file the window read, whose
    // record is `source` (a file command without one is refused). A batch reads its files as
    // they are.
    bool checksSource = false;
    std::optional<Qov::CSourceIdentity> source;
};

// One line of compact JSON (no line break inside).
QByteArray saveRequestToLine(const SSaveRequest& request);
// Nothing for text that is not such a line or lacks the input or output.
std::optional<SSaveRequest> saveRequestFromLine(const QByteArray& line);
