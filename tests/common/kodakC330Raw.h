#pragma once

// A camera raw of the Kodak C330 made from a photo: the camera writes its picture as rows of luma
// and chroma (4:2:2, 1232 x 912 bytes pairs, no header), which LibRaw knows by the file's size alone.
// The photo is scaled to the frame and converted the way the camera's raw is read back.

#include <QString>

namespace QovTest {

// Writes `rawPath` (any raw name, e.g. .kdc) from the photo at `photoPath`; false when the photo
// cannot be read or the file cannot be written.
bool writeKodakC330Raw(const QString& photoPath, const QString& rawPath);

} // namespace QovTest
