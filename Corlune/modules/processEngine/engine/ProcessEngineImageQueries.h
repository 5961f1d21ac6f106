#pragma once

// The document engine's answers about the open image: its description,
// orientations, parameters, sizes, crop and horizon, point projections and
// its pixels (colour and grey level at a point, white balances). Each answer
// reads the open image's pool; without an image it is the default
// IProcessEngine gives. Main thread.

#include <correctionEngine/ImageOrientation.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/ValueArray.h>

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class CProcessEngineDocument;
namespace Qov {
class Color;
}

class CProcessEngineImageQueries final
{
public:
    explicit CProcessEngineImageQueries(const CProcessEngineDocument& document);

    // The orientation a render's parameters name in "OutputOrientation"; 1
    // when absent or unknown.
    static ImageOrientation orientationOfDictionary(const Qov::Dictionary& dictionary);

    // ---- Description ----
    int imageFlags() const;
    Qov::FileFormat inputFormat() const;
    Qov::SampleType inputImageSampleType() const;
    // The open photo's file has broken data its decoder went past: part of
    // the picture is missing. False without a photo.
    bool isInputImageDamaged() const;
    void getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const;
    // tagId: a Qov::Metadata::Tag; empty when the image has no such text.
    QString metadataValueAsText(int tagId) const;

    // ---- Orientation, parameters, geometry ----
    ImageOrientation currentImageRotation() const;
    ImageOrientation initialImageRotation() const;
    Qov::Dictionary beforeParameters() const;
    Qov::Dictionary afterParameters() const;
    bool isAfterImageModified() const;
    QSize originalImageSize() const;
    QSize sizeOfProcessedBeforeImage() const;
    QSize sizeOfProcessedAfterImage() const;
    Qov::ValueArray cropRect(bool oriented, bool fromToolBase) const;
    double keystoningHorizon(bool fromToolBase) const;
    QList<QPointF> projectPointCoordinates(const QList<QPointF>& points, const std::string& from, const std::string& to,
                                           int option) const;
    // direction 0: from the input picture to the output one.
    QList<QPointF> projectPointCoordinates(const QList<QPointF>& points, int direction, int option) const;

    // ---- Pixels ----
    std::vector<Qov::Metadata::WhiteBalanceEntry> whiteBalancePresets() const;
    std::optional<float> grayLevelAtPoint(const QPointF& point) const;
    // The three components of the colour around the point.
    Qov::ValueArray colorAtPoint(const QPointF& point) const;
    std::optional<Qov::Metadata::WhiteBalanceEntry> whiteBalanceFromColor(const Qov::Color& color) const;

private:
    const CProcessEngineDocument& m_document;
};
