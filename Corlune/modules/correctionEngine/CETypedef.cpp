#include "CETypedef.h"

#include <loggerSupport/qovLog.h>

namespace {

// Holds one reference to the shared empty block for the life of the program.
// Handles that outlive this holder keep the block alive through their own
// references, so the order of static destruction does not matter.
class CEmptyKeyHolder
{
public:
    CEmptyKeyHolder()
        : m_data(new CCEDualStringData)
    {
        m_data->refCount.store(1, std::memory_order_relaxed);
    }
    ~CEmptyKeyHolder()
    {
        if (m_data->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_data;
    }
    CEmptyKeyHolder(const CEmptyKeyHolder&) = delete;
    CEmptyKeyHolder& operator=(const CEmptyKeyHolder&) = delete;

    CCEDualStringData* data() const { return m_data; }

private:
    CCEDualStringData* m_data;
};

// Built on first use, so keys made during static initialisation of any
// translation unit find it.
CCEDualStringData* emptyBlock()
{
    static CEmptyKeyHolder holder;
    return holder.data();
}

} // namespace

CCEDualString::CCEDualString() noexcept
    : m_data(emptyBlock())
{
    retain(m_data);
}

CCEDualString::CCEDualString(const char* text)
    : m_data(new CCEDualStringData)
{
    try {
        m_data->stdString = text ? std::string(text) : std::string();
        m_data->qString = QString::fromStdString(m_data->stdString);
    } catch (...) {
        delete m_data;
        throw;
    }
    retain(m_data);
}

CCEDualString::CCEDualString(const CCEDualString& other) noexcept
    : m_data(other.m_data)
{
    retain(m_data);
}

CCEDualString::CCEDualString(CCEDualString&& other) noexcept
    : CCEDualString(static_cast<const CCEDualString&>(other))
{
}

CCEDualString& CCEDualString::operator=(const CCEDualString& other) noexcept
{
    if (m_data != other.m_data) {
        retain(other.m_data);
        release(m_data);
        m_data = other.m_data;
    }
    return *this;
}

CCEDualString& CCEDualString::operator=(CCEDualString&& other) noexcept
{
    return *this = static_cast<const CCEDualString&>(other);
}

CCEDualString::~CCEDualString()
{
    release(m_data);
}

bool CCEDualString::operator==(const CCEDualString& other) const noexcept
{
    return m_data == other.m_data || m_data->qString == other.m_data->qString;
}

bool CCEDualString::operator!=(const CCEDualString& other) const noexcept
{
    return !(m_data->qString == other.m_data->qString);
}

int CCEDualString::useCount() const noexcept
{
    return m_data->refCount.load(std::memory_order_relaxed);
}

void CCEDualString::retain(CCEDualStringData* data) noexcept
{
    if (data)
        data->refCount.fetch_add(1, std::memory_order_relaxed);
}

void CCEDualString::release(CCEDualStringData* data) noexcept
{
    if (data && data->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete data;
}

void registerCCEDualStringMetaTypes()
{
    qRegisterMetaType<CCEDualString>("CCEDualString");
    qRegisterMetaType<CCEDualStringsList>("CCEDualStringsList");
}

namespace {

// Logs a buffer that the framework could not make.
void checkNewBuffer(const PixelDataPtr& pixels)
{
    ASSERT_BARE(pixels);
    if (pixels)
        ASSERT_BARE(pixels->GetStatus() == Qov::PixelData::kStatusOK);
}

void releaseImageHandle(void* handle)
{
    delete static_cast<PixelDataPtr*>(handle);
}

} // namespace

PixelDataPtr::PixelDataPtr(int width, int height, Qov::SampleType sampleType)
    : QSharedPointer<Qov::PixelData>(new Qov::PixelData(sampleType, Qov::kSampleLayoutRGB, width, height))
{
    checkNewBuffer(*this);
}

PixelDataPtr::PixelDataPtr(const Qov::Size& size, Qov::SampleType sampleType)
    : PixelDataPtr(size.Width(), size.Height(), sampleType)
{
}

PixelDataPtr::PixelDataPtr(Qov::PixelData* pixelData)
    : QSharedPointer<Qov::PixelData>(pixelData)
{
}

uint8_t* PixelDataPtr::buffer() const
{
    return isNull() ? nullptr : data()->Buffer(0);
}

QImage PixelDataPtr::toQImage(int expectedLayout, QImage::Format format) const
{
    const Qov::PixelData* pixels = data();
    if (!pixels || pixels->GetStatus() != Qov::PixelData::kStatusOK || !pixels->Buffer(0))
        return {};
    ASSERT_BARE(pixels->SampleLayout() == expectedLayout);

    // A row of the requested format must fit in one row of the buffer, or the
    // image would read past the buffer's end.
    const int bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 rowBytes = (qint64(pixels->Width()) * bitsPerPixel + 7) / 8;
    const qint64 stride = qint64(pixels->Stride());
    ASSERT_X_RETURN_VALUE(format != QImage::Format_Invalid && bitsPerPixel > 0 && rowBytes <= stride,
                          "Rows of " << stride << " bytes are too short for " << pixels->Width()
                                     << " pixels of QImage format " << int(format),
                          QImage());

    auto* handle = new PixelDataPtr(*this);
    QImage image(static_cast<const uchar*>(pixels->Buffer(0)), pixels->Width(), pixels->Height(),
                 qsizetype(stride), format, &releaseImageHandle, handle);
    if (image.isNull())
        delete handle;
    return image;
}
