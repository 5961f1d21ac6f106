/*
 * Holds a run of bytes in a block that copies share until one of them is resized or assigned anew.
 * A null block means empty, and so does a block resized to 0 bytes.
 */
#include <Qov/ByteArray.h>

#include "lua/luaText.h"
#include "sharedData.h"

#include <cstring>
#include <vector>

namespace Qov {

class ByteArray::Impl : public Internal::CSharedData
{
public:
    std::vector<uint8_t> m_bytes;
};

ByteArray::ByteArray(const void* data, size_t count)
{
    Assign(data, count);
}

ByteArray::ByteArray(const ByteArray& other) noexcept
    : m_d(Internal::addRef(other.m_d))
{
}

ByteArray::ByteArray(ByteArray&& other) noexcept
    : m_d(other.m_d)
{
    other.m_d = nullptr;
}

ByteArray& ByteArray::operator=(const ByteArray& other) noexcept
{
    Internal::assign(m_d, other.m_d);
    return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept
{
    Internal::moveAssign(m_d, other.m_d);
    return *this;
}

ByteArray::~ByteArray()
{
    Internal::release(m_d);
}

const uint8_t* ByteArray::Bytes() const
{
    return m_d && !m_d->m_bytes.empty() ? m_d->m_bytes.data() : nullptr;
}

size_t ByteArray::Count() const
{
    return m_d ? m_d->m_bytes.size() : 0;
}

void ByteArray::Assign(const void* data, size_t count)
{
    // Assigning nothing drops the block instead of keeping an empty one.
    if (!data || count == 0) {
        Internal::release(m_d);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A fresh block: the source may point into our own shared bytes.
    auto* fresh = new Impl();
    fresh->m_bytes.assign(bytes, bytes + count);
    // Released only after the copy, because data may point into this very block.
    Internal::release(m_d);
    m_d = fresh;
}

uint8_t* ByteArray::Resize(size_t count)
{
    // Detaches first, so copies keep their old bytes; added bytes are zero. Write through the
    // returned pointer before copying the array, since a copy shares the block.
    Internal::detach(m_d)->m_bytes.resize(count);
    return m_d->m_bytes.data();
}

bool ByteArray::operator==(const ByteArray& other) const
{
    if (m_d == other.m_d)
        return true;
    const size_t count = Count();
    // Bytes is null for an empty array, so memcmp is skipped at count 0.
    return count == other.Count() && (count == 0 || std::memcmp(Bytes(), other.Bytes(), count) == 0);
}

std::string ByteArray::StringRepr() const
{
    std::string out;
    Internal::appendByteArrayLiteral(out, *this);
    return out;
}

} // namespace Qov
