#pragma once

// Records, while it lives, which keys the current thread looks up in dictionaries, so a result can
// be keyed by exactly the parameters it was computed from. Lookups in any dictionary count (a key
// of a nested dictionary is recorded by its name too, which only ever adds keys). Reading the root
// dictionary as a whole (iterating it, listing its keys, its text form, its count) marks the
// record as depending on every entry. Logs nest: an inner log records on its own and hides its
// reads from the outer one.

#include <Qov/QovFrameworkExport.h>

#include <string>
#include <string_view>
#include <vector>

namespace Qov {

class Dictionary;

class QOVFRAMEWORK_EXPORT DictionaryReadLog final
{
public:
    explicit DictionaryReadLog(const Dictionary& root);
    ~DictionaryReadLog();
    DictionaryReadLog(const DictionaryReadLog&) = delete;
    DictionaryReadLog& operator=(const DictionaryReadLog&) = delete;

    // Keys looked up, in order of first lookup, each once.
    const std::vector<std::string>& Keys() const { return m_keys; }
    // True when the root dictionary was read as a whole.
    bool ReadWhole() const { return m_whole; }

    // Called by the dictionary's accessors.
    static void NoteKey(std::string_view key);
    static void NoteWhole(const void* dictionaryData);

private:
    const void* m_root = nullptr;
    std::vector<std::string> m_keys;
    bool m_whole = false;
    DictionaryReadLog* m_outer = nullptr;
};

} // namespace Qov
