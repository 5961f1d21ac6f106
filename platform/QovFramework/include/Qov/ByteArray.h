#pragma once

#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qov {

// An immutable-looking block of bytes (for example a histogram's counts).
// Copies share the bytes until one of them changes (copy-on-write), so a copy
// costs one atomic increment and copies may be used on different threads.
class QOVFRAMEWORK_EXPORT ByteArray
{
public:
    ByteArray() noexcept = default;
    // Copies count bytes from data (data may be null when count is 0).
    ByteArray(const void* data, size_t count);
    ByteArray(const ByteArray& other) noexcept;
    ByteArray(ByteArray&& other) noexcept;
    ByteArray& operator=(const ByteArray& other) noexcept;
    ByteArray& operator=(ByteArray&& other) noexcept;
    ~ByteArray();

    // The bytes, or null when empty. Valid until this array changes or goes.
    const uint8_t* Bytes() const;
    size_t Count() const;
    bool IsEmpty() const { return Count() == 0; }

    // Replaces the contents by count bytes of data.
    void Assign(const void* data, size_t count);
    // Writable bytes, resized to count (new bytes are 0); detaches a shared
    // copy first.
    uint8_t* Resize(size_t count);

    // Same bytes.
    bool operator==(const ByteArray& other) const;

    // Deterministic text form (the bytes in hexadecimal, tagged).
    std::string StringRepr() const;

private:
    class Impl;
    Impl* m_d = nullptr;
};

} // namespace Qov
