/*
 * Copies the input pixels lying under the output tile, the default for operations that change
 * none.
 */
#include "operation.h"

#include <algorithm>

namespace Qov {

bool IOperation::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    (void)context;
    if (in.data == out.data)
        return true;
    // With in.x = 92 and out.x = 100, each row skips 8 pixels, or 24 floats.
    const int dx = out.x - in.x;
    const int dy = out.y - in.y;
    for (int y = 0; y < out.height; ++y)
        std::copy_n(in.row(y + dy) + size_t(dx) * 3, size_t(out.width) * 3, out.row(y));
    return true;
}

} // namespace Qov
