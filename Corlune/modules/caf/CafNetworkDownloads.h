#pragma once

// The calibration manager's network side as the program with windows has
// it: the list's updater (CafDbUpdater) and the module downloader with its
// prompts (CafDownloader).

#include "CafDbUpdater.h"
#include "CafDownloader.h"
#include "CafNetworkSide.h"

class CCafNetworkDownloads final : public CCafNetworkSide
{
public:
    CCafNetworkDownloads();
    ~CCafNetworkDownloads() override;

    // Makes every manager started from now on use a network side of this kind.
    static void install();

    void checkNewCafDbVersion(const QString& version) override;
    void download(const QString& cid, DownloadedModuleData::DownloadingMethod method) override;
    void showAmbiguityWidget(const QList<CafAmbiguityStructure>& choices) override;
    void setNotifyInterface(const QPointer<CafInteractionWidget>& notifyInterface) override;
    void setModuleCheck(std::function<bool(const QString& cid, const QString& path)> check) override;
    void reset() override;

private:
    CafDbUpdater m_updater;
    CafDownloader m_downloader;
};
