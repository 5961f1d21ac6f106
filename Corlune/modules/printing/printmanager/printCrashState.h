#pragma once

// The print manager's state in the settings store, which the main program
// reads after the print manager ended: "started" while it runs, "finished"
// after an orderly end, "crashed" after a crash. The key is the crash-flag
// prefix from the command line followed by "PrintManager".

#include <QString>

class CPrintManagerCrashWatcher
{
public:
    explicit CPrintManagerCrashWatcher(const QString& prefix);
    ~CPrintManagerCrashWatcher();
    CPrintManagerCrashWatcher(const CPrintManagerCrashWatcher&) = delete;
    CPrintManagerCrashWatcher& operator=(const CPrintManagerCrashWatcher&) = delete;

    QString key() const { return m_key; }
    // Records the crash; the process is to end abnormally right after.
    void recordCrash();

private:
    void write(const QString& state);

    QString m_key;
    bool m_crashed = false;
};
