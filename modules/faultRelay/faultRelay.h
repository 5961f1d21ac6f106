#pragma once

// What FaultRelay does once started: reads where the crashed program keeps
// its preferences, and, only when the user consented to crash reports,
// shows the window and sends the packed dump and logs through the
// crash-report upload. Without consent nothing is packed or sent.

#include "faultRelayDialog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace QOV_ztnv7 {
class CZipCrashReport;
}

// The path given with --preferencesFile; nothing, with the reason in error,
// when the option or its value is missing or the path cannot be a readable
// preferences file (a folder, a file in a missing folder, an unreadable file).
std::optional<QString> preferencesFileFromArguments(const QStringList& arguments, QString* error);

class CFaultRelay final : public QObject
{
    Q_OBJECT
public:
    enum class EOutcome
    {
        NoConsent,
        Declined,
        Sent,
        SendFailed,
    };
    Q_ENUM(EOutcome)

    explicit CFaultRelay(QObject* parent = nullptr);
    ~CFaultRelay() override;

    // The storage locations must be set from the preferences file first.
    void start();
    // The window while it is shown, for its user (and tests).
    CFaultRelayDialog* dialog() const { return m_dialog; }

signals:
    void finished(CFaultRelay::EOutcome outcome);

private:
    void send();

    QPointer<CFaultRelayDialog> m_dialog;
    QPointer<QOV_ztnv7::CZipCrashReport> m_report;
    bool m_finished = false;
};
