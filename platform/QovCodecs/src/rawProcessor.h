#pragma once

// LibRaw with its whole-picture colour loops spread over all cores. The library's own build runs
// its white-balance scaling, camera-to-RGB matrix and the copy of the finished picture on one
// thread, a third of a large raw's decode; those results equal the library's own, value for value.
// A plain red-green-blue Bayer mosaic is demosaiced by demosaicBayer (<QovCodecs/bayerDemosaic.h>)
// instead of the library's AHD, which takes several times as long for a picture within a fraction
// of a level of it; other sensors keep the library's own. A DNG of lossy JPEG tiles has its tiles
// decoded on all cores (the library decodes them one after the other), into the same values.

#include <libraw/libraw.h>

#include <cstddef>
#include <cstdint>

namespace Qov::Codecs::Internal {

// A large picture not yet written, asked for in huge pages: it then takes a few faults a
// megabyte instead of hundreds, which on a busy or virtual machine cost more than writing it.
// Nothing for a picture under 4 MiB.
void adviseHugePages(void* memory, size_t bytes);

class CRawProcessor final : public LibRaw
{
public:
    CRawProcessor();

    // After unpack: the picture dcraw_process works on, laid out ahead in huge pages where the
    // library would copy a whole-pixel picture into fresh memory one small page at a time.
    void prepareImage();

    // Before dcraw_process: the caller will take the picture with copyLinearImage, so where nothing
    // between the white balance and the camera matrix reads the pixels (a three-colour picture
    // with no mosaic, no highlight, median, exposure or aspect step), both are left to that copy,
    // which makes the three passes over the picture one.
    void fuseIntoLinearCopy() { m_fuseAllowed = true; }

    // After dcraw_process: the picture as 16-bit RGB rows `stride` bytes apart, equal to what
    // copy_mem_image writes, copied on all cores. False, with nothing written, where that copy
    // would brighten, flip or stretch the picture (the caller then uses copy_mem_image, after
    // finishPixels).
    bool copyLinearImage(uint16_t* out, size_t stride);

    // Applies what fuseIntoLinearCopy left for the copy to the library's own picture; nothing when
    // nothing was left.
    void finishPixels();

    // After opening `data` (the whole file, alive until unpack returns): a DNG of lossy JPEG
    // tiles is unpacked by parallelLossyDngLoad, and the luma and chroma rows of a Kodak C330 by
    // parallelKodakC330Load, instead of the library's own loaders.
    void decodeInParallel(const uint8_t* data, size_t size);

protected:
    static void interpolateBayer(void* processor);
    // Before the library's white balance: where it would measure the balance from the picture (no
    // balance recorded by the camera), the same measurement on all cores, handed to it as the
    // daylight balance it then keeps.
    static void measureWhiteBalance(void* processor);
    void copy_bayer(unsigned short cblack[4], unsigned short* dmaxp) override;
    void scale_colors_loop(float scale_mul[4]) override;
    void convert_to_rgb_loop(float out_cam[3][4]) override;

private:
    // The white balance and camera matrix left for the copy (fuseIntoLinearCopy).
    struct CDeferredColour
    {
        bool scale = false;   // the white balance is still to apply
        bool convert = false; // the camera matrix is still to apply (else raw colour)
        int blackOf[4]{};
        float gain[4]{};
        int colours = 3;
        float matrix[3][4]{};
    };

    bool canDeferScaling() const;
    static void fusedRun(const uint16_t (*source)[4], size_t count, const CDeferredColour& colour,
                         const uint16_t* curve, uint16_t* target);
    void scaleInPlace(const CDeferredColour& colour);
    void convertInPlace(const CDeferredColour& colour);

    // LibRaw's lossy DNG loader, the tiles spread over the cores; throws LibRaw's decode error
    // when a tile cannot be read, as the library's own loader does.
    void parallelLossyDngLoad();
    // LibRaw's Kodak C330 loader (rows of luma and chroma, two bytes a pixel), its rows spread over
    // the cores straight from the file's bytes.
    void parallelKodakC330Load();
    // False when the library's own loader of the C330 stays: rows packed another way, or a file
    // too short for them.
    bool readsKodakC330Rows() const;
    // The library's measurement of the balance over the picture, on all cores; false (nothing
    // changed) where the library's own stays.
    bool measureBalanceInParallel();

    // The file's own 8-bit-to-16-bit curves (its opcode list's MapPolynomial), one per colour;
    // false when it has none and the library's sRGB curve applies.
    bool readFileCurves(const uint8_t* data, size_t size);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_fileCurves = false;
    bool m_fuseAllowed = false;
    // The white-balance choices set aside while the library runs its balance on the measured one.
    bool m_balanceSetAside = false;
    int m_autoBalance = 0;
    int m_cameraBalance = 0;
    CDeferredColour m_deferred;
    uint16_t m_curves[3][256]{};
};

} // namespace Qov::Codecs::Internal
