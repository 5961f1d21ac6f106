#pragma once

// The memory a file of the saver's work is expected to need while it is written, counted from its
// picture: what the save keeps whole (a decoded TIFF or camera raw, an output turned by its
// orientation) and the rows its streaming render keeps in flight, which grow with the width.

#include "saveRequest.h"

#include <QtGlobal>

struct SSaveMemory
{
    qint64 bytes = 0;
    // True when the save's orientation holds its output whole before writing it.
    bool holdsOutput = false;
};

SSaveMemory expectedSaveMemory(const SSaveRequest& request);
