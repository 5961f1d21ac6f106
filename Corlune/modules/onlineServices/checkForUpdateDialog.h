#pragma once

// The modal dialog that offers a new version: the release notes (sanitised
// HTML), "Update" (accept), "Remind me later" and the "Skip this update"
// link (both reject). The update check reads which one was chosen.

#include <utilsWidgets/widgets/baseDialog.h>

#include <functional>
#include <memory>

namespace Ui {
class checkForUpdate;
}

class QUrl;

namespace QOV_ztnv7 {

class CCheckForUpdateDialog : public CBaseDialog
{
    Q_OBJECT
public:
    // `openLink` opens a link of the notes (the update check allows only its
    // own domain's https pages).
    CCheckForUpdateDialog(QWidget* parent, const QString& releaseNotes, std::function<void(const QUrl&)> openLink);
    ~CCheckForUpdateDialog() override;

    bool remindMeLater() const { return m_remindMeLater; }
    bool skipUpdate() const { return m_skipUpdate; }

    // The notes as shown, after sanitising and styling.
    QString shownNotes() const;

private:
    void onRemindMeLaterClicked();
    void onLinkActivated(const QString& link);

    std::unique_ptr<Ui::checkForUpdate> m_ui;
    bool m_remindMeLater = false;
    bool m_skipUpdate = false;
};

} // namespace QOV_ztnv7
