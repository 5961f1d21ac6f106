/*
 * Keeps an ordered list of values in a block that copies share until one of them changes. Reads go
 * straight to the block, and writes detach first to get a block of their own. No block and a block
 * without values both mean empty, so Count tells, not the pointer.
 */
#include <Qov/ValueArray.h>

#include "invalidValue.h"
#include "lua/luaText.h"
#include "sharedData.h"

#include <vector>

namespace Qov {

class ValueArray::Impl : public Internal::CSharedData
{
public:
    std::vector<Value> m_values;
};

ValueArray::ValueArray(std::initializer_list<Value> values)
{
    if (values.size() > 0) {
        m_d = new Impl();
        m_d->m_values.assign(values.begin(), values.end());
    }
}

ValueArray::ValueArray(const ValueArray& other) noexcept
    : m_d(Internal::addRef(other.m_d))
{
}

ValueArray::ValueArray(ValueArray&& other) noexcept
    : m_d(other.m_d)
{
    // The source ends up empty and no longer releases the block.
    other.m_d = nullptr;
}

ValueArray& ValueArray::operator=(const ValueArray& other) noexcept
{
    Internal::assign(m_d, other.m_d);
    return *this;
}

ValueArray& ValueArray::operator=(ValueArray&& other) noexcept
{
    Internal::moveAssign(m_d, other.m_d);
    return *this;
}

ValueArray::~ValueArray()
{
    Internal::release(m_d);
}

int ValueArray::Count() const
{
    return m_d ? static_cast<int>(m_d->m_values.size()) : 0;
}

const Value& ValueArray::GetValueAtIndex(int index) const
{
    // Count is 0 without a block, so this test also keeps a null m_d from being used below.
    if (index < 0 || index >= Count())
        return Internal::invalidValue();
    return m_d->m_values[static_cast<size_t>(index)];
}

void ValueArray::Append(const Value& value)
{
    // Copy first: value may live inside this array's shared block.
    Value copy(value);
    Internal::detach(m_d)->m_values.push_back(std::move(copy));
}

void ValueArray::Append(Value&& value)
{
    // Moved out first, as push_back may reallocate the storage that value lives in.
    Value moved(std::move(value));
    Internal::detach(m_d)->m_values.push_back(std::move(moved));
}

bool ValueArray::SetValueAtIndex(int index, const Value& value)
{
    // Checked before detach, so a bad index neither copies nor creates a block.
    if (index < 0 || index >= Count())
        return false;
    Value copy(value);
    Internal::detach(m_d)->m_values[static_cast<size_t>(index)] = std::move(copy);
    return true;
}

void ValueArray::RemoveAll()
{
    Internal::release(m_d);
}

void ValueArray::Reserve(int count)
{
    // Creates the block when there is none, so m_d can be set while Count is 0.
    if (count > 0)
        Internal::detach(m_d)->m_values.reserve(static_cast<size_t>(count));
}

const Value* ValueArray::begin() const
{
    return m_d ? m_d->m_values.data() : nullptr;
}

const Value* ValueArray::end() const
{
    return m_d ? m_d->m_values.data() + m_d->m_values.size() : nullptr;
}

bool ValueArray::operator==(const ValueArray& other) const
{
    if (m_d == other.m_d)
        return true;
    if (Count() != other.Count())
        return false;
    if (!m_d || !other.m_d)
        return true; // both empty
    // Elements compare by Value's own rule, so NaN matches NaN.
    return m_d->m_values == other.m_d->m_values;
}

std::string ValueArray::StringRepr() const
{
    std::string out;
    Internal::appendArrayLiteral(out, *this, Internal::ELiteralLayout::Compact, 0);
    return out;
}

} // namespace Qov
