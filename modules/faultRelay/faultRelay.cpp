/*
 * Finds the preferences file path among the program arguments, and takes one crash report from the
 * consent check through the dialog to the upload. start() either ends at once or shows the dialog,
 * whose accepted signal leads to send() and whose rejected signal ends the run. Each ending sets
 * m_finished and emits finished, so listeners must be connected before start().
 */
#include "faultRelay.h"

#include "faultRelayDialog.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/crashReport/zipCrashReport.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>

#include <QDir>
#include <QFileInfo>

namespace {

const QString kPreferencesOption = QStringLiteral("--preferencesFile");

} // namespace

std::optional<QString> preferencesFileFromArguments(const QStringList& arguments, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const qsizetype at = arguments.indexOf(kPreferencesOption);
    if (at < 0)
        return fail(QStringLiteral("no %1 <path> was given").arg(kPreferencesOption));
    // value() gives an empty string past the end of the list, so an option given last is refused
    // below, as is "--preferencesFile --x".
    const QString path = arguments.value(at + 1);
    if (path.isEmpty() || path.startsWith(QLatin1String("--")))
        return fail(QStringLiteral("%1 needs the path of the preferences file").arg(kPreferencesOption));
    const QFileInfo file(path);
    if (file.isDir())
        return fail(QStringLiteral("the preferences file %1 is a folder").arg(path));
    if (!file.absoluteDir().exists())
        return fail(QStringLiteral("the folder of the preferences file %1 does not exist").arg(path));
    // A file that does not exist yet passes as long as its folder does.
    if (file.exists() && !file.isReadable())
        return fail(QStringLiteral("the preferences file %1 cannot be read").arg(path));
    return file.absoluteFilePath();
}

CFaultRelay::CFaultRelay(QObject* parent)
    : QObject(parent)
{
}

CFaultRelay::~CFaultRelay()
{
    delete m_dialog;
    delete m_report;
}

void CFaultRelay::start()
{
    if (!QOV_ztnv7::crashReportConsentGiven()) {
        LOG_I("the user did not consent to crash reports; nothing is sent");
        m_finished = true;
        // Emitted inside start(), before any dialog exists; main() recognises this case by
        // dialog() being null.
        emit finished(EOutcome::NoConsent);
        return;
    }
    m_dialog = new CFaultRelayDialog;
    connect(m_dialog, &QDialog::accepted, this, &CFaultRelay::send);
    connect(m_dialog, &QDialog::rejected, this, [this] {
        m_finished = true;
        emit finished(EOutcome::Declined);
    });
    m_dialog->show();
}

void CFaultRelay::send()
{
    // Packed now, with what the user wrote in its report.
    m_report = new QOV_ztnv7::CZipCrashReport(QOV_ztnv7::kApplicationName, m_dialog->email(), m_dialog->comment(),
                                              false, this);
    // Connected before sending, so that a result given at once is not missed; m_finished lets only
    // the first one through.
    connect(m_report, &QOV_ztnv7::CZipCrashReport::resultOfSend, this, [this](bool sent) {
        LOG_I("the crash report was " << (sent ? "sent" : "not sent"));
        if (m_finished)
            return;
        m_finished = true;
        emit finished(sent ? EOutcome::Sent : EOutcome::SendFailed);
    });
    m_report->sendZipToServer();
}
