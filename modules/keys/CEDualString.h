#pragma once

// Engine parameter keys.
//
// CCEDualString holds one engine key in two forms at once: the 8-bit string
// that engine dictionaries are keyed by, and the QString that signals,
// settings, presets and undo records use. Both forms are made once, when the
// key is made, and never change, so a key is a value: copies share one
// reference-counted block and may be copied and released on any thread.

#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <string>

struct CCEDualStringData
{
    std::atomic<int> refCount{0};
    std::string stdString;
    QString qString;
};

class CCEDualString
{
public:
    // Refers to the one shared empty key (empty 8-bit form, null Qt form).
    CCEDualString() noexcept;
    // Makes a new block from NUL-terminated 8-bit text; the Qt form is the
    // text decoded as UTF-8. A null pointer makes an empty key.
    explicit CCEDualString(const char* text);
    CCEDualString(const CCEDualString& other) noexcept;
    // A moved-from key keeps its block: moving is copying.
    CCEDualString(CCEDualString&& other) noexcept;
    CCEDualString& operator=(const CCEDualString& other) noexcept;
    CCEDualString& operator=(CCEDualString&& other) noexcept;
    ~CCEDualString();

    const std::string& stdString() const noexcept { return m_data->stdString; }
    const QString& qString() const noexcept { return m_data->qString; }

    // Same block, or else the same Qt text (case-sensitive).
    bool operator==(const CCEDualString& other) const noexcept;
    bool operator!=(const CCEDualString& other) const noexcept;

    // Number of handles sharing this key's block; for diagnostics and tests.
    int useCount() const noexcept;
    // True when both handles share one block.
    bool sharesDataWith(const CCEDualString& other) const noexcept { return m_data == other.m_data; }

private:
    static void retain(CCEDualStringData* data) noexcept;
    static void release(CCEDualStringData* data) noexcept;

    CCEDualStringData* m_data;
};

using CCEDualStringsList = QList<CCEDualString>;

Q_DECLARE_METATYPE(CCEDualString)

// Registers "CCEDualString" and "CCEDualStringsList" with the meta-type
// system, so keys travel in queued signals. Safe to call more than once.
void registerCCEDualStringMetaTypes();
