/*
 * Writes the state under one key as the object's life goes on: "started" in the constructor, then
 * one closing state.
 */
#include "printCrashState.h"

#include <interprocessApi/printLinkData.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

CPrintManagerCrashWatcher::CPrintManagerCrashWatcher(const QString& prefix)
    : m_key(prefix + PrintingGlobalData::kCrashKeySuffix)
{
    write(QStringLiteral("started"));
}

CPrintManagerCrashWatcher::~CPrintManagerCrashWatcher()
{
    // A destructor that still runs after recordCrash must not overwrite "crashed".
    if (!m_crashed)
        write(QStringLiteral("finished"));
}

void CPrintManagerCrashWatcher::recordCrash()
{
    m_crashed = true;
    write(QStringLiteral("crashed"));
}

void CPrintManagerCrashWatcher::write(const QString& state)
{
    QOV_ztnv7::CSettings settings(nullptr, true);
    settings.setValue(m_key, state);
    // Synced at once, because after recordCrash no orderly end follows.
    settings.sync();
}
