#pragma once

// Tests of the program's own application object (CApplication as the
// test's QApplication): a test function runs in a child process of the test,
// since the program runs its event loop once per process.

#include "programWindow.h"

#include <vqStandalone/application/Application.h>

namespace QovTest {

// The program's application object, the test's own.
CApplication& application();

// The window's action of that object name in the application's window.
QAction* applicationAction(const char* name);

// The user drags the exposure slider to the right on the settings tab; true
// once the brighter picture is shown.
bool brighten(CMainWindow* shown);

// Runs `run` ("function" or "function:row") of the class that
// QOV_APPLICATION_TEST_MAIN runs for children in a child process; passes
// when the child passed it.
void runInChildProcess(const QString& run, const QString& childClass);

} // namespace QovTest

// The test's main: the program's application object; the in-process class
// in a child started by runInChildProcess, the other class otherwise.
#define QOV_APPLICATION_TEST_MAIN(ProcessClass, InProcessClass)       \
    int main(int argc, char* argv[])                                  \
    {                                                                 \
        QovTest::isolateEnvironment();                                \
        CApplication app(argc, argv);                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        if (qEnvironmentVariableIsSet("QOV_APPLICATION_CHILD_RUN")) { \
            InProcessClass runs;                                      \
            return QTest::qExec(&runs, argc, argv);                   \
        }                                                             \
        ProcessClass test;                                            \
        return QTest::qExec(&test, argc, argv);                       \
    }
