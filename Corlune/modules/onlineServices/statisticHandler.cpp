/*
 * Turns program events into lists of name and value pairs and hands them to a single sender,
 * created with the first event. The hardware facts are the state that shapes the flow: session
 * start and abnormal termination retry on their own timers while the facts are missing, and
 * receiveHardwareData supplies them. A session end is sent normally only after its start went out;
 * until then its duration is just stored, and onAppAboutToQuit uses it to send a shortened start
 * and end together. The other events go out at once.
 */
#include "statisticHandler.h"

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEImageUtils.h>
#include <interfaces/IApplication.h>
#include <keys/correctionEngineKeys.h>
#include <keys/statisticsNames.h>
#include <keys/textHelpers.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>

#include <photoshopRecord/PhotoshopClientDataStructure.h>
#include <photoshopRecord/PhotoshopDataStructure.h>
#include <utilsDll/platform/fileManagement.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>
#include <Qov/Metadata.h>

#include <QDateTime>

namespace QOV_ztnv7 {

namespace {

constexpr int kRetryMs = 500;
// After this many retries (ten seconds) the session start goes out without
// the hardware facts rather than never.
constexpr int kMaxSessionStartTries = 20;

QString name(const char* packed)
{
    return uncompressHexString(packed);
}

QString oneDecimal(double value)
{
    // QString::number ignores the locale, so the decimal separator is a dot on every machine.
    return QString::number(value, 'f', 1);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The text of a dictionary value; empty when missing or not text.
QString dictionaryText(const Qov::Dictionary& settings, const CCEDualString& key)
{
    return QString::fromStdString(settings.GetValueForKey(key.stdString()).AsString());
}

bool isBlackAndWhite(const Qov::Dictionary& settings)
{
    const Qov::Value& switchValue = settings.GetValueForKey(CorrectionEngineKeys::kBlackAndWhiteActive.stdString());
    // The switch is a boolean, or the text "true" in a preset's dictionary.
    bool isBool = false;
    // isBool reports whether the value really held a boolean; without it, a text value could not
    // be told from a switch that is off.
    const bool boolValue = switchValue.AsBool(&isBool);
    const QString switchText = dictionaryText(settings, CorrectionEngineKeys::kBlackAndWhiteActive);
    if (isBool ? boolValue : switchText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    // A switch that is off or missing does not settle the matter: a black-and-white preset type
    // still makes the answer true.
    const QString presetType = dictionaryText(settings, CorrectionEngineKeys::kPresetType);
    return presetType.compare(CorrectionEngineKeys::kBWPreset.qString(), Qt::CaseInsensitive) == 0;
}

} // namespace

CStatisticHandler::CStatisticHandler(IApplication* application, QObject* parent)
    : QObject(parent)
    , m_application(application)
    , m_serviceUrl(CStatisticSender::configuredServiceUrl())
{
    // Only this timer is connected once for good. The other one's slot carries the arguments of a
    // particular report, so sendAbnormalTerminationStatistics connects it anew each time.
    m_sessionStartTimer.setSingleShot(true);
    m_abnormalTerminationTimer.setSingleShot(true);
    connect(&m_sessionStartTimer, &QTimer::timeout, this, &CStatisticHandler::sendSessionStartedStatistics);
}

CStatisticHandler::~CStatisticHandler() = default;

QString CStatisticHandler::sessionStartedEventName()
{
    return QStringLiteral("Session started");
}

bool CStatisticHandler::allowToSend() const
{
    // Nothing is cached here; the consent is asked for again at each call.
    return statisticsConsentGiven();
}

bool CStatisticHandler::isHostSessionRepeat() const
{
    // A non-empty Photoshop window state counts as a repeat, which holds back both the session
    // start and the abnormal termination events. Without an application object the answer is
    // false.
    return m_application && !m_application->windowStateForPhotoshop().isEmpty();
}

void CStatisticHandler::sendEvent(const QString& eventName, const StatisticPairs& pairs)
{
    ASSERT_X_RETURN(!eventName.isEmpty() && !pairs.isEmpty(), "");
    // Creating the sender this late lets setServiceUrl take effect until the first event; after
    // that, a new address no longer reaches the existing sender. The handler is passed as its
    // parent.
    if (!m_sender) {
        const QString instance = m_application ? m_application->launchedInstanceName() : QString();
        m_sender = new CStatisticSender(instance, CStatisticSender::configuredToken(), m_serviceUrl, this);
    }
    // m_hardware may still be null here, as feature, batch and image events do not wait for it.
    m_sender->send(m_hardware, eventName, pairs);
}

void CStatisticHandler::receiveHardwareData(const ComputerData* data)
{
    // The first non-null pointer wins and later ones are ignored. Only the pointer is kept, so the
    // data must stay alive as long as this handler may send events.
    if (data && !m_hardware)
        m_hardware = data;
}

void CStatisticHandler::sendFeatureUsedStatistics(const QString& eventName)
{
    if (!allowToSend())
        return;
    // The event name doubles as the property name, because sendEvent refuses an empty pair list.
    sendEvent(eventName, {{eventName, QStringLiteral("1")}});
}

QString CStatisticHandler::startupTime() const
{
    // The application pointer is used unchecked, so callers test it first. A difference of 2340 ms
    // is returned as "2.3".
    const qint64 ms = m_application->startTime().msecsTo(QDateTime::currentDateTime());
    return oneDecimal(ms / 1000.0);
}

QString CStatisticHandler::methodLaunch() const
{
    ASSERT_X_RETURN_VALUE(m_application, "Bug!!!", QString());
    // The launch mode is tested before the files, so a start from a host counts as a plug-in start
    // even when files were passed along.
    if (m_application->launchMode() != LaunchMode::Standalone)
        return name(StatisticsNames::kPlugin);
    if (m_application->launchedWithFiles())
        return name(StatisticsNames::kOpenWith);
    return name(StatisticsNames::kDirectLaunch);
}

QString CStatisticHandler::hostVersion() const
{
    if (!m_application)
        return QString();
    switch (m_application->launchMode()) {
    case LaunchMode::Standalone:
        return QString();
    case LaunchMode::Photoshop: {
        // The record can be null; the version is then empty and sessionStartedParams leaves the
        // property out.
        PhotoshopClientDataStructure* record = m_application->photoshopData();
        return record ? QString::fromStdString(record->hostAppVersion()) : QString();
    }
    case LaunchMode::Lightroom:
        return UtilsDll::binaryFileVersionByProcessName(QStringLiteral("lightroom")).toString();
    // An unknown module leaves the switch and ends in the assertion below, which returns an empty
    // version.
    case LaunchMode::UnknownModule:
        break;
    }
    ASSERT_X_RETURN_VALUE(false, "Bug!!!", QString());
}

StatisticPairs CStatisticHandler::sessionStartedParams() const
{
    StatisticPairs pairs;
    if (m_application)
        pairs.append({name(StatisticsNames::kStartupTime), startupTime()});
    pairs.append({name(StatisticsNames::kMethod), methodLaunch()});
    const QStringList presets = CPresetUtils::presetFilesInDir(CStorageLocation::getPresetDir(), false);
    pairs.append({name(StatisticsNames::kNumberOfCustomPresets), QString::number(presets.size())});
    // Major and minor only: "25.0.5" is sent as "25.0".
    const QStringList versionParts = hostVersion().split(QLatin1Char('.'));
    // Versions of one or two parts pass unchanged, so "13.1" stays "13.1". An empty version splits
    // into one empty part and joins back to an empty text, which the next test skips.
    const QString version = versionParts.size() < 3 ? versionParts.join(QLatin1Char('.'))
                                                     : versionParts.at(0) + QLatin1Char('.') + versionParts.at(1);
    if (!version.isEmpty())
        pairs.append({name(StatisticsNames::kHostAppVersion), version});
    // Logged: the start goes out without the hardware facts once the wait for them gave up.
    ASSERT_BARE(m_hardware);
    // What has been gathered so far is still a usable event, so the start goes out with the pairs
    // above.
    if (!m_hardware)
        return pairs;
    pairs.append({name(StatisticsNames::kCPUModel), m_hardware->cpuModel});
    pairs.append({name(StatisticsNames::kCPUSpeed), oneDecimal(m_hardware->cpuSpeed)});
    pairs.append({name(StatisticsNames::kCPUCount), QString::number(m_hardware->cpuCount)});
    // Memory and swap arrive in MiB and are sent in GiB: 15900 becomes "15.5".
    pairs.append({name(StatisticsNames::kMemorySize), oneDecimal(m_hardware->memorySize / 1024.0)});
    pairs.append({name(StatisticsNames::kSwapSize), oneDecimal(m_hardware->swapSize / 1024.0)});
    pairs.append({name(StatisticsNames::kDisplayCount), QString::number(m_hardware->displays.size())});
    // The count above covers all screens, but only the first two are described. Their property
    // names are numbered from 1 through the placeholder in the name.
    for (qsizetype i = 0; i < qMin<qsizetype>(2, m_hardware->displays.size()); ++i) {
        const DisplayInfo& display = m_hardware->displays[i];
        const QString number = QString::number(i + 1);
        pairs.append({name(StatisticsNames::kDisplayModel).arg(number), display.model});
        pairs.append({name(StatisticsNames::kDisplayWidth).arg(number), QString::number(display.width)});
        pairs.append({name(StatisticsNames::kDisplayHeight).arg(number), QString::number(display.height)});
        // This format drops trailing zeros, so 96 dots per inch is sent as "96", unlike the
        // one-decimal values above.
        pairs.append(
            {name(StatisticsNames::kDisplayResolution).arg(number), QString::number(display.resolution, 'g', 6)});
        pairs.append({name(StatisticsNames::kDisplayHires).arg(number), boolText(display.highDpi)});
    }
    return pairs;
}

void CStatisticHandler::sendSessionStartedStatistics()
{
    // Both the program and the retry timer call this method, so every condition is checked again
    // on each attempt, and a start already sent is not repeated.
    if (!m_application || m_sessionStartedSent || !allowToSend() || isHostSessionRepeat())
        return;
    // The count grows only while the facts are missing. Calls 1 to 19 each start another 500 ms
    // wait; the twentieth finds 20 < 20 false and sends without them, about 9.5 seconds after the
    // first if only the timer calls.
    if (!m_hardware && ++m_sessionStartTries < kMaxSessionStartTries) {
        m_sessionStartTimer.start(kRetryMs);
        // Tells onAppAboutToQuit that a start is still owed should the program quit during the
        // wait.
        m_sessionStartPending = true;
        return;
    }
    // A direct call can get here while a retry is still scheduled.
    m_sessionStartTimer.stop();
    sendEvent(sessionStartedEventName(), sessionStartedParams());

    // The state left by the previous session decides whether a second event follows the start:
    // kCrashFlagStarted is reported as kHangout, kCrashFlagCrashed as kCrashed, and any other
    // state sends nothing.
    const QString previous = m_application->previousSessionState();
    QString reason;
    if (previous == kCrashFlagStarted)
        reason = name(StatisticsNames::kHangout);
    else if (previous == kCrashFlagCrashed)
        reason = name(StatisticsNames::kCrashed);
    if (!reason.isEmpty()) {
        sendEvent(name(StatisticsNames::kAbnormalTermination),
                  {{name(StatisticsNames::kReason), reason},
                   {name(StatisticsNames::kProcess), name(StatisticsNames::kMainApp)}});
    }
    // From here on sendSessionEndStatistic may send, and further start calls return at once.
    m_sessionStartedSent = true;
    m_sessionStartPending = false;
}

void CStatisticHandler::sendAbnormalTerminationStatistics(const QString& instanceName, const QString& reason)
{
    if (!m_application || !allowToSend() || isHostSessionRepeat())
        return;
    if (m_hardware) {
        // A direct call that finds the facts present also cancels an older report still waiting on
        // the timer.
        m_abnormalTerminationTimer.stop();
        if (!reason.isEmpty()) {
            sendEvent(name(StatisticsNames::kAbnormalTermination),
                      {{name(StatisticsNames::kReason), reason}, {name(StatisticsNames::kProcess), instanceName}});
        }
        return;
    }
    // Only the latest report waits for the hardware facts.
    m_abnormalTerminationTimer.disconnect(this);
    // The old connection has to go first, or every retry would add one more and a single timeout
    // would send several reports. The texts are captured by value, since the references passed in
    // may be gone when the timer fires. Retries have no count limit here, unlike those of the
    // session start.
    connect(&m_abnormalTerminationTimer, &QTimer::timeout, this,
            [this, instanceName, reason] { sendAbnormalTerminationStatistics(instanceName, reason); });
    m_abnormalTerminationTimer.start(kRetryMs);
}

void CStatisticHandler::sendSessionEndStatistic(qint64 timeInSeconds)
{
    // Stored before the checks, so that the duration is at hand for onAppAboutToQuit when the
    // start is still pending. Call this before quitting is handled; otherwise a pending start is
    // closed with a duration of 0.
    m_sessionDurationSeconds = timeInSeconds;
    if (!allowToSend() || !m_sessionStartedSent)
        return;
    // Sent in minutes: 90 seconds become "1.5".
    sendEvent(name(StatisticsNames::kSessionEnded),
              {{name(StatisticsNames::kSessionDuration), oneDecimal(timeInSeconds / 60.0)}});
}

void CStatisticHandler::sendBatchStatistics(bool aborted, qsizetype numberOfItems, qsizetype numberOfProcessedItems,
                                            qsizetype numberOfErrors, const QString& presetName)
{
    if (!allowToSend())
        return;
    // A name in braces marks a user's preset. It is sent as the general kCustom value, so the name
    // itself stays out of the event.
    const bool userPreset = presetName.startsWith(QLatin1Char('{')) && presetName.endsWith(QLatin1Char('}'));
    sendEvent(name(StatisticsNames::kBatchProcessingDone),
              {{name(StatisticsNames::kAborted), boolText(aborted)},
               {name(StatisticsNames::kNumberOfItems), QString::number(numberOfItems)},
               {name(StatisticsNames::kNumberOfProcessedItems), QString::number(numberOfProcessedItems)},
               {name(StatisticsNames::kNumberOfErrors), QString::number(numberOfErrors)},
               {name(StatisticsNames::kPresetName), userPreset ? name(StatisticsNames::kCustom) : presetName}});
}

void CStatisticHandler::sendImageSavedStatistics(const SSavedImageFacts& facts, const Qov::Dictionary& settings)
{
    if (!allowToSend())
        return;
    // Logged and sent all the same.
    ASSERT_BARE(!facts.inputFormat.isEmpty());
    ASSERT_BARE(!facts.outputFormat.isEmpty());
    ASSERT_BARE(facts.sourceSize.width() >= 1 && facts.sourceSize.height() >= 1);
    // Widening before the multiplication matters: 50000 by 50000 is 2,500,000,000, more than a
    // 32-bit int holds. A picture of 6000 by 4000 is sent as "24.0" megapixels.
    const qint64 pixels = qint64(facts.sourceSize.width()) * facts.sourceSize.height();
    const QString rendering = dictionaryText(settings, CorrectionEngineKeys::kColorRenderingType);
    // The manager's instance is asked for only once it is initialized; until then the id is sent
    // empty.
    const QString cafId = CAFModulesManager::isInitialized() ? CAFModulesManager::instance().currentCafId() : QString();
    StatisticPairs pairs{
        {name(StatisticsNames::kInputFormat), facts.inputFormat},
        {name(StatisticsNames::kInputMegapixels), oneDecimal(pixels / 1000000.0)},
        {name(StatisticsNames::kBodyMaker), facts.bodyMaker},
        {name(StatisticsNames::kBodyModel), facts.bodyModel},
        {name(StatisticsNames::kLens), facts.lens},
        {name(StatisticsNames::kIsBw), boolText(isBlackAndWhite(settings))},
        {name(StatisticsNames::kColorRendering), rendering.isEmpty() ? name(StatisticsNames::kNone) : rendering},
        {name(StatisticsNames::kOutputFormat), facts.outputFormat},
        {name(StatisticsNames::kCafId), cafId},
        {name(StatisticsNames::kPresetName),
         facts.presetName.isEmpty() ? name(StatisticsNames::kNone) : facts.presetName},
    };
    // Pairs from a derived class come after the common ones; the base class adds none.
    pairs.append(productImageSavedProperties(settings));
    sendEvent(name(StatisticsNames::kImageSaved), pairs);
}

void CStatisticHandler::sendImageSavedStatisticsForPS(const PhotoshopDataStructure& record,
                                                      const Qov::Dictionary& settings, const QString& presetName)
{
    // Checked here as well as in sendImageSavedStatistics, so that no metadata is loaded from disk
    // without consent.
    if (!allowToSend())
        return;
    const std::string path = record.originalImageFilePath();
    Qov::ImageStatus status;
    const std::shared_ptr<const Qov::Metadata::Metadata> metadata = Qov::Metadata::LoadMetadata(path, status);
    ASSERT_X_RETURN(metadata && status.IsOK(),
                    "Unable to load original photoshop image metadata from " << QString::fromStdString(path));
    SSavedImageFacts facts;
    facts.inputFormat = SSavedImageFacts::formatLabel(Qov::GetFileFormatFromPath(path));
    // This constant is plain text, so it does not go through name().
    facts.outputFormat = QString::fromLatin1(StatisticsNames::kBufferPlain);
    // The size comes from the host's record, while maker, model and lens come from the original
    // file's metadata.
    facts.sourceSize = QSize(record.width(), record.height());
    facts.presetName = presetName;
    facts.bodyMaker = CeUtils::metadataTagText(*metadata, Qov::Metadata::kTagMake);
    facts.bodyModel = CeUtils::metadataTagText(*metadata, Qov::Metadata::kTagModel);
    facts.lens = CeUtils::metadataTagText(*metadata, Qov::Metadata::kTagLens);
    sendImageSavedStatistics(facts, settings);
}

void CStatisticHandler::sendNewModuleInstalledStatistics(const DownloadedModuleData& data)
{
    if (data.method == DownloadedModuleData::Unknown || data.method == DownloadedModuleData::Upgrade
        || !allowToSend())
        return;
    // The property names are shared with the image-saved event, but the values come from the
    // download data, not from the module currently loaded.
    sendEvent(name(StatisticsNames::kNewModuleInstalled),
              {{name(StatisticsNames::kCafId), data.cid},
               {name(StatisticsNames::kBodyMaker), data.maker},
               {name(StatisticsNames::kBodyModel), data.model},
               {name(StatisticsNames::kLens), data.lens},
               {name(StatisticsNames::kMethod), DownloadedModuleData::methodToString(data.method)}});
}

void CStatisticHandler::onAppAboutToQuit()
{
    // The full start is not built here: presets, host version and hardware facts are left out, and
    // no abnormal termination is reported. The session end has to follow at once, because
    // sendSessionEndStatistic sent nothing while the start was pending.
    if (m_sessionStartPending) {
        m_sessionStartTimer.stop();
        StatisticPairs pairs;
        if (m_application)
            pairs.append({name(StatisticsNames::kStartupTime), startupTime()});
        pairs.append({name(StatisticsNames::kMethod), methodLaunch()});
        sendEvent(sessionStartedEventName(), pairs);
        sendEvent(name(StatisticsNames::kSessionEnded),
                  {{name(StatisticsNames::kSessionDuration), oneDecimal(m_sessionDurationSeconds / 60.0)}});
        // Cleared so that a second call does not send the pair again.
        m_sessionStartPending = false;
    }
    // The last events get a bounded chance to leave.
    if (m_sender)
        m_sender->finishPending(kQuitWaitMs);
}

} // namespace QOV_ztnv7
