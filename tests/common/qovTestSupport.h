#pragma once

// The entry point of every test program.
//
// QOV_TEST_MAIN(Class) and QOV_TEST_GUILESS_MAIN(Class) replace QTEST_MAIN:
// before the application object exists they point HOME and the XDG folders
// at a fresh temporary folder (removed at exit), switch QStandardPaths to test
// mode and choose the offscreen platform, so no test sees another's settings.

// The file helpers come along: nearly every test reads or writes a file.
#include <testFiles.h>

#include <QString>
#include <QTest>

namespace QovTest {

// Prepares the private HOME; returns its path. Called by the main macros.
QString isolateEnvironment();

// Root of the repository's test data (tests/data).
QString testDataDir();

// The sanitizer options that leave SEGV, BUS, FPE, ILL and ABRT to the
// program's own handler, appended to what ASAN_OPTIONS held. For children
// whose crash handling is what a test checks: in a sanitizer build the
// sanitizer would otherwise take those signals first.
QByteArray sanitizerOptionsLeavingCrashSignals(const QByteArray& current);

// Puts those options into this process's environment, for the children it
// starts from now on (directly or through the code under test).
void letChildrenHandleCrashSignals();

} // namespace QovTest

#define QOV_TEST_MAIN_IMPL(TestObject, AppClass) \
    int main(int argc, char* argv[])             \
    {                                            \
        QovTest::isolateEnvironment();           \
        AppClass app(argc, argv);                \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }

#define QOV_TEST_MAIN(TestObject) QOV_TEST_MAIN_IMPL(TestObject, QApplication)
#define QOV_TEST_GUILESS_MAIN(TestObject) QOV_TEST_MAIN_IMPL(TestObject, QCoreApplication)
