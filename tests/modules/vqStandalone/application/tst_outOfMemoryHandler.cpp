#include <logCapture.h>
#include <qovTestSupport.h>

#include <vqStandalone/application/outOfMemoryHandler.h>

#include <limits>
#include <new>
#include <vector>

class COutOfMemoryHandlerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logsOncePerArming();
    void failedAllocationSurfacesAsBadAlloc();

private:
    QovTest::CLogCapture m_log{QStringLiteral("oom")};
};

void COutOfMemoryHandlerTest::initTestCase()
{
    m_log.start();
}

void COutOfMemoryHandlerTest::logsOncePerArming()
{
    // Two failures after one arming give two exceptions and one line; arming again gives one more line.
    const qsizetype mark = m_log.mark();
    installOutOfMemoryHandler();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QCOMPARE(m_log.since(mark).count(QStringLiteral("OutOfMemoryHandler: Out Of Memory!!!!!")), 1);

    enableOutOfMemoryLogging();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QCOMPARE(m_log.since(mark).count(QStringLiteral("Out Of Memory!!!!!")), 2);
}

void COutOfMemoryHandlerTest::failedAllocationSurfacesAsBadAlloc()
{
    // An allocation the system refuses reaches the installed handler, which logs and throws std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's operator new reports a refused allocation itself and never calls the new-handler");
#endif
    installOutOfMemoryHandler();
    const qsizetype mark = m_log.mark();
    bool caught = false;
    try {
        // Through a volatile size and the operator itself, so the call cannot be optimised away.
        volatile std::size_t size = std::numeric_limits<std::ptrdiff_t>::max() / 2;
        void* block = ::operator new(size);
        ::operator delete(block);
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    QVERIFY(caught);
    QVERIFY(std::get_new_handler() == &OutOfMemoryHandler);
    QVERIFY(m_log.since(mark).contains(QStringLiteral("Out Of Memory!!!!!")));
}

QOV_TEST_GUILESS_MAIN(COutOfMemoryHandlerTest)
#include "tst_outOfMemoryHandler.moc"
