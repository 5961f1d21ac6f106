#pragma once

// The test classes of tst_whatYouSeeIsSaved: each source file registers its
// class with QOV_ROAD_TEST, and main runs them in turn (QTest::qExec), all
// in one program over one program session: the engine, the preset catalogue
// and the document engine start once, and each class shows its own windows.

#include <programSession.h>

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace RoadTest {

using FMakeTest = std::function<std::unique_ptr<QObject>()>;

// Every registered class, in the order the files registered them.
std::vector<FMakeTest>& testClasses();

// The program shared by the classes, started on first use (home, engine,
// catalogue, document engine); null when a stage failed.
QovTest::CProgramSession* session();

template <class TTest>
struct TRegistration
{
    TRegistration()
    {
        testClasses().push_back([] { return std::make_unique<TTest>(); });
    }
};

} // namespace RoadTest

#define QOV_ROAD_TEST(TestClass) static const RoadTest::TRegistration<TestClass> s_registration##TestClass;
