// The out-of-memory handler: one log line per arming, every failure a
// std::bad_alloc, and the editor window arming it again for each photo it
// takes in, from a file or from the photo host.

#include "../mainWindow/testApplication.h"
#include <programWindow.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/memory/outOfMemoryHandler.h>

#include <Qov/FileFormat.h>

#include <QScopeGuard>
#include <QSignalSpy>

#include <limits>
#include <new>
#include <vector>

using QOV_ztnv7::enableOutOfMemoryLogging;
using QOV_ztnv7::installOutOfMemoryHandler;
using QOV_ztnv7::OutOfMemoryHandler;
using CWindowApplication = WindowTest::CTestApplication;

namespace {

const QString kLine = QStringLiteral("OutOfMemoryHandler: Out Of Memory!!!!!");

} // namespace

class COutOfMemoryHandlerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logsOncePerArming();
    void failedAllocationSurfacesAsBadAlloc();
    void eachPhotoTakenInArmsTheLineAgain_data();
    void eachPhotoTakenInArmsTheLineAgain();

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
    QCOMPARE(m_log.since(mark).count(kLine), 1);

    enableOutOfMemoryLogging();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QCOMPARE(m_log.since(mark).count(kLine), 2);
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
    QVERIFY(m_log.since(mark).contains(kLine));
}

void COutOfMemoryHandlerTest::eachPhotoTakenInArmsTheLineAgain_data()
{
    QTest::addColumn<bool>("fromPhotoHost");
    QTest::newRow("photo opened from its file") << false;
    QTest::newRow("photo handed over by the photo host") << true;
}

void COutOfMemoryHandlerTest::eachPhotoTakenInArmsTheLineAgain()
{
    // A failure long after the start, once a photo is open, is logged too: the window arms the
    // line again for each photo, however many failures the run had before.
    QFETCH(bool, fromPhotoHost);
    const LaunchMode mode = fromPhotoHost ? LaunchMode::Photoshop : LaunchMode::Standalone;
    CWindowApplication::instance().mode = mode;
    QovTest::CProgramSession session;
    session.launchMode = mode;
    session.start();
    CWindowApplication::instance().window = session.window.get();
    const auto stop = qScopeGuard([&session] {
        CWindowApplication::instance().window = nullptr;
        session.stop();
    });

    installOutOfMemoryHandler();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    qsizetype mark = m_log.mark();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QCOMPARE(m_log.since(mark).count(kLine), 0);

    if (fromPhotoHost) {
        QSignalSpy shown(session.window.get(), &CMainWindow::firstPreviewShown);
        const QovImageProxyPtr photo = QovTest::CProgramSession::loadPhoto(QovTest::CProgramSession::kSmallPhoto);
        QVERIFY(photo);
        QVERIFY(session.window->openPhotoshopImage(photo, Qov::kFileFormatJPEG));
        QVERIFY(!shown.isEmpty() || shown.wait(QovTest::CProgramSession::kWaitMs));
        QVERIFY(session.settle());
    } else {
        QVERIFY(session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    }
    mark = m_log.mark();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, OutOfMemoryHandler());
    QCOMPARE(m_log.since(mark).count(kLine), 1);
}

QOV_TEST_MAIN_IMPL(COutOfMemoryHandlerTest, CWindowApplication)
#include "tst_outOfMemoryHandler.moc"
