// Runs every test class of the program in turn over one program session;
// the exit code is the number of failed test functions of all of them.
// QOV_ROAD_TEST_CLASS names the one class to run (its arguments then name
// its functions), for a run of a few rows.

#include "roadTests.h"
#include "testApplication.h"

#include <QTest>

namespace RoadTest {

std::vector<FMakeTest>& testClasses()
{
    static std::vector<FMakeTest> classes;
    return classes;
}

namespace {

std::unique_ptr<QovTest::CProgramSession>& sharedSession()
{
    static std::unique_ptr<QovTest::CProgramSession> shared;
    return shared;
}

} // namespace

QovTest::CProgramSession* session()
{
    std::unique_ptr<QovTest::CProgramSession>& shared = sharedSession();
    if (!shared) {
        shared = std::make_unique<QovTest::CProgramSession>();
        if (!shared->startProgram()) {
            shared.reset();
            return nullptr;
        }
    }
    return shared.get();
}

} // namespace RoadTest

int main(int argc, char* argv[])
{
    QovTest::isolateEnvironment();
    WindowTest::CTestApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    const QByteArray only = qgetenv("QOV_ROAD_TEST_CLASS");
    for (const RoadTest::FMakeTest& make : RoadTest::testClasses()) {
        const std::unique_ptr<QObject> test = make();
        if (!only.isEmpty() && only != test->metaObject()->className())
            continue;
        failed += QTest::qExec(test.get(), argc, argv);
    }
    if (auto& shared = RoadTest::sharedSession())
        shared->stop();
    RoadTest::sharedSession().reset();
    return failed;
}
