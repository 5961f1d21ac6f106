#include "qovTestSupport.h"

#include <qovBuildTree.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace QovTest {

QString isolateEnvironment()
{
    // Lives until the process ends; removed by its destructor at exit.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qovtest-XXXXXX"));
    const QString root = home.path();
    const struct
    {
        const char* variable;
        const char* folder;
    } layout[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_RUNTIME_DIR", "/runtime"},
    };
    for (const auto& entry : layout) {
        const QString path = root + QString::fromLatin1(entry.folder);
        QDir().mkpath(path);
        qputenv(entry.variable, QFile::encodeName(path));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The program's welcome pages open a modal dialog at start unless told
    // never to: no test is to wait on it (the program's own settings store).
    QSettings(QStringLiteral("Qov Labs"), QStringLiteral("Qov Tintora 7"))
        .setValue(QStringLiteral("kOnboardingShowFrequencyKey"), 3);
    return root;
}

QString testDataDir()
{
    const QString fromEnv = qEnvironmentVariable("QOV_TEST_DATA_DIR");
    return fromEnv.isEmpty() ? QovBuildTree::qPath(QOV_SOURCE_DIR) + QStringLiteral("/tests/data") : fromEnv;
}

QByteArray sanitizerOptionsLeavingCrashSignals(const QByteArray& current)
{
    return current + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

void letChildrenHandleCrashSignals()
{
    qputenv("ASAN_OPTIONS", sanitizerOptionsLeavingCrashSignals(qgetenv("ASAN_OPTIONS")));
}

} // namespace QovTest
