/*
 * Places the font file's bytes in the library's read-only data at build time and hands out their
 * address and size.
 */
#include "EmbeddedFont.h"

// QOV_EMBEDDED_FONT_FILE is the typeface's path, set by the build.
#define QOV_STRINGIFY_(x) #x
// The second level expands the macro to its path before # quotes it; one level would quote the
// macro's name.
#define QOV_STRINGIFY(x) QOV_STRINGIFY_(x)

__asm__(".section .rodata.qov_font,\"a\",@progbits\n"
        ".balign 16\n"
        ".hidden qovEmbeddedFontBegin\n"
        ".hidden qovEmbeddedFontEnd\n"
        "qovEmbeddedFontBegin:\n"
        ".incbin \"" QOV_STRINGIFY(QOV_EMBEDDED_FONT_FILE) "\"\n"
                                                           "qovEmbeddedFontEnd:\n"
                                                           ".previous\n");

// Declared as arrays because the label's address is the data itself; a pointer declaration would
// read font bytes as an address.
extern "C" const uint8_t qovEmbeddedFontBegin[];
extern "C" const uint8_t qovEmbeddedFontEnd[];

namespace QovPhotoshopPlugin {

const uint8_t* embeddedFontData()
{
    return qovEmbeddedFontBegin;
}

size_t embeddedFontSize()
{
    return size_t(qovEmbeddedFontEnd - qovEmbeddedFontBegin);
}

} // namespace QovPhotoshopPlugin
