#pragma once

#include <Qov/IWritableDictionary.h>

#include <QMetaType>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qov {

class Value;

// The framework's dictionary: 8-bit keys mapped to values, kept in ascending
// byte order of the keys. Copies are independent but share their entries
// until one of them changes (copy-on-write): a copy costs one atomic
// increment, and each thread may change its own copy while other threads use
// theirs. One dictionary object must not be changed on one thread while
// another thread uses that same object.
class QOVFRAMEWORK_EXPORT Dictionary final : public IWritableDictionary
{
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() noexcept = default;
    Dictionary(const Dictionary& other) noexcept;
    Dictionary(Dictionary&& other) noexcept;
    Dictionary& operator=(const Dictionary& other) noexcept;
    Dictionary& operator=(Dictionary&& other) noexcept;
    ~Dictionary() override;

    // Builds a dictionary from entries in any order; of entries with equal
    // keys the later one wins.
    static Dictionary FromEntries(std::vector<Entry> entries);

    int Count() const override;
    bool IsEmpty() const { return Count() == 0; }
    std::string StringRepr() const override;

    const Value& GetValueForKey(std::string_view key) const override;
    std::vector<std::string> GetKeys() const override;
    bool Apply(Applier& applier, int traversalOrder = 0) const override;
    std::string OrderedStringRepr(const std::string& prefix) const override;
    bool IsEqualTo(const IReadableDictionary& other) const override;

    void SetValueForKey(std::string_view key, const Value& value) override;
    void SetValueForKey(std::string_view key, Value&& value);
    bool RemoveValueForKey(std::string_view key) override;
    void RemoveAllValues() override;
    void AddEntriesFromDictionary(const IReadableDictionary& other) override;

    // Iteration over the entries in key order. Valid until the dictionary
    // changes or goes.
    const Entry* begin() const;
    const Entry* end() const;

    bool operator==(const Dictionary& other) const;

private:
    class Impl;
    Impl* m_d = nullptr;
};

} // namespace Qov

Q_DECLARE_METATYPE(Qov::Dictionary)

#include <Qov/Value.h>
