#pragma once

#include <Qov/IReadableDictionary.h>

namespace Qov {

// Write access to a dictionary of 8-bit keys and values.
class QOVFRAMEWORK_EXPORT IWritableDictionary : public IReadableDictionary
{
public:
    // Inserts the entry, or replaces the value of an existing key.
    virtual void SetValueForKey(std::string_view key, const Value& value) = 0;
    // Removes the entry; a missing key is no error. Returns whether an entry
    // was removed.
    virtual bool RemoveValueForKey(std::string_view key) = 0;
    virtual void RemoveAllValues() = 0;
    // Sets every entry of other into this dictionary; incoming entries
    // replace existing ones of the same key.
    virtual void AddEntriesFromDictionary(const IReadableDictionary& other) = 0;

protected:
    IWritableDictionary() = default;
    IWritableDictionary(const IWritableDictionary&) = default;
    IWritableDictionary& operator=(const IWritableDictionary&) = default;
};

} // namespace Qov
