#pragma once

#include <Qov/QovFrameworkExport.h>

#include <initializer_list>
#include <string>

namespace Qov {

class Value;

// An ordered list of values (points of a tone curve, a crop rectangle, hue
// slices). Copies share their elements until one of them changes
// (copy-on-write), so copying is cheap and each thread may work on its own
// copy while others use theirs.
class QOVFRAMEWORK_EXPORT ValueArray
{
public:
    ValueArray() noexcept = default;
    ValueArray(std::initializer_list<Value> values);
    ValueArray(const ValueArray& other) noexcept;
    ValueArray(ValueArray&& other) noexcept;
    ValueArray& operator=(const ValueArray& other) noexcept;
    ValueArray& operator=(ValueArray&& other) noexcept;
    ~ValueArray();

    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // The element at index, or an invalid value when index is out of range.
    // The reference stays valid until this array changes or goes.
    const Value& GetValueAtIndex(int index) const;
    const Value& operator[](int index) const { return GetValueAtIndex(index); }

    void Append(const Value& value);
    void Append(Value&& value);
    // Replaces the element at index; false when index is out of range.
    bool SetValueAtIndex(int index, const Value& value);
    void RemoveAll();
    void Reserve(int count);

    // Iteration in order.
    const Value* begin() const;
    const Value* end() const;

    // Same count and equal elements in the same order.
    bool operator==(const ValueArray& other) const;

    // Deterministic text form: equal arrays give equal texts.
    std::string StringRepr() const;

private:
    class Impl;
    Impl* m_d = nullptr;
};

} // namespace Qov

#include <Qov/Value.h>
