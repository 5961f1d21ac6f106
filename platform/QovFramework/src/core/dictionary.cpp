/*
 * Keeps string keys and their values in one sorted block that copies share until one of them
 * changes. Readers search or walk the block directly; writers first detach to get a block of their
 * own, then keep it sorted. A null block and a block with no entries both mean empty. While a
 * DictionaryReadLog is active on a thread, reads there tell it which keys were looked up and
 * whether its root was read as a whole. Other dictionary types are compared and merged through the
 * abstract interface.
 */
#include <Qov/Dictionary.h>
#include <Qov/DictionaryReadLog.h>

#include "invalidValue.h"
#include "lua/luaText.h"
#include "sharedData.h"

#include <algorithm>

namespace Qov {

namespace {
// Known to Qt's type system by name as soon as the library is loaded, so
// queued connections naming "Qov::Dictionary" work before its first use.
[[maybe_unused]] const int kDictionaryMetaTypeId = qRegisterMetaType<Qov::Dictionary>("Qov::Dictionary");
} // namespace

// Entries sorted by key in ascending byte order: lookups are binary searches,
// traversal is deterministic and a copy is one block copy.
class Dictionary::Impl : public Internal::CSharedData
{
public:
    std::vector<Entry> m_entries;

    static bool keyLess(const Entry& entry, std::string_view key) { return std::string_view(entry.first) < key; }

    std::vector<Entry>::iterator lowerBound(std::string_view key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    }
    std::vector<Entry>::const_iterator find(std::string_view key) const
    {
        // lower_bound gives the first key not less than the wanted one, so the equality test tells
        // a hit from a neighbour: with keys a and c, looking for b lands on c.
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
        return it != m_entries.end() && it->first == key ? it : m_entries.end();
    }
};

namespace {
// The innermost log of this thread. Each log remembers the one it replaced, so logs must end in
// reverse order of creation.
thread_local DictionaryReadLog* t_readLog = nullptr;
} // namespace

DictionaryReadLog::DictionaryReadLog(const Dictionary& root)
    : m_outer(t_readLog)
{
    t_readLog = nullptr; // taking the root's address is no read
    m_root = root.begin();
    t_readLog = this;
}

DictionaryReadLog::~DictionaryReadLog()
{
    t_readLog = m_outer;
}

void DictionaryReadLog::NoteKey(std::string_view key)
{
    DictionaryReadLog* log = t_readLog;
    // Each key is kept once, in order of first lookup. Keys are noted whichever dictionary was
    // asked; only whole reads are tied to the root.
    if (log && std::find(log->m_keys.begin(), log->m_keys.end(), key) == log->m_keys.end())
        log->m_keys.emplace_back(key);
}

void DictionaryReadLog::NoteWhole(const void* dictionaryData)
{
    // The entries' address names the shared block: copies of the root share it.
    DictionaryReadLog* log = t_readLog;
    if (log && dictionaryData == log->m_root)
        log->m_whole = true;
}

IDictionary::~IDictionary() = default;
IReadableDictionary::Applier::~Applier() = default;

// With unique keys on both sides, equal counts and a match for each of our keys are enough: the
// other side has no room for an extra key.
bool IReadableDictionary::IsEqualTo(const IReadableDictionary& other) const
{
    if (this == &other)
        return true;
    if (Count() != other.Count())
        return false;
    class CCompare final : public Applier
    {
    public:
        explicit CCompare(const IReadableDictionary& other)
            : m_other(other)
        {
        }
        bool operator()(const std::string& key, const Value& value) override
        {
            const Value& theirs = m_other.GetValueForKey(key);
            // An entry holding an invalid value differs from a missing key.
            if (!theirs.IsValid() && !value.IsValid())
                return std::binary_search(otherKeys().begin(), otherKeys().end(), key);
            return theirs == value;
        }

    private:
        // Fetched only when two invalid values meet, and sorted here because binary_search needs
        // order and another type may list its keys in any.
        const std::vector<std::string>& otherKeys()
        {
            if (!m_keysLoaded) {
                m_keys = m_other.GetKeys();
                std::sort(m_keys.begin(), m_keys.end());
                m_keysLoaded = true;
            }
            return m_keys;
        }
        const IReadableDictionary& m_other;
        std::vector<std::string> m_keys;
        bool m_keysLoaded = false;
    };
    CCompare compare(other);
    return Apply(compare, 0);
}

bool operator==(const IReadableDictionary& a, const IReadableDictionary& b)
{
    return a.IsEqualTo(b);
}

Dictionary::Dictionary(const Dictionary& other) noexcept
    : IWritableDictionary(other)
    , m_d(Internal::addRef(other.m_d))
{
}

Dictionary::Dictionary(Dictionary&& other) noexcept
    : IWritableDictionary(other)
    , m_d(other.m_d)
{
    // Leaves the source empty but usable, and keeps its destructor from releasing the block.
    other.m_d = nullptr;
}

Dictionary& Dictionary::operator=(const Dictionary& other) noexcept
{
    Internal::assign(m_d, other.m_d);
    return *this;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept
{
    Internal::moveAssign(m_d, other.m_d);
    return *this;
}

Dictionary::~Dictionary()
{
    Internal::release(m_d);
}

// The last entry given for a key wins. The stable sort keeps equal keys in their given order, so
// a=1, b=2, a=3 sorts to a=1, a=3, b=2 and the loop skips a=1.
Dictionary Dictionary::FromEntries(std::vector<Entry> entries)
{
    Dictionary dictionary;
    if (entries.empty())
        return dictionary;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    // Keep the last of each run of equal keys.
    std::vector<Entry> unique;
    unique.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first)
            continue;
        unique.push_back(std::move(entries[i]));
    }
    dictionary.m_d = new Impl();
    dictionary.m_d->m_entries = std::move(unique);
    return dictionary;
}

