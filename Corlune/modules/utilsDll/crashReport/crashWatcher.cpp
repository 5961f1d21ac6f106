#include "crashWatcher.h"

#include "crashHandlerState.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>

#include <exception>

namespace QOV_ztnv7 {

namespace {

struct SWatcherPaths
{
    QString preferencesFile;
    QString faultRelayProgram;
};

SWatcherPaths& paths()
{
    static SWatcherPaths stored;
    return stored;
}

QString defaultFaultRelayProgram()
{
    // No application object may exist yet; the executable's own link knows.
    const QFileInfo self(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    return QDir(self.absolutePath()).filePath(QStringLiteral("FaultRelay"));
}

void prepareRelay()
{
    SWatcherPaths& stored = paths();
    if (stored.faultRelayProgram.isEmpty())
        stored.faultRelayProgram = defaultFaultRelayProgram();
    QList<QByteArray> arguments;
    for (const QString& argument : CCrashWatcher::faultRelayArguments())
        arguments << QFile::encodeName(argument);
    crashHandler::prepareRelay(QFile::encodeName(stored.faultRelayProgram), arguments);
}

// The crash temporary folder, or "" (logged) while the data folder is not set.
QString crashTempFolder()
{
    try {
        return CStorageLocation::crashTempFilesPath();
    } catch (const std::exception& error) {
        LOG_E("No crash folder: " << error.what());
        return QString();
    }
}

// The lines a lock file of the settings store holds, as its other users read
// them to tell a live lock from one left behind: pid, program, host, machine
// and boot ids.
QByteArray settingsLockFileContents()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QFile::encodeName(program) + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId()
           + '\n';
}

void commitState(CSettings& settings, const QString& key, const QString& state)
{
    ASSERT_X_RETURN(!key.isEmpty(), "Module flag name was not set");
    settings.setValue(key, state);
    // At once: a crash a moment later must find the value on disk.
    settings.sync();
}

} // namespace

CCrashWatcher::CCrashWatcher(const QString& dumpFileBaseName)
{
    setDumpFileName(dumpFileBaseName);
    prepareRelay();
    enableCrashWatcher(true);
}

CCrashWatcher::~CCrashWatcher()
{
    if (m_moduleKey.isEmpty())
        return;
    CSettings settings;
    commitState(settings, m_moduleKey, kCrashFlagFinished);
}

QString CCrashWatcher::startModule(const QString& moduleKey)
{
    m_moduleKey = moduleKey;
    const QString previous = moduleState();
    // The handler rewrites the very file that the settings store keeps.
    const QString settingsFile = CSettings::storeFilePath();
    crashHandler::prepareStateKey(QFile::encodeName(settingsFile), m_moduleKey.toUtf8(), settingsLockFileContents());
    // "started" is in the file before this returns, written the handler's
    // way (under the store's own lock) without the flush to the disk that the
    // settings store's own save does (that flush was most of the start's
    // cost): a crash or kill of this process finds it all the same. The store
    // reads the changed file again at its next use.
    if (!crashHandler::writeState(kCrashFlagStarted.toUtf8().constData(), false)) {
        CSettings settings;
        commitState(settings, m_moduleKey, kCrashFlagStarted);
    }
    return previous;
}

QString CCrashWatcher::moduleState() const
{
    ASSERT_X_RETURN_VALUE(!m_moduleKey.isEmpty(), "Module flag name was not set", QString());
    CSettings settings;
    settings.sync();
    return settings.value(m_moduleKey).toString();
}

void CCrashWatcher::markCrashed()
{
    CSettings settings;
    commitState(settings, m_moduleKey, kCrashFlagCrashed);
}

void CCrashWatcher::enableCrashWatcher(bool enabled)
{
    LOG_D("Crash watcher is " << (enabled ? "enabled" : "disabled"));
    if (!enabled) {
        crashHandler::uninstall();
        return;
    }
    setReportConsent(crashReportConsentGiven());
    crashHandler::install();
}

void CCrashWatcher::setReportConsent(bool allowed)
{
    crashHandler::setReportConsent(allowed);
    const QString folder = crashTempFolder();
    if (allowed && !folder.isEmpty())
        makePrivateFolder(QDir(folder).absolutePath());
}

void CCrashWatcher::setPreferencesFilePath(const QString& path)
{
    LOG_D("CrashWatcher preferences file path is set to " << path);
    paths().preferencesFile = path;
    prepareRelay();
}

void CCrashWatcher::setDumpFileName(const QString& dumpFileBaseName)
{
    const QString folder = crashTempFolder();
    const QString dumpPath = folder.isEmpty() ? QString() : QDir(folder).filePath(dumpFileBaseName + ".dmp");
    crashHandler::prepareDumpPath(QFile::encodeName(dumpPath));
}

void CCrashWatcher::setFaultRelayProgram(const QString& program)
{
    paths().faultRelayProgram = program;
    prepareRelay();
}

QStringList CCrashWatcher::faultRelayArguments()
{
    const QString& preferencesFile = paths().preferencesFile;
    if (preferencesFile.isEmpty())
        return {};
    return {QStringLiteral("--") + CSettings::preferencesFilePathCommandLineOption(), preferencesFile};
}

} // namespace QOV_ztnv7
