// The filter's entry point: the host calls it for each step of a filter run
// and for the about box. All the work is done in the start call: the whole
// picture goes to the connector, which runs the main program; the result
// comes back into the host's output buffer and the main program's
// parameters are recorded in the action step.

#include "AboutLauncher.h"
#include "ConnectorLoader.h"
#include "HostSuites.h"
#include "PluginHostInterface.h"

#include <support/PhotoshopPluginLogger.h>
#include <support/UserMessage.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace QovPluginHost;

namespace QovPhotoshopPlugin {

namespace {

constexpr int32_t kLargestSide = 30000;

// A failure that carries the host's result code.
struct SFilterFailure
{
    int32_t code;
};

CPhotoshopPluginLogger& filterLogger(const char* part)
{
    return CPhotoshopPluginLogger::instance(part);
}

struct SGeometry
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    uint64_t packedRowBytes = 0;
};

void setWholeImageRectangles(FilterRecord& record, const SGeometry& geometry)
{
    const Rect16 whole{0, 0, int16_t(record.imageSize.v), int16_t(record.imageSize.h)};
    record.inRect = record.outRect = record.maskRect = whole;
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = 2;
    record.inputRate = record.maskRate = 1;
    record.inputPadding = record.outputPadding = record.maskPadding = 0;
    if (BigDocumentData* big = record.bigDocumentData) {
        big->pluginUsing32BitCoordinates = 1;
        big->wholeSize32 = big->imageSize32;
        big->inRect32 = Rect32{0, 0, geometry.height, geometry.width};
        big->outRect32 = big->filterRect32 = big->maskRect32 = big->inRect32;
    }
}

void clearRectangles(FilterRecord& record)
{
    record.inRect = record.outRect = record.maskRect = Rect16{0, 0, 0, 0};
    if (BigDocumentData* big = record.bigDocumentData) {
        big->pluginUsing32BitCoordinates = 1;
        big->inRect32 = Rect32{0, 0, 0, 0};
        big->outRect32 = big->maskRect32 = big->inRect32;
    }
}

// Depth 8 or 16, 1 to 30000 pixels a side; -50 otherwise.
SGeometry checkedGeometry(const FilterRecord& record)
{
    SGeometry geometry;
    geometry.depth = record.depth;
    if (record.bigDocumentData != nullptr) {
        geometry.width = record.bigDocumentData->imageSize32.h;
        geometry.height = record.bigDocumentData->imageSize32.v;
    } else {
        geometry.width = record.imageSize.h;
        geometry.height = record.imageSize.v;
    }
    if ((geometry.depth != 8 && geometry.depth != 16) || geometry.width < 1 || geometry.width > kLargestSide
        || geometry.height < 1 || geometry.height > kLargestSide)
        throw SFilterFailure{kResultParameterError};
    geometry.packedRowBytes = uint64_t(geometry.width) * 3 * uint64_t(geometry.depth / 8);
    return geometry;
}

// The buffers the host gave after advanceState, rows at least a packed row.
void checkBuffers(const FilterRecord& record, const SGeometry& geometry)
{
    if (record.inData == nullptr || record.outData == nullptr
        || uint64_t(std::max(record.inRowBytes, 0)) < geometry.packedRowBytes
        || uint64_t(std::max(record.outRowBytes, 0)) < geometry.packedRowBytes)
        throw SFilterFailure{kResultParameterError};
}

// The host's rows as the connector wants them, back to back: the host's own
// buffer when its rows are not padded, else one packed copy.
const uint8_t* packedInput(const FilterRecord& record, const SGeometry& geometry, std::vector<uint8_t>& copy)
{
    const uint8_t* in = static_cast<const uint8_t*>(record.inData);
    if (uint64_t(record.inRowBytes) == geometry.packedRowBytes)
        return in;
    copy.resize(geometry.packedRowBytes * uint64_t(geometry.height));
    for (int32_t row = 0; row < geometry.height; ++row)
        std::memcpy(copy.data() + uint64_t(row) * geometry.packedRowBytes, in + uint64_t(row) * record.inRowBytes,
                    geometry.packedRowBytes);
    return copy.data();
}

// The ICC profile handle locked for the run; its lock state restored after.
class CLockedProfile
{
public:
    CLockedProfile(CHostSuites& suites, Handle profile)
        : m_suites(suites)
        , m_profile(profile)
    {
        if (m_profile == nullptr)
            return;
        const int32_t size = suites.handles().size(profile);
        suites.handles().setLock(profile, true, &m_address, &m_oldLock);
        m_size = m_address != nullptr && size > 0 ? uint64_t(size) : 0;
    }
    ~CLockedProfile()
    {
        if (m_profile != nullptr) {
            char* address = nullptr;
            bool state = false;
            m_suites.handles().setLock(m_profile, m_oldLock, &address, &state);
        }
    }
    const uint8_t* data() const { return m_size != 0 ? reinterpret_cast<const uint8_t*>(m_address) : nullptr; }
    uint64_t size() const { return m_size; }

private:
    CHostSuites& m_suites;
    Handle m_profile = nullptr;
    char* m_address = nullptr;
    bool m_oldLock = false;
    uint64_t m_size = 0;
};

int32_t runStart(FilterRecord& record, CHostSuites& suites)
{
    CPhotoshopPluginLogger& logger = filterLogger("Filter-application");
    // Everything is checked before the host is asked for data or anything
    // runs: a refused document leaves the output as the host filled it.
    const SGeometry geometry = checkedGeometry(record);
    setWholeImageRectangles(record, geometry);
    if (record.advanceState != nullptr)
        record.advanceState();
    checkBuffers(record, geometry);

    CConnectorLoader loader(logger);
    const SConnectorFunctions* connector = loader.load();
    if (connector == nullptr)
        return kResultFilterBadParameters;

    std::vector<uint8_t> packedCopy;
    const uint8_t* input = packedInput(record, geometry, packedCopy);
    CLockedProfile profile(suites, record.iCCprofileData);
    const std::string xmp = suites.readHostXmp();
    const std::string path = suites.retrieveImageFileName(&record, logger);
    SScriptParameters parameters;
    if (suites.isPlayingAction())
        parameters = suites.readScriptParameters(record.descriptorParameters, logger);
    const std::string version = suites.hostVersionText();

    QovConnectorApp* app = connector->createPhotoshopPluginApplication(
        version, path, xmp, parameters.showUI, input, geometry.width, geometry.height, geometry.depth, profile.data(),
        profile.size(), reinterpret_cast<const uint8_t*>(parameters.buffer.get()), parameters.size);
    if (app == nullptr)
        return kResultFilterBadParameters;
    logger.write("CPhotoshopPluginApplication created in filter plug-in for starting Standalone app");
    const int32_t code = connector->doStart(app);
    if (code != 0)
        return code;

    // A result of another size than the document is refused before anything
    // is written or recorded.
    int32_t width = 0, height = 0;
    uint64_t bytes = 0;
    const bool otherSize = connector->getSize(app, &width, &height);
    const uint8_t* result = connector->getImageData(app, &bytes);
    if (otherSize || (result != nullptr && bytes != geometry.packedRowBytes * uint64_t(geometry.height))) {
        logger.write("Result of another size refused: " + std::to_string(width) + " x " + std::to_string(height));
        connector->deleteImageData(app);
        return kResultParameterError;
    }
    if (result == nullptr || bytes == 0)
        return kResultOutOfMemory;
    logger.write("CPhotoshopPluginApplication created in filter plug-in for setting image data to PS");

    parameters = SScriptParameters();
    const uint8_t* pluginData = nullptr;
    uint64_t pluginDataSize = 0;
    connector->getPluginData(app, &pluginData, &pluginDataSize);
    if (pluginData != nullptr && pluginDataSize > 0) {
        // Up to the first null character, never past the buffer.
        const std::string text(reinterpret_cast<const char*>(pluginData),
                               strnlen(reinterpret_cast<const char*>(pluginData), pluginDataSize));
        suites.writeScriptParameters(text.c_str(), record.descriptorParameters, logger);
    }

    uint8_t* out = static_cast<uint8_t*>(record.outData);
    for (int32_t row = 0; row < geometry.height; ++row)
        std::memcpy(out + uint64_t(row) * uint64_t(record.outRowBytes),
                    result + uint64_t(row) * geometry.packedRowBytes, geometry.packedRowBytes);
    logger.write("Image data set to PS in Filter plug-in");
    connector->deleteImageData(app);
    return 0;
}

int32_t start(FilterRecord* record)
{
    if (record == nullptr)
        return kResultParameterError;
    CHostSuites suites(record->sSPBasic);
    try {
        return runStart(*record, suites);
    } catch (const SFilterFailure& failure) {
        return failure.code;
    } catch (...) {
        // A suite the host refused, memory, anything else.
        return kResultFilterBadParameters;
    }
}

int32_t about()
{
    const std::string message = launchApplicationToShowAboutDialog(filterLogger("Filter-about"));
    if (!message.empty())
        showUserMessage("Qov Tintora 7", message, false);
    return 0;
}

} // namespace

} // namespace QovPhotoshopPlugin

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* parameterBlock,
                                                                  intptr_t* /*data*/, int16_t* result)
{
    using namespace QovPhotoshopPlugin;
    int32_t code = 0;
    try {
        switch (selector) {
        case kSelectorAbout:
            code = about();
            break;
        case kSelectorStart:
            code = start(static_cast<FilterRecord*>(parameterBlock));
            break;
        case kSelectorContinue:
            if (parameterBlock != nullptr)
                clearRectangles(*static_cast<FilterRecord*>(parameterBlock));
            break;
        default:
            break;
        }
    } catch (...) {
        code = kResultFilterBadParameters;
    }
    if (result != nullptr)
        *result = int16_t(uint16_t(uint32_t(code) & 0xffff));
}
