#pragma once

// A printer that has printed is not used again; its settings pass to the
// new printer through this snapshot. It never leaves the process.

#include <QByteArray>

class QPrinter;

QByteArray savePrinterSettings(QPrinter* printer);
void restorePrinterSettings(const QByteArray& snapshot, QPrinter* printer);
