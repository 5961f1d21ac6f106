/*
 * Chooses the output profile and converts working-space tiles to it. prepare() turns the
 * parameters into profile bytes, gets a shared conversion for them and keeps it with the hash of
 * those bytes; process() then runs that conversion over the rows. prepare() must come first,
 * because process() uses the conversion without a null test.
 */
#include "outputColourOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include <algorithm>

namespace Qov {

namespace {

// "Original" is the profile the file came with. A camera raw has none: its pixels were decoded into
// the linear working space, and linear levels would show dark wherever the profile is ignored and
// waste the 8-bit codes on the highlights, so a raw is delivered in sRGB.
bool sourceHasOwnProfile(const CPrepareContext& context)
{
    if (!context.sourceIcc || context.sourceIcc->empty() || context.rawCamera)
        return false;
    // A source whose profile is byte for byte the linear working profile counts as decoded raw
    // data, even when rawCamera is not set. The reference bytes are built once and kept.
    static const std::vector<uint8_t> decodedRaw = Codecs::CColourProfile::linearWorking().iccBytes();
    return *context.sourceIcc != decodedRaw;
}

// Gives the bytes of the chosen profile, or sRGB. ok turns false when the choice could not be
// honoured; "Original" without an own profile gives sRGB and stays ok.
std::vector<uint8_t> profileBytes(const std::string& choice, const std::string& path, const CPrepareContext& context,
                                  bool& ok)
{
    ok = true;
    if (choice == "Original" && sourceHasOwnProfile(context))
        return *context.sourceIcc;
    if (choice == "Custom") {
        std::vector<uint8_t> bytes;
        const Codecs::CStatus status = Codecs::readWholeFile(path, bytes);
        // A file that reads without error but exceeds 64 MiB falls back to sRGB too.
        if (status.ok() && bytes.size() <= 64u * 1024 * 1024)
            return bytes;
        engineLog(ELogLevel::Warning, "output colour: cannot read the profile \"%s\" (%s), sRGB is used", path.c_str(),
                  status.message.c_str());
        ok = false;
    } else if (choice != "sRGB" && choice != "Original" && !choice.empty()) {
        engineLog(ELogLevel::Warning, "output colour: unknown profile choice \"%s\", sRGB is used", choice.c_str());
        ok = false;
    }
    return srgbIcc();
}

} // namespace

bool COutputColourOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    std::string choice = Parameters::text(params, "OutputICCProfile", "sRGB");
    std::string path = Parameters::text(params, "OutputICCProfilePath");
    // In mode 2 the display choice replaces both choice and path, so an output path is not paired
    // with a display choice.
    if (context.mode == 2 && params.GetValueForKey("DisplayICCProfile").IsValid()) {
        choice = Parameters::text(params, "DisplayICCProfile", "sRGB");
        path = Parameters::text(params, "DisplayICCProfilePath");
    }
    bool ok = true;
    std::vector<uint8_t> bytes = profileBytes(choice, path, context, ok);
    CHasher hasher;
    hasher.add(bytes);
    // The stored hash belongs to the bytes in use. After a fallback it is that of sRGB, so an
    // unusable profile does not match and is tried and reported again on the next prepare.
    if (m_conversion && hasher.value() == m_profileHash)
        return ok;
    auto conversion = COutputConversion::shared(bytes);
    if (!conversion->isValid()) {
        engineLog(ELogLevel::Warning, "output colour: the %s profile is not a usable RGB profile, sRGB is used",
                  choice.c_str());
        ok = false;
        // The hash must follow the bytes, or hashParameters() would describe a profile that is not
        // in use.
        bytes = srgbIcc();
        hasher = CHasher();
        hasher.add(bytes);
        conversion = COutputConversion::shared(bytes);
    }
    m_conversion = std::move(conversion);
    m_profileHash = hasher.value();
    return ok;
}

bool COutputColourOperation::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    (void)context;
    const int dx = out.x - in.x;
    const int dy = out.y - in.y;
    for (int y = 0; y < out.height; ++y)
        m_conversion->convertRow(in.row(y + dy) + size_t(dx) * 3, out.row(y), uint32_t(out.width));
    return true;
}

} // namespace Qov
