/*
 * Turns the histogram entry of a render's output parameters into one peak and three channels of
 * counts. histogramDataFromOutputParameters makes the object with its peak, then readChannel
 * copies each byte array through an aligned buffer into setChannel, which resizes the channel to
 * what arrived.
 */
#include "HistogramData.h"

#include <Qov/ByteArray.h>

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

const CHistogramData::Channel& emptyChannel()
{
    static const CHistogramData::Channel empty;
    return empty;
}

void readChannel(const Qov::Dictionary& histogram, const char* key, int channel, CHistogramData& data)
{
    const Qov::ByteArray bytes = histogram.GetValueForKey(key).AsByteArray();
    // Whole counts only: 1024 bytes give 256, while 10 bytes give 2 and the last 2 bytes are
    // dropped. An empty array gives 0, which empties the channel the constructor had filled with
    // zeros.
    const size_t count = std::min<size_t>(bytes.Count() / sizeof(qint32), CHistogramData::kMaxValues);
    // The bytes need not be aligned for 32-bit reads.
    qint32 values[CHistogramData::kMaxValues];
    if (count > 0)
        std::memcpy(values, bytes.Bytes(), count * sizeof(qint32));
    data.setChannel(channel, values, static_cast<int>(count));
}

} // namespace

CHistogramData::CHistogramData(int peak)
    : m_peak(peak)
    , m_red(kMaxValues, 0)
    , m_green(kMaxValues, 0)
    , m_blue(kMaxValues, 0)
{
}

const CHistogramData::Channel& CHistogramData::channel(int channel) const
{
    switch (channel) {
    case HistogramChannelRed:
        return m_red;
    case HistogramChannelGreen:
        return m_green;
    case HistogramChannelBlue:
        return m_blue;
    default:
        return emptyChannel();
    }
}

void CHistogramData::setChannel(int channel, const qint32* values, int count)
{
    Channel* target = channel == HistogramChannelRed     ? &m_red
                      : channel == HistogramChannelGreen ? &m_green
                      : channel == HistogramChannelBlue  ? &m_blue
                                                         : nullptr;
    if (!target)
        return;
    // A negative count becomes 0; values is then not read and may be null.
    const int kept = std::clamp(count, 0, kMaxValues);
    target->resize(kept);
    if (kept > 0)
        std::memcpy(target->data(), values, size_t(kept) * sizeof(qint32));
}

int CHistogramData::valueAt(int index, const Channel& values)
{
    // A channel can hold fewer than 256 counts: with 100 stored, index 200 reads as 0.
    return index >= 0 && index < values.size() ? values[index] : 0;
}

int CHistogramData::signature(int channel) const
{
    if (channel == HistogramChannelPeak)
        return m_peak;
    const Channel& values = this->channel(channel);
    // Only 16 bits wide, so different signatures prove that the counts differ, but equal ones do
    // not prove them the same.
    return qChecksum(
        QByteArrayView(reinterpret_cast<const char*>(values.constData()), values.size() * qsizetype(sizeof(int))));
}

CHistogramDataPtr histogramDataFromOutputParameters(const Qov::Dictionary& outputParameters)
{
    const Qov::Dictionary histogram = outputParameters.GetValueForKey("HistogramData").AsDictionary();
    CHistogramDataPtr data(new CHistogramData(histogram.GetValueForKey("Peak").AsInt()));
    readChannel(histogram, "Red", HistogramChannelRed, *data);
    readChannel(histogram, "Green", HistogramChannelGreen, *data);
    readChannel(histogram, "Blue", HistogramChannelBlue, *data);
    return data;
}
