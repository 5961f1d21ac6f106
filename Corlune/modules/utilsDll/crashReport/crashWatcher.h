#pragma once

// Keeps, for one module (one program in one launch mode), the state that
// tells the next start how the previous run ended: "started" while it runs,
// "finished" after a normal end (also SIGTERM and SIGINT), "crashed" after a
// crash. On a crash it writes a small dump into the crash temporary folder
// and starts the crash sender, when the user allows crash reports; without
// that consent it only marks the module and hands the crash on.
//
// Dump format (text): "QovCrashDump 1", then "reason:", "signal:", "pid:",
// "thread:", "code:" and "address:" lines (the last two when the signal
// gives them), then "backtrace:" and one line per frame.

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {

class UTILSDLL_EXPORT CCrashWatcher
{
public:
    // Enables the handlers; `dumpFileBaseName` names the dump file.
    explicit CCrashWatcher(const QString& dumpFileBaseName);
    // Commits "finished" for the module.
    virtual ~CCrashWatcher();
    CCrashWatcher(const CCrashWatcher&) = delete;
    CCrashWatcher& operator=(const CCrashWatcher&) = delete;

    // Stores the key, commits "started" and returns the previous state
    // (empty when the module never ran).
    QString startModule(const QString& moduleKey);
    QString moduleState() const;
    void markCrashed();

    // Installs or removes the handlers. Installing reads the user's consent
    // to crash reports again.
    static void enableCrashWatcher(bool enabled);
    // The consent, as the preferences dialog has just stored it.
    static void setReportConsent(bool allowed);
    // The preferences file handed to the crash sender ("--preferencesFile <path>").
    static void setPreferencesFilePath(const QString& path);
    static void setDumpFileName(const QString& dumpFileBaseName);
    // The crash sender; by default "FaultRelay" beside the running program.
    static void setFaultRelayProgram(const QString& program);
    // The arguments the crash sender is started with.
    static QStringList faultRelayArguments();

private:
    QString m_moduleKey;
};

} // namespace QOV_ztnv7
