/*
 * Builds the tone and colour operations as one list, pairing a name with a newly made object. The
 * names are plain strings written by hand here, apart from the name each operation registers for
 * itself in its own source, so renaming an operation means changing both places. The objects are
 * only default-constructed at this point; their prepare() has to run before they process pixels.
 */
#include <QovEngineOps/toneOperations.h>

#include <QovEngineOps/channelMixerOperation.h>
#include <QovEngineOps/colorFilterOperation.h>
#include <QovEngineOps/colorModeOperation.h>
#include <QovEngineOps/contrastEnhancementOperation.h>
#include <QovEngineOps/contrastOperation.h>
#include <QovEngineOps/exposureOperation.h>
#include <QovEngineOps/hazeRemovalOperation.h>
#include <QovEngineOps/highlightRecoveryOperation.h>
#include <QovEngineOps/hslOperation.h>
#include <QovEngineOps/lightingOperation.h>
#include <QovEngineOps/microContrastOperation.h>
#include <QovEngineOps/noiseRemovalOperation.h>
#include <QovEngineOps/rawDetailOperation.h>
#include <QovEngineOps/splitToningOperation.h>
#include <QovEngineOps/toneCurveOperation.h>
#include <QovEngineOps/vibrancyOperation.h>
#include <QovEngineOps/whiteBalanceOperation.h>

namespace Qov {

// Each call makes its own set of objects. Operations such as white balance, vibrancy and tone
// curve keep what prepare() worked out in members, so two lists can be prepared with different
// parameters without disturbing each other.
std::vector<CToneOperationEntry> createToneOperations()
{
    std::vector<CToneOperationEntry> list;
    // The sequence agrees with the registered order keys: whiteBalance has 1000, vibrancy 1800 and
    // toneCurve 2200, and they stand in that order here.
    list.push_back({"whiteBalance", std::make_unique<CWhiteBalanceOperation>()});
    list.push_back({"exposure", std::make_unique<CExposureOperation>()});
    list.push_back({"highlightRecovery", std::make_unique<CHighlightRecoveryOperation>()});
    list.push_back({"lighting", std::make_unique<CLightingOperation>()});
    list.push_back({"hazeRemoval", std::make_unique<CHazeRemovalOperation>()});
    list.push_back({"contrast", std::make_unique<CContrastOperation>()});
    list.push_back({"microContrast", std::make_unique<CMicroContrastOperation>()});
    list.push_back({"contrastEnhancement", std::make_unique<CContrastEnhancementOperation>()});
    list.push_back({"vibrancy", std::make_unique<CVibrancyOperation>()});
    list.push_back({"hsl", std::make_unique<CHslOperation>()});
    list.push_back({"channelMixer", std::make_unique<CChannelMixerOperation>()});
    list.push_back({"colorFilter", std::make_unique<CColorFilterOperation>()});
    list.push_back({"colorMode", std::make_unique<CColorModeOperation>()});
    list.push_back({"toneCurve", std::make_unique<CToneCurveOperation>()});
    list.push_back({"splitToning", std::make_unique<CSplitToningOperation>()});
    list.push_back({"noiseRemoval", std::make_unique<CNoiseRemovalOperation>()});
    list.push_back({"rawDetail", std::make_unique<CRawDetailOperation>()});
    return list;
}

} // namespace Qov
