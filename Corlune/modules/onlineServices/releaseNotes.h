#pragma once

// Release notes come from the network: before they are shown, only a small
// set of text tags is kept (paragraphs, line breaks, emphasis, lists,
// headings, spans and links), with no attribute but "class" and an https
// "href"; scripts, images, frames and every other tag go, and the style
// element is replaced by the program's own style sheet.

#include <QString>

namespace QOV_ztnv7 {

QString sanitizeReleaseNotes(const QString& html, const QString& styleSheet);

} // namespace QOV_ztnv7
