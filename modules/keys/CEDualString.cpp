#include "CEDualString.h"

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
