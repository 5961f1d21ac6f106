/*
 * Starts and stops the engine and checks its status codes, its initialized state and the lines it
 * logs. Engine state belongs to the whole process, so the first test finalizes the engine and
 * removes its callback before the second one expects a refused start to leave it uninitialized.
 */
#include "engineTestUtil.h"

#include <Qov/Engine.h>

#include <QtTest>

#include <mutex>

namespace {

// Guards g_lines in case log lines arrive from another thread.
std::mutex g_linesMutex;
QStringList g_lines;

void collect(const char* source, int level, const char* format, va_list arguments)
{
    char text[512];
    // Text over 511 characters is cut and still ends in a null.
    std::vsnprintf(text, sizeof(text), format, arguments);
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines << QString("%1 %2 %3").arg(source).arg(level).arg(text);
}

} // namespace

class CEngineLifecycleTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithoutResourceFiles();
    void refusesUnknownMode();
};

// Missing resource files are logged through the host's callback but do not stop the start;
// Finalize succeeds once.
void CEngineLifecycleTest::startsWithoutResourceFiles()
{
    // Set before Initialize, or the lines about the missing files would not be collected.
    Qov::Engine::SetLogCallback(collect);
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = "/nonexistent/lsn.gpa";
    configuration.framesPackPath = "/nonexistent/Resources/Frames.lua";
    QCOMPARE(Qov::Engine::Initialize(configuration), int(Qov::Engine::kStarted));
    QVERIFY(Qov::Engine::IsInitialized());
    QCOMPARE(Qov::Engine::CurrentConfiguration().grainDataPath, configuration.grainDataPath);
    {
        // The block releases the lock before Finalize: a line logged there on this thread would
        // make collect wait for a mutex the thread already holds.
        std::lock_guard<std::mutex> lock(g_linesMutex);
        QVERIFY(g_lines.filter("lsn.gpa").size() == 1);
        QVERIFY(g_lines.filter("Frames.lua").first().startsWith("QovCorrectionEngine 3 "));
    }
    QVERIFY(Qov::Engine::Finalize());
    QVERIFY(!Qov::Engine::Finalize());
    Qov::Engine::SetLogCallback(nullptr);
}

// An unusable configuration is refused with status 1.
void CEngineLifecycleTest::refusesUnknownMode()
{
    Qov::Engine::Configuration configuration;
    configuration.mode = 42;
    QCOMPARE(Qov::Engine::Initialize(configuration), int(Qov::Engine::kNotStarted));
    QVERIFY(!Qov::Engine::IsInitialized());
}

QOV_TEST_GUILESS_MAIN(CEngineLifecycleTest)
#include "tst_engineLifecycle.moc"
