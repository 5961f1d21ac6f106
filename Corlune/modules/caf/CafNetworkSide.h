#pragma once

// What the calibration-module manager asks of its network side: the
// list's daily update check, and the module downloads with their prompts in
// the notification bar (CCafNetworkDownloads). The program with windows
// installs that side before it starts the manager
// (CAFModulesManager::setNetworkSideFactory); a manager without it neither
// updates its list nor downloads a module, and a program that never
// installs it (a save from the command line) links neither Qt Network nor
// Qt Widgets.

#include "CAFUtils.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CafInteractionWidget;

class CCafNetworkSide : public QObject
{
    Q_OBJECT
public:
    ~CCafNetworkSide() override;

    // Asks for a list newer than version, unless the last check is less than
    // a day old.
    virtual void checkNewCafDbVersion(const QString& version) = 0;
    // Downloads the module cid (a plain name; anything else is refused).
    virtual void download(const QString& cid, DownloadedModuleData::DownloadingMethod method) = 0;
    // Asks which lens took the picture; the choices come sorted.
    virtual void showAmbiguityWidget(const QList<CafAmbiguityStructure>& choices) = 0;
    virtual void setNotifyInterface(const QPointer<CafInteractionWidget>& notifyInterface) = 0;
    // Decides whether a downloaded file (still in its temporary place) is the
    // module cid; a file it refuses is not installed.
    virtual void setModuleCheck(std::function<bool(const QString& cid, const QString& path)> check) = 0;
    // Back to the starting state, silently: running probes and downloads end
    // without a signal.
    virtual void reset() = 0;

signals:
    void detectedNewCafListVersion(const QString& oldVersion, const QString& newVersion);
    // A newer list is downloaded beside the modules.
    void dbDownloaded();
    // A downloaded module is installed and the user asked to apply it.
    void requestApplyModule(const QString& cid);
    void moduleDownloaded(const QString& cid, DownloadedModuleData::DownloadingMethod method);
};