int Dictionary::Count() const
{
    // The count depends on all the keys, so it is logged as a whole read.
    if (t_readLog && m_d)
        DictionaryReadLog::NoteWhole(m_d->m_entries.data());
    return m_d ? static_cast<int>(m_d->m_entries.size()) : 0;
}

std::string Dictionary::StringRepr() const
{
    std::string out;
    Internal::appendDictionaryLiteral(out, *this, Internal::ELiteralLayout::Compact, 0);
    return out;
}

// The reference points into the shared block or to the static invalid value; do not keep it across
// a change to this dictionary.
const Value& Dictionary::GetValueForKey(std::string_view key) const
{
    // Noted before the search, so a lookup that finds nothing is logged too.
    if (t_readLog)
        DictionaryReadLog::NoteKey(key);
    if (!m_d)
        return Internal::invalidValue();
    auto it = m_d->find(key);
    return it != m_d->m_entries.end() ? it->second : Internal::invalidValue();
}

std::vector<std::string> Dictionary::GetKeys() const
{
    std::vector<std::string> keys;
    if (t_readLog && m_d)
        DictionaryReadLog::NoteWhole(m_d->m_entries.data());
    if (m_d) {
        keys.reserve(m_d->m_entries.size());
        for (const Entry& entry : m_d->m_entries)
            keys.push_back(entry.first);
    }
    return keys;
}

bool Dictionary::Apply(Applier& applier, int /*traversalOrder: one order only*/) const
{
    // Hold a reference: the applier may change the dictionary it walks.
    if (t_readLog && m_d)
        DictionaryReadLog::NoteWhole(m_d->m_entries.data());
    // With this extra reference, a change made by the applier finds the count above 1 and copies,
    // so the walk goes on over the old entries.
    Impl* d = Internal::addRef(m_d);
    bool completed = true;
    if (d) {
        for (const Entry& entry : d->m_entries) {
            if (!applier(entry.first, entry.second)) {
                completed = false;
                break;
            }
        }
    }
    Internal::release(d);
    return completed;
}

std::string Dictionary::OrderedStringRepr(const std::string& prefix) const
{
    std::string out;
    for (const Entry& entry : *this) {
        if (!out.empty())
            out += '\n';
        out += prefix;
        Internal::appendKeyText(out, entry.first);
        out += " = ";
        out += entry.second.StringRepr();
    }
    return out;
}

