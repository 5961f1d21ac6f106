/*
 * Puts the list updater and the module downloader behind the one interface the manager holds. Each
 * call is handed to the member that does the work, and the signals of that member leave as signals
 * of this object, so the manager connects to a single sender. No state is kept here beyond the two
 * members.
 */
#include "CafNetworkDownloads.h"

#include "CAFModulesManager.h"

#include <memory>

CCafNetworkDownloads::CCafNetworkDownloads()
{
    // Signal is tied to signal, with no slot between. Doing it in the constructor means no call
    // can reach a member before its answers have a way out.
    connect(&m_updater, &CafDbUpdater::detectedNewCafListVersion, this,
            &CCafNetworkSide::detectedNewCafListVersion);
    connect(&m_updater, &CafDbUpdater::dbDownloaded, this, &CCafNetworkSide::dbDownloaded);
    connect(&m_downloader, &CafDownloader::requestApplyModule, this, &CCafNetworkSide::requestApplyModule);
    connect(&m_downloader, &CafDownloader::moduleDownloaded, this, &CCafNetworkSide::moduleDownloaded);
}

CCafNetworkDownloads::~CCafNetworkDownloads() = default;

void CCafNetworkDownloads::install()
{
    // The lambda captures nothing, so the factory can outlive this call, and each run of it builds
    // a side with its own updater and downloader.
    CAFModulesManager::setNetworkSideFactory(
        []() -> std::unique_ptr<CCafNetworkSide> { return std::make_unique<CCafNetworkDownloads>(); });
}

void CCafNetworkDownloads::checkNewCafDbVersion(const QString& version)
{
    m_updater.checkNewCafDbVersion(version);
}

void CCafNetworkDownloads::download(const QString& cid, DownloadedModuleData::DownloadingMethod method)
{
    m_downloader.download(cid, method);
}

void CCafNetworkDownloads::showAmbiguityWidget(const QList<CafAmbiguityStructure>& choices)
{
    m_downloader.showAmbiguityWidget(choices);
}

void CCafNetworkDownloads::setNotifyInterface(const QPointer<CafInteractionWidget>& notifyInterface)
{
    m_downloader.setNotifyInterface(notifyInterface);
}

void CCafNetworkDownloads::setModuleCheck(std::function<bool(const QString& cid, const QString& path)> check)
{
    m_downloader.setModuleCheck(std::move(check));
}

void CCafNetworkDownloads::reset()
{
    m_downloader.reset();
}
