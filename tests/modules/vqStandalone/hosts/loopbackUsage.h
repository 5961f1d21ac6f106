#pragma once

// The usage statistics of the next run in this process go to a service on the
// loopback interface that takes every event; the test reads back the names of
// the events that came.

#include <stubHttpServer.h>
#include <usageEvents.h>

#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>

#include <QSettings>
#include <QStringList>

struct CLoopbackUsage
{
    CLoopbackUsage()
        : started(service.start())
    {
        service.setDefaultReply(CStubHttpServer::Reply::html(200, "1"));
        QOV_ztnv7::allowStatisticSending(true);
        QSettings preferences(QOV_ztnv7::CStorageLocation::getCurrentPreferencesFilePath(), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("Statistics/HostName"),
                             QStringLiteral("127.0.0.1:%1").arg(service.url().port()));
        preferences.sync();
    }

    // The names of the events that came, in their order; with `prefix`, only
    // those that start with it.
    QStringList events(const QString& prefix = QString()) const
    {
        QStringList names;
        for (const QovTest::SUsageEvent& event : QovTest::decodeUsageEvents(service))
            if (event.name.startsWith(prefix))
                names << event.name;
        return names;
    }
    static QStringList wholeSession() { return {QStringLiteral("Session started"), QStringLiteral("Session ended")}; }

    CStubHttpServer service;
    bool started;
};
