#pragma once

// The histogram of a rendered preview. Every lo-res preview and rotation
// render returns the target's output parameters, whose entry "HistogramData"
// ({"Peak": int, "Red"/"Green"/"Blue": byte arrays of 32-bit counts}) the
// document engine turns into a CHistogramData with
// histogramDataFromOutputParameters, keeps per side and hands to the
// histogram view.

#include <Qov/Dictionary.h>

#include <QSharedPointer>
#include <QVarLengthArray>

// The histogram view's channels.
enum HistogramChannel
{
    HistogramChannelRed = 2,
    HistogramChannelGreen = 4,
    HistogramChannelBlue = 8,
    HistogramChannelPeak = 16,
};

class CHistogramData
{
public:
    static constexpr int kMaxValues = 256;
    // Up to 256 counts are kept inside the object.
    using Channel = QVarLengthArray<int, kMaxValues>;

    // The peak set and three channels of 256 zero counts.
    explicit CHistogramData(int peak = 0);

    int peak() const { return m_peak; }
    // Red, green or blue; one shared empty channel for any other value.
    const Channel& channel(int channel) const;
    // Replaces red, green or blue by the first (at most 256) values; other
    // channels are ignored.
    void setChannel(int channel, const qint32* values, int count);
    // 0 for an index outside the channel.
    static int valueAt(int index, const Channel& values);
    // The peak for HistogramChannelPeak; else the ISO 3309 CRC-16 of the
    // channel's counts as bytes (an empty channel for other values).
    int signature(int channel) const;

private:
    int m_peak;
    Channel m_red;
    Channel m_green;
    Channel m_blue;
};

using CHistogramDataPtr = QSharedPointer<CHistogramData>;

// The histogram in the output parameters: three empty channels when
// "HistogramData" is missing; at most the first 256 counts of a channel.
CHistogramDataPtr histogramDataFromOutputParameters(const Qov::Dictionary& outputParameters);
