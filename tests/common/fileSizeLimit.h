#pragma once

// Simulates a full disk: while a CFileSizeLimit lives, this process cannot make any file larger
// than the limit. A write past it fails with EFBIG (the signal that would end the process is
// ignored meanwhile), as a write fails on a disk that has run out of room.
//
//   {
//       const QovTest::CFileSizeLimit fullDisk(64);
//       QVERIFY(!store.save(path, bigText));
//   }
//   QCOMPARE(QovTest::readFile(path), oldText);

#include <sys/resource.h>

#include <csignal>

namespace QovTest {

class CFileSizeLimit final
{
public:
    explicit CFileSizeLimit(rlim_t bytes);
    ~CFileSizeLimit();

    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    // False when the limit could not be set (the test then proves nothing).
    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    struct sigaction m_previousSignal
    {
    };
    bool m_active = false;
};

} // namespace QovTest
