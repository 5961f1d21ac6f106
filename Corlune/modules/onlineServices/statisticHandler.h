#pragma once

// Decides which usage events the program sends, when, and with which
// properties; the one entry point for usage statistics. Nothing is built or
// sent without the user's consent ("QovSendStat" stored as on: an absent
// switch is no). The session start waits for the hardware facts, retrying
// every 500 ms for a bounded time; quitting sends what a pending start left
// and waits at most two seconds for requests under way. The rest of the
// program reports through IUsageStatistics.

#include "statisticSender.h"

#include <caf/CAFUtils.h>
#include <interfaces/IUsageStatistics.h>

#include <QObject>
#include <QTimer>

class IApplication;

namespace QOV_ztnv7 {

class CStatisticHandler : public QObject, public IUsageStatistics
{
    Q_OBJECT
public:
    // How long quitting waits for requests under way.
    static constexpr int kQuitWaitMs = 2000;

    CStatisticHandler(IApplication* application, QObject* parent = nullptr);
    ~CStatisticHandler() override;

    // Where the events go (the preferences' service by default).
    void setServiceUrl(const QUrl& url) { m_serviceUrl = url; }
    CStatisticSender* sender() const { return m_sender; }

    // The name of the session-start event.
    static QString sessionStartedEventName();

    // IUsageStatistics
    void featureUsed(const QString& eventName) override { sendFeatureUsedStatistics(eventName); }
    void imageSaved(const SSavedImageFacts& facts, const Qov::Dictionary& settings) override
    {
        sendImageSavedStatistics(facts, settings);
    }
    void imageHandedToHost(const QOV_ztnv7::PhotoshopDataStructure& record, const Qov::Dictionary& settings,
                           const QString& presetName) override
    {
        sendImageSavedStatisticsForPS(record, settings, presetName);
    }
    void batchDone(bool aborted, qsizetype items, qsizetype processed, qsizetype errors,
                   const QString& presetName) override
    {
        sendBatchStatistics(aborted, items, processed, errors, presetName);
    }
    void sessionStarted() override { sendSessionStartedStatistics(); }
    void sessionEnded(qint64 secondsSinceStart) override { sendSessionEndStatistic(secondsSinceStart); }
    void finishPendingEvents() override { onAppAboutToQuit(); }

public slots:
    void onAppAboutToQuit();
    void sendSessionEndStatistic(qint64 timeInSeconds);
    void sendBatchStatistics(bool aborted, qsizetype numberOfItems, qsizetype numberOfProcessedItems,
                             qsizetype numberOfErrors, const QString& presetName);
    // "CAF ID" is the loaded calibration module's.
    void sendImageSavedStatistics(const SSavedImageFacts& facts, const Qov::Dictionary& settings);
    // The host's picture: the facts come from its record and its document's
    // metadata; a document whose metadata cannot be read is not reported.
    void sendImageSavedStatisticsForPS(const QOV_ztnv7::PhotoshopDataStructure& record,
                                       const Qov::Dictionary& settings, const QString& presetName);
    // Fetched modules only: an upgrade or an unknown way is not reported.
    void sendNewModuleInstalledStatistics(const DownloadedModuleData& data);
    void sendSessionStartedStatistics();
    void sendAbnormalTerminationStatistics(const QString& instanceName, const QString& reason);
    void receiveHardwareData(const QOV_ztnv7::ComputerData* data);
    // A feature-used event; the name is the event's.
    void sendFeatureUsedStatistics(const QString& eventName);
    bool allowToSend() const;

protected:
    // The product's own pairs of the image-saved event.
    virtual StatisticPairs productImageSavedProperties(const Qov::Dictionary& /*settings*/) const { return {}; }

private:
    void sendEvent(const QString& eventName, const StatisticPairs& pairs);
    StatisticPairs sessionStartedParams() const;
    QString methodLaunch() const;
    // The host's version for this launch mode: the photo host's as its record
    // gives it, the catalogue host's from its program file; empty stand-alone.
    QString hostVersion() const;
    QString startupTime() const;
    bool isHostSessionRepeat() const;

    IApplication* m_application;
    QUrl m_serviceUrl;
    CStatisticSender* m_sender = nullptr;
    const ComputerData* m_hardware = nullptr;
    bool m_sessionStartedSent = false;
    bool m_sessionStartPending = false;
    int m_sessionStartTries = 0;
    qint64 m_sessionDurationSeconds = 0;
    QTimer m_sessionStartTimer;
    QTimer m_abnormalTerminationTimer;
};

} // namespace QOV_ztnv7
