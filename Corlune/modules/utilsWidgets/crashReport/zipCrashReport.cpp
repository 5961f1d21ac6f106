/*
 * Collects a crash's files in the temporary folder, packs them into one archive and sends that
 * archive inside a SOAP request. The constructor packs at once; repack() may then unpack, rewrite
 * report.xml and pack again, and sendZipToServer() uploads whatever the archive holds by then. The
 * reply comes back through the transport's signal to httpResponce(), and every outcome of a send
 * leaves through finishSend(). Packing, repacking and sending each ask again whether the user
 * allows reports. The destructor trims old archives, and a data folder that is not set turns the
 * steps into no-ops or a failed send instead of an exception.
 */
#include "zipCrashReport.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/buildInfo.h>
#include <utilsDll/launchFlags.h>
#include <utilsWidgets/network/serviceUrl.h>
#include <utilsDll/qovConstants.h>
#include <utilsWidgets/soap/qtSoapHttpTransport.h>
#include <utilsDll/zip/compressDir.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace QOV_ztnv7 {

namespace {

// No public crash-report service exists for this build: the built-in host is
// a reserved name that never resolves, so reports stay on disk until a host
// is configured in the preferences file.
const QString kDefaultCrashReportHost = QStringLiteral("faultrelay.qovlabs.invalid");
const QString kReportPlatform = QStringLiteral("Linux");
const QString kArchivePrefix = QStringLiteral("CrashReport_");
// Year first and zero-padded, so sorting the text sorts by time, which the destructor relies on.
// It yields 4 + 5 x 2 = 14 digits, the count archiveNamePattern() expects; change the two
// together.
const QString kTimestampFormat = QStringLiteral("yyyyMMddhhmmss");
constexpr int kArchivesKept = 10;

// Our own archives: CrashReport_<14 digits>[_<n>].zip, any letter case.
const QRegularExpression& archiveNamePattern()
{
    // The first group is the time stamp and the second the optional counter. The prefix is spelled
    // out here again and must stay equal to kArchivePrefix, or old archives would no longer be
    // recognised.
    static const QRegularExpression pattern(QStringLiteral("^CrashReport_(\\d{14})(?:_(\\d+))?\\.zip$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Reserves a new archive name for this second: the plain name, or one with
// "_1", "_2", ... when another report of the same second holds it.
QFileInfo reserveArchive(const QString& folder)
{
    const QString base = folder + kArchivePrefix + QDateTime::currentDateTime().toString(kTimestampFormat);
    for (int n = 0;; ++n) {
        const QString path = n == 0 ? base + QStringLiteral(".zip") : base + QStringLiteral("_%1.zip").arg(n);
        QFile file(path);
        // NewOnly creates the file only if it does not exist, so testing and taking the name are
        // one step and two programs cannot both get it. The empty file left behind is the
        // reservation: a third report in the same second ends up with "_2".
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QFileInfo(path);
        // Opening failed although the name is free, for example in a folder that cannot be
        // written, so further numbers would not help. The bound on n ends the search in any case.
        if (!file.exists() || n > 1000)
            return QFileInfo(path);
    }
}

// One line "<tag>value</tag>", the value escaped for XML.
QByteArray reportLine(const QString& tag, const QString& value)
{
    QByteArray line;
    // No document start is written, so the output is a bare element that createXmlReport() can
    // place under the root it writes by hand.
    QXmlStreamWriter writer(&line);
    writer.writeTextElement(tag, value);
    return line + "\r\n";
}

// A crash-report folder, or an empty string (logged) while the data folder
// is not set: a report must never take the program down.
QString crashFolder(const QString& (*accessor)())
{
    try {
        // The accessor is handed over as a pointer so that its call, and what it may throw,
        // happens inside this try block.
        return accessor();
    } catch (const std::exception& error) {
        LOG_E("Crash-report folders unavailable: " << error.what());
        return QString();
    }
}

} // namespace

// State kept out of the header, including the transport whose signal drives the reply handling.
class CZipCrashReportPrivate
{
public:
    QString m_product;
    QString m_email;
    QString m_comments;
    // The archive that is packed, repacked and uploaded; its name is final only once
    // reserveArchive() has run.
    QFileInfo m_zipFileInfo;
    // An empty folder name makes QDir point to ".", the working directory. Code that touches files
    // through it therefore tests for an absolute path first.
    QDir m_crashDir;
    QtSoapHttpTransport m_transport;
    bool m_deleteAfterSend = false;
};

CZipCrashReport::CZipCrashReport(const QString& product, const QString& email, const QString& comments,
                                 bool deleteAfterSend, QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<CZipCrashReportPrivate>())
{
    m_d->m_product = product;
    m_d->m_email = email;
    m_d->m_comments = comments;
    m_d->m_deleteAfterSend = deleteAfterSend;
    const QString crashPath = crashFolder(&CStorageLocation::crashFilesPath);
    m_d->m_crashDir = QDir(crashPath);
    // A provisional name: createCrashReport() replaces it with a reserved one. If packing is
    // refused, getZipFilePath() goes on returning this name although no file was made.
    m_d->m_zipFileInfo = QFileInfo(crashPath + kArchivePrefix + QDateTime::currentDateTime().toString(kTimestampFormat)
                                   + QStringLiteral(".zip"));
    connect(&m_d->m_transport, qOverload<>(&QtSoapHttpTransport::responseReady), this, &CZipCrashReport::httpResponce);
    createCrashReport();
}

CZipCrashReport::~CZipCrashReport()
{
    // Without this test, an unset data folder would have the clean-up list and delete matching
    // files in the working directory.
    if (!QDir::isAbsolutePath(m_d->m_crashDir.path()))
        return;
    QList<QPair<QPair<QString, int>, QString>> archives;
    const QFileInfoList entries = m_d->m_crashDir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = archiveNamePattern().match(entry.fileName());
        // The missing counter of a plain name converts to 0, so it sorts before "_1", and
        // comparing numbers keeps "_2" before "_10".
        if (match.hasMatch())
            archives.append({{match.captured(1), match.captured(2).toInt()}, entry.absoluteFilePath()});
    }
    std::sort(archives.begin(), archives.end());
    // Oldest come first after the sort. With 12 archives, i = 0 and 1 satisfy i + 10 < 12 and are
    // removed; with 10 or fewer nothing is.
    for (qsizetype i = 0; i + kArchivesKept < archives.size(); ++i)
        QFile::remove(archives.at(i).second);
}

bool CZipCrashReport::isCrashDumpCreated()
{
    const QString tempPath = crashFolder(&CStorageLocation::crashTempFilesPath);
    if (tempPath.isEmpty())
        return false;
    const QFileInfoList entries = QDir(tempPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [](const QFileInfo& entry) {
        // Ignores case, so "A.DMP" counts too; subfolders are not searched.
        return entry.fileName().endsWith(QStringLiteral(".dmp"), Qt::CaseInsensitive);
    });
}

UnZipMod::CExtractLimits CZipCrashReport::archiveLimits()
{
    UnZipMod::CExtractLimits limits;
    limits.maxEntries = 1000;
    // 256 << 20 is 268,435,456 bytes, or 256 MiB for one file, and the total below is 512 MiB.
    // Widening before the shift keeps larger figures, from 2048 up, from overflowing an int.
    limits.maxEntrySize = quint64(256) << 20;
    limits.maxTotalSize = quint64(512) << 20;
    // Dumps hold long runs of zero bytes.
    limits.maxRatio = 1000;
    return limits;
}

QUrl CZipCrashReport::uploadUrl()
{
    return serviceUrl(kCrashReportHostPreferenceKey, kDefaultCrashReportHost, kCrashReportRequestPath);
}

void CZipCrashReport::createCrashReport()
{
    ASSERT_BARE(QDir::isAbsolutePath(m_d->m_crashDir.path()));
    ASSERT_BARE(!m_d->m_zipFileInfo.path().isEmpty());
    const QString tempPath = crashFolder(&CStorageLocation::crashTempFilesPath);
    const QString logPath = crashFolder(&CStorageLocation::loggerFilesPath);
    if (!QDir::isAbsolutePath(m_d->m_crashDir.path()) || tempPath.isEmpty())
        return;
    if (!crashReportSendingAllowed()) {
        LOG_D("Crash reports are turned off by the user; nothing is packed");
        return;
    }

    // Reserved only after the checks above, so a refused report leaves no empty archive behind.
    m_d->m_zipFileInfo = reserveArchive(m_d->m_crashDir.absolutePath() + QLatin1Char('/'));
    createXmlReport();

    makePrivateFolder(QDir(tempPath).absolutePath());
    // Without a log folder the report is still packed, just without logs.
    const QFileInfoList logs = logPath.isEmpty() ? QFileInfoList()
                                                 : QDir(logPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                                               QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& log : logs) {
        const QString source = log.absoluteFilePath();
        const QString destination = QDir(tempPath).absoluteFilePath(log.fileName());
        LOG_D("Copy file \"" << source << "\" to \"" << destination << "\"");
        // A copy left by an earlier packing that failed is older than the
        // log itself: replace it.
        if (log.isFile() && QFileInfo(destination).isFile())
            QFile::remove(destination);
        // QFile::copy() refuses to overwrite, hence the removal above. The result is not checked:
        // a log that cannot be copied must not cost the whole report.
        QFile::copy(source, destination);
    }

    if (!CompressDirAndClearContent(QDir(tempPath), m_d->m_zipFileInfo)) {
        ASSERT_BARE(false);
        // Drops the empty reservation after a failed packing, but keeps a file that already has
        // content. A new QFileInfo is used because the stored one may hold a cached size.
        if (QFileInfo(m_d->m_zipFileInfo.absoluteFilePath()).size() == 0)
            QFile::remove(m_d->m_zipFileInfo.absoluteFilePath());
    }
}

void CZipCrashReport::createXmlReport() const
{
    const QString tempPath = crashFolder(&CStorageLocation::crashTempFilesPath);
    if (tempPath.isEmpty())
        return;
    makePrivateFolder(QDir(tempPath).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit(), so report.xml is either the
    // old one or the complete new one. A failed write makes commit() fail, which is why write()
    // itself is not checked.
    QSaveFile file(QDir(tempPath).absoluteFilePath(QStringLiteral("report.xml")));
    if (!file.open(QIODevice::WriteOnly)) {
        ASSERT_BARE(false);
        return;
    }
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<QovCrashReport>\r\n";
    content += reportLine(QStringLiteral("Product"), m_d->m_product);
    content += reportLine(QStringLiteral("Version"), QString::fromLatin1(BuildInfo::kProductVersion));
    content += reportLine(QStringLiteral("Config"), getLastLaunchMode());
    content += reportLine(QStringLiteral("UserId"), getUserID());
    content += reportLine(QStringLiteral("Email"), m_d->m_email);
    content += reportLine(QStringLiteral("Comments"), m_d->m_comments);
    content += "</QovCrashReport>\r\n";
    file.write(content);
    if (!file.commit())
        ASSERT_BARE(false);
}

void CZipCrashReport::repack(const QString& email, const QString& comments)
{
    // Stored before any early return, so a later createXmlReport() uses the new values even if
    // this call packs nothing.
    m_d->m_email = email;
    m_d->m_comments = comments;
    if (!crashReportSendingAllowed()) {
        LOG_D("Crash reports are turned off by the user; nothing is packed");
        return;
    }
    const QString tempPath = crashFolder(&CStorageLocation::crashTempFilesPath);
    if (tempPath.isEmpty())
        return;
    const QDir tempDir(tempPath);
    // An archive that does not unpack whole keeps what it holds: it is sent
    // without the new address and comments rather than replaced.
    if (!DecompressFiles(m_d->m_zipFileInfo, tempDir, QString(), archiveLimits())) {
        LOG_W("The crash report archive cannot be unpacked; it is kept as it is: "
              << m_d->m_zipFileInfo.absoluteFilePath());
        return;
    }
    // Has to follow the unpacking, which would otherwise bring back the former report.xml over the
    // new one.
    createXmlReport();
    // From here until the packing below is done, the report's contents exist only in the temporary
    // folder, so this must not move ahead of the unpacking.
    QFile::remove(m_d->m_zipFileInfo.absoluteFilePath());
    CompressDirAndClearContent(tempDir, m_d->m_zipFileInfo);
}

void CZipCrashReport::sendZipToServer()
{
    if (!crashReportSendingAllowed()) {
        LOG_D("Crash reports are turned off by the user; nothing is sent");
        // Early failures are reported from within this call, so resultOfSend has to be connected
        // before sendZipToServer() is called.
        finishSend(false);
        return;
    }

    QtSoapMessage request;
    request.setMethod(QStringLiteral("ReportCrash"), kCrashReportNamespace);
    request.addMethodArgument(QStringLiteral("platform"), QString(), kReportPlatform);
    request.addMethodArgument(QStringLiteral("product"), QString(), kProductNameQ);
    request.addMethodArgument(QStringLiteral("version"), QString(), QString::fromLatin1(BuildInfo::kProductVersion));

    QFile archive(m_d->m_zipFileInfo.absoluteFilePath());
    // The absolute-path test keeps a relative archive name from being opened in the working
    // directory.
    const bool readable = QDir::isAbsolutePath(m_d->m_crashDir.path()) && archive.open(QIODevice::ReadOnly);
    const QByteArray bytes = readable ? archive.readAll() : QByteArray();
    if (bytes.isEmpty()) {
        LOG_E("Zip file is not created: " << m_d->m_zipFileInfo.absoluteFilePath());
        finishSend(false);
        return;
    }
    // Base64 turns 3 bytes into 4 characters, and QString stores 2 bytes for each: a 30 MB archive
    // becomes about 80 MB of text, held in memory next to the original.
    request.addMethodArgument(QStringLiteral("data"), QString(), QString::fromLatin1(bytes.toBase64()));

    const QUrl url = uploadUrl();
    LOG_D("Send zip file to host: " << url.host());
    // The port is -1 when the address names none.
    m_d->m_transport.setHost(url.host(), url.scheme() == QLatin1String("https"), url.port());
    m_d->m_transport.setAction(kCrashReportSoapAction);
    m_d->m_transport.submitRequest(request, kCrashReportRequestPath);
}

QString CZipCrashReport::getZipFilePath() const
{
    return m_d->m_zipFileInfo.absoluteFilePath();
}

void CZipCrashReport::httpResponce()
{
    bool result = false;
    QNetworkReply* reply = m_d->m_transport.networkReply();
    // A cancelled request has no answer worth reading and counts as failed. Without a reply object
    // the response is still examined.
    if (!reply || reply->error() != QNetworkReply::OperationCanceledError) {
        const QtSoapMessage& response = m_d->m_transport.getResponse();
        // Other is treated as "no fault" here. Success also needs the result text to be exactly
        // "NoError"; everything else ends as false.
        if (response.faultCode() == QtSoapMessage::Other) {
            const QtSoapType& method = response.method();
            if (method[QStringLiteral("ReportCrashResult")].toString() == QLatin1String("NoError")) {
                LOG_D("Crash Report UID " << method[QStringLiteral("identifier")].toString());
                result = true;
            }
        } else {
            LOG_D("Error: " << response.faultString().toString());
        }
    }
    finishSend(result);
}

void CZipCrashReport::finishSend(bool result)
{
    // The signal goes out before deletion is scheduled, so a directly connected slot can still
    // call getZipFilePath(). Such a slot must not delete the object itself, because m_d is read
    // right after; deleteLater() waits for the event loop.
    emit resultOfSend(result);
    if (m_d->m_deleteAfterSend)
        deleteLater();
}

} // namespace QOV_ztnv7
