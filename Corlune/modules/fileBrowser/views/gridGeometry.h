#pragma once

// The arithmetic of the thumbnail grid: square cells between a tenth and a
// half of the available width W, grown a little so the leftover width is
// spread over the columns. Integer pixels throughout. Below 10 px of width a
// cell is still 1 px wide, so nothing divides by zero.

namespace FileBrowserGrid {

int minVignetteSize(int availableWidth);
int maxVignetteSize(int availableWidth);
// The cell side for a requested one: W = 1000 and 150 give 166 (6 columns).
int fittedVignetteSize(int availableWidth, int requested);
// The columns that cells of the fitted side make, rounded to the nearest.
int columnsCount(int availableWidth, int requested);

} // namespace FileBrowserGrid
