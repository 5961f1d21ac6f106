#pragma once
// The window half of bench_curvesMasks: the editor window on the real
// engine with a 24-megapixel JPEG, timing how soon the preview shows a mask
// stroke, a curve-anchor drag and a local slider drag.

namespace CurvesMasksWindowBench {

// Prints its figures; 0 also when it could not run (said on stdout).
int run(int argc, char** argv);

} // namespace CurvesMasksWindowBench
