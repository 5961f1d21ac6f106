#pragma once

// Camera-and-lens calibration data for the optical corrections, from Debian's lensfun database.
// A calibration module is one camera body with one lens; its id is a plain name of the form
// "L<number><text>_<revision>" ("L2748139201lf_001"): the number identifies the camera and lens
// (a stable hash of their names), the text names the data source and the revision counts updates.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qov::Codecs {

enum class EDistortionModel
{
    None,
    Poly3,
    Poly5,
    PtLens
};
enum class ETcaModel
{
    None,
    Linear,
    Poly3
};

// Corrections interpolated for one shot (focal length, aperture, distance).
struct CLensCorrection
{
    std::string moduleId;
    std::string cameraMaker;
    std::string cameraModel;
    std::string lensMaker;
    std::string lensModel;
    float cropFactor = 1.f;
    float focalMm = 0.f;
    EDistortionModel distortionModel = EDistortionModel::None;
    std::array<float, 3> distortion{}; // poly3: k1; poly5: k1, k2; ptlens: a, b, c
    bool hasVignetting = false;
    std::array<float, 3> vignetting{}; // pablo d'angelo model: k1, k2, k3 on the normalised radius
    ETcaModel tcaModel = ETcaModel::None;
    std::array<float, 6> tca{}; // linear: kr, kb; poly3: vr, vb, cr, cb, br, bb
};

struct CLensQuery
{
    std::string cameraMaker;
    std::string cameraModel;
    std::string lens;     // the EXIF lens name; empty picks the camera's fixed lens when it has one
    float focalMm = 0.f;  // 0 uses the lens's shortest focal length
    float aperture = 0.f; // 0 uses the widest aperture
    float distanceM = 1000.f;
};

// The lensfun database, loaded once per process; lookups are thread-safe.
class CLensDatabase final
{
public:
    // Starts the load when nothing has yet, and waits for it to end.
    static const CLensDatabase& instance();
    // Starts loading the database on a thread of its own (once), so that a caller who will need
    // it soon, such as the decode of a raw, does not wait for it later. Nothing starts it before
    // that: a program that opens no raw never parses it. The program's exit does not wait for a
    // load still running.
    static void loadInBackground();
    ~CLensDatabase();

    bool isLoaded() const;
    // The best matching module for the shot, or empty when camera or lens are unknown.
    std::optional<CLensCorrection> find(const CLensQuery& query) const;
    // Lens names that match the EXIF lens name for that camera, best first (for an ambiguity choice).
    std::vector<std::string> candidateLenses(const std::string& cameraMaker, const std::string& cameraModel,
                                             const std::string& lens) const;

private:
    CLensDatabase();
    struct CPrivate;
    std::unique_ptr<CPrivate> m_d;
};

// Builds a module id from its parts; false when the text is not 1..99 letters or the revision is 0.
bool makeModuleId(uint32_t number, const std::string& text, uint32_t revision, std::string& id);
// Splits a module id ("<capital letter><number><text>_<revision>", ours or another source's) into
// number, text and revision; false when it does not have that form.
bool parseModuleId(const std::string& id, uint32_t& number, std::string& text, uint32_t& revision);

} // namespace Qov::Codecs
