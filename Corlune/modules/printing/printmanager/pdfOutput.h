#pragma once

// Where a print goes when no printer is installed: Qt's PDF printer, writing
// into the user's documents folder.

#include <QString>

class QPrinter;

// A printer of the system is installed (CUPS, where present).
bool hasSystemPrinter();

// "<document name>.pdf" in the folder, or "<name> (2).pdf" and on when that
// exists: never an existing file. Characters a file name cannot hold become
// "_"; an empty name is "untitled".
QString newPdfPath(const QString& documentName, const QString& folder);

// The user's documents folder (made when missing).
QString documentsFolder();

// The resolutions offered for PDF output (Qt's PDF printer itself reports
// only 72 dpi), and the one chosen at first: at 1200 dpi an A4 page would be
// rendered at 139 megapixels.
QList<int> pdfResolutions();
inline constexpr int kDefaultPdfResolution = 300;
