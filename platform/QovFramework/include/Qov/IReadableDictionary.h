#pragma once

#include <Qov/IDictionary.h>

#include <string>
#include <string_view>
#include <vector>

namespace Qov {

class Value;

// Read access to a dictionary of 8-bit keys and values.
class QOVFRAMEWORK_EXPORT IReadableDictionary : public IDictionary
{
public:
    // Visitor of the entries, handed to Apply.
    class QOVFRAMEWORK_EXPORT Applier
    {
    public:
        virtual ~Applier();
        // Called once per entry; return false to stop the traversal.
        virtual bool operator()(const std::string& key, const Value& value) = 0;
    };

    // The value under key, or an invalid value when the key is missing. The
    // reference stays valid until the dictionary changes or goes.
    virtual const Value& GetValueForKey(std::string_view key) const = 0;
    const Value& operator[](std::string_view key) const { return GetValueForKey(key); }

    // All keys, in traversal order 0 (ascending byte order).
    virtual std::vector<std::string> GetKeys() const = 0;

    // Calls applier for each entry until it returns false. Traversal order 0
    // (the only one) visits the keys in ascending byte order. Returns false
    // when the applier stopped the traversal.
    virtual bool Apply(Applier& applier, int traversalOrder = 0) const = 0;

    // One line per entry, in key order, each line starting with prefix:
    // "<prefix><key> = <value's StringRepr>". Meant for log lines.
    virtual std::string OrderedStringRepr(const std::string& prefix) const = 0;

    // Deep equality: the same keys with equal values. The default walks
    // both dictionaries through this interface.
    virtual bool IsEqualTo(const IReadableDictionary& other) const;

protected:
    IReadableDictionary() = default;
    IReadableDictionary(const IReadableDictionary&) = default;
    IReadableDictionary& operator=(const IReadableDictionary&) = default;
};

// Deep equality of any two dictionaries (IsEqualTo).
QOVFRAMEWORK_EXPORT bool operator==(const IReadableDictionary& a, const IReadableDictionary& b);

} // namespace Qov
