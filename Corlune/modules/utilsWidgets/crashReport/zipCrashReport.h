#pragma once

// Packs the crash temporary folder (dumps, a report.xml and copies of the log
// files) into a time-stamped archive in the crash-report folder and uploads
// it to the crash-report service with one SOAP call.

#include <utilsWidgets/utilsWidgetsExport.h>
#include <utilsDll/zip/unZipLimits.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace QOV_ztnv7 {

class CZipCrashReportPrivate;

class UTILSWIDGETS_EXPORT CZipCrashReport : public QObject
{
    Q_OBJECT
public:
    // Packs at once (createCrashReport), when the user allows crash reports.
    // With `deleteAfterSend` the object deletes itself after it reported the
    // outcome of sendZipToServer.
    CZipCrashReport(const QString& product, const QString& email, const QString& comments, bool deleteAfterSend,
                    QObject* parent = nullptr);
    // Keeps the ten newest report archives of the crash-report folder.
    ~CZipCrashReport() override;

    // True when the crash temporary folder holds a ".dmp" file.
    static bool isCrashDumpCreated();
    // What unpacking a report archive may write: dumps and logs of a few
    // hundred megabytes at most.
    static UnZipMod::CExtractLimits archiveLimits();

    // Where reports go: the preferences-file key FaultRelay/HostName ("host"
    // or "host:port"), else the built-in host. HTTPS, except for a loopback
    // host, where plain HTTP is used.
    static QUrl uploadUrl();

    void createCrashReport();
    // Rebuilds the same archive with new e-mail and comments in report.xml.
    void repack(const QString& email, const QString& comments);
    // Uploads the archive; the outcome arrives as resultOfSend.
    void sendZipToServer();
    QString getZipFilePath() const;

signals:
    void resultOfSend(bool sendResult);

private slots:
    void httpResponce();

private:
    void createXmlReport() const;
    void finishSend(bool result);

    std::unique_ptr<CZipCrashReportPrivate> m_d;
};

} // namespace QOV_ztnv7
