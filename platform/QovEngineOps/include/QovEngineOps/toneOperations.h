#pragma once

// The tone and colour operations in the order the engine runs them:
//
//  1. white balance          2. exposure            3. highlight recovery (raw)
//  4. lighting (tonal sliders, automatic light)     5. haze removal
//  6. contrast               7. micro-contrast      8. contrast enhancement
//  9. vibrancy              10. HSL (master saturation included)
// 11. channel mixer         12. colour filter      13. colour / black and white
// 14. tone curves           15. split toning       16. noise removal
// 17. raw smoothing and detail
//
// White balance and exposure work on scene light; the tonal operations
// follow; colour operations come before black and white so that they decide
// how colours turn into grey; curves and toning finish the look; noise
// removal and smoothing run last on the finished tones, where one strength
// suits shadows and highlights alike. The correction engine moves colour /
// black and white and split toning after its film rendering, so a B&W film
// sees colour and a toned B&W picture keeps its toning.

#include <QovPixelOperation/pixelOperation.h>

#include <memory>
#include <string_view>
#include <vector>

namespace Qov {

struct CToneOperationEntry
{
    std::string_view name;
    std::unique_ptr<IPixelOperation> operation;
};

// A fresh set of all operations, in the order above.
std::vector<CToneOperationEntry> createToneOperations();

} // namespace Qov
