// The road test of what the user sees reaching the saved file and the next
// photo. Each test class runs in turn with its own program session.

#include <qovTestSupport.h>

#include <QApplication>
#include <QTest>

int runCarriedAsShown(int argc, char** argv);

int main(int argc, char* argv[])
{
    QovTest::isolateEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (int (*run)(int, char**) : {runCarriedAsShown})
        failed += run(argc, argv);
    return failed;
}