bool Dictionary::IsEqualTo(const IReadableDictionary& other) const
{
    // Two Dictionaries compare block to block, without a search for each key.
    if (const auto* dictionary = dynamic_cast<const Dictionary*>(&other))
        return *this == *dictionary;
    return IReadableDictionary::IsEqualTo(other);
}

void Dictionary::SetValueForKey(std::string_view key, const Value& value)
{
    // Copy first: value may live inside this dictionary's shared block.
    SetValueForKey(key, Value(value));
}

void Dictionary::SetValueForKey(std::string_view key, Value&& value)
{
    // Taken out before detach and emplace, which may move or free the entry that value refers to.
    Value moved(std::move(value));
    Impl* d = Internal::detach(m_d);
    auto it = d->lowerBound(key);
    if (it != d->m_entries.end() && it->first == key)
        it->second = std::move(moved);
    else
        d->m_entries.emplace(it, std::string(key), std::move(moved));
}

bool Dictionary::RemoveValueForKey(std::string_view key)
{
    // Looks before detaching, so a missing key costs no copy of a shared block.
    if (!m_d || m_d->find(key) == m_d->m_entries.end())
        return false;
    Impl* d = Internal::detach(m_d);
    // Searched again because detach may have replaced the block the first search ran on.
    d->m_entries.erase(d->lowerBound(key));
    return true;
}

void Dictionary::RemoveAllValues()
{
    Internal::release(m_d);
}

void Dictionary::AddEntriesFromDictionary(const IReadableDictionary& other)
{
    if (this == &other)
        return;
    const auto* dictionary = dynamic_cast<const Dictionary*>(&other);
    if (dictionary && !m_d) {
        // Nothing of ours to keep: share theirs.
        Internal::assign(m_d, dictionary->m_d);
        return;
    }
    if (dictionary) {
        if (!dictionary->m_d || dictionary->m_d == m_d)
            return;
        // Merge of two sorted lists; theirs win on equal keys.
        std::vector<Entry> merged;
        const std::vector<Entry>& ours = m_d->m_entries;
        const std::vector<Entry>& theirs = dictionary->m_d->m_entries;
        merged.reserve(ours.size() + theirs.size());
        auto a = ours.begin();
        auto b = theirs.begin();
        while (a != ours.end() || b != theirs.end()) {
            // Takes the smaller key each round; on a tie ours is skipped. Ours a=1, c=3 with
            // theirs b=2, c=9 gives a=1, b=2, c=9.
            if (b == theirs.end() || (a != ours.end() && a->first < b->first)) {
                merged.push_back(*a++);
            } else {
                if (a != ours.end() && a->first == b->first)
                    ++a;
                merged.push_back(*b++);
            }
        }
        // Other owners of the old block keep it unchanged; the swapped-out entries are freed with
        // merged.
        Internal::detach(m_d)->m_entries.swap(merged);
        return;
    }
    // Another type offers no sorted block to merge, so its entries are set one by one, theirs
    // again winning on equal keys.
    class CCopier final : public Applier
    {
    public:
        explicit CCopier(Dictionary& target)
            : m_target(target)
        {
        }
        bool operator()(const std::string& key, const Value& value) override
        {
            m_target.SetValueForKey(key, value);
            return true;
        }

    private:
        Dictionary& m_target;
    };
    CCopier copier(*this);
    other.Apply(copier, 0);
}

const Dictionary::Entry* Dictionary::begin() const
{
    if (t_readLog && m_d)
        DictionaryReadLog::NoteWhole(m_d->m_entries.data());
    // Without a block begin and end are both null, so a range loop runs zero times. Only begin
    // logs the read, as a walk starts there.
    return m_d ? m_d->m_entries.data() : nullptr;
}

const Dictionary::Entry* Dictionary::end() const
{
    return m_d ? m_d->m_entries.data() + m_d->m_entries.size() : nullptr;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    if (m_d == other.m_d)
        return true;
    if (Count() != other.Count())
        return false;
    if (!m_d || !other.m_d)
        return true; // both empty
    // Keys are sorted and unique, so equal contents sit at equal positions.
    return m_d->m_entries == other.m_d->m_entries;
}

} // namespace Qov
