#pragma once

#include <Qov/Object.h>
#include <Qov/QovFrameworkExport.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Qov {

class Exif;
class Image;

// One calibration module: a camera body with a lens. The file ("<cid>.caf")
// is a text in the framework's Lua dialect naming them:
//
//   CalibrationModule = { cid = "L1234lf_001", maker = "Canon",
//     model = "Canon EOS 6D", lensMaker = "Canon",
//     lens = "Canon EF 24-105mm f/4L IS USM" }
//
// The optical data (distortion, vignetting, lateral chromatic aberration) come
// from Debian's lens database, interpolated for each shot's focal length and
// aperture. Reference counted; read-only after Load, so agents on several
// threads may share a module.
class QOVFRAMEWORK_EXPORT CalibrationModule : public Object
{
public:
    enum class DistortionModel
    {
        None,
        Poly3,
        Poly5,
        PtLens
    };
    enum class TCAModel
    {
        None,
        Linear,
        Poly3
    };

    // The corrections for one shot. Radii are normalised so half the shorter
    // side of the image is 1, as the lens database defines them.
    struct Correction
    {
        float focalMm = 0.f;
        float cropFactor = 1.f;
        DistortionModel distortionModel = DistortionModel::None;
        std::array<float, 3> distortion{}; // poly3: k1; poly5: k1, k2; ptlens: a, b, c
        bool hasVignetting = false;
        std::array<float, 3> vignetting{}; // k1, k2, k3 of 1 + k1 r^2 + k2 r^4 + k3 r^6
        TCAModel tcaModel = TCAModel::None;
        std::array<float, 6> tca{}; // linear: kr, kb; poly3: vr, vb, cr, cb, br, bb
    };

    // A module for the file at utf8Path; nothing is read before Load. option
    // is reserved (0).
    explicit CalibrationModule(const std::string& utf8Path, int option = 0);

    // Reads the file; true when it names a camera and lens the lens database
    // knows.
    bool Load();
    bool IsLoaded() const;
    // True when the EXIF camera and lens are this module's (image may be null).
    bool ValidateImage(const Exif& exif, const Image* image) const;
    bool ValidateImage(const std::shared_ptr<const Exif>& exif, const Image* image) const;
    // The corrections for the shot the EXIF data describe (focal length and
    // aperture; the lens's shortest focal length when missing). Empty when not
    // loaded.
    std::optional<Correction> GetCorrection(const Exif& exif) const;

    const std::string& GetPath() const;
    const std::string& GetId() const;
    const std::string& GetMaker() const;
    const std::string& GetModel() const;
    const std::string& GetLens() const;

    // Writes a module file (used to build the shipped modules and in tests).
    static bool WriteModuleFile(const std::string& utf8Path, const std::string& cid, const std::string& maker,
                                const std::string& model, const std::string& lensMaker, const std::string& lens);

protected:
    ~CalibrationModule() override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace Qov
