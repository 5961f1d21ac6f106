#pragma once

// Asks the update service (SOAP) whether a newer version exists and shows
// the answer: the update dialog, an error box or a "latest version" box.
// Automatic checks run at most once a day while enabled and never block:
// the plain question goes first, the one with release notes only when the
// service marks the update "Auto". Manual checks ask with notes at once.
// Every request is held to time limits; certificate errors are never
// ignored, and the download page opens only when it is an https page of the
// update host's own domain.

#include <utilsWidgets/soap/qtSoapHttpTransport.h>

#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

namespace QOV_ztnv7 {

struct SCheckForUpdateData
{
    bool withNotes = false;
    QString releaseNotes;
    QString newVersion;
    QString downloadURL;
    QString errorString;
    QString resultCode;
};

class CCheckForUpdateManager : public QObject
{
    Q_OBJECT
public:
    explicit CCheckForUpdateManager(QWidget* parent);
    ~CCheckForUpdateManager() override;

    static bool isAutoCheck();
    static void setAutoCheck(bool enabled);

    // The service address from the preferences file (a host that never
    // resolves without one).
    static QUrl configuredServiceUrl();
    void setServiceUrl(const QUrl& url) { m_serviceUrl = url; }
    // Opens the download page (the desktop's handler by default).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    // Whether `url` is an https page of the update host's domain.
    bool isOfferedPageAllowed(const QUrl& url) const;
    bool isRequestRunning() const { return m_requestRunning; }

public slots:
    void onCheckForUpdate();
    void onForceCheckForUpdate();
    void onCancelCheckForUpdate();

signals:
    void checkForUpdateStopAnimation();

private:
    void checkForUpdate(bool manual);
    void checkForUpdateRequest(bool withNotes);
    void responseSuccess();
    void showResult(const SCheckForUpdateData& data);
    void openOfferedPage(const QUrl& url);

    QtSoapHttpTransport m_transport;
    QWidget* m_parentWidget;
    QUrl m_serviceUrl;
    std::function<void(const QUrl&)> m_openUrl;
    bool m_reportResult = false;
    bool m_requestRunning = false;
    bool m_withNotes = false;
    bool m_forced = false;
    QString m_updateType;
};

} // namespace QOV_ztnv7

Q_DECLARE_METATYPE(QOV_ztnv7::SCheckForUpdateData)
