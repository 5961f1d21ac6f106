/*
 * Builds the dialog that shows an offered update and remembers how the user left it. The
 * constructor fills the form, adjusts sizes for two languages, puts the sanitised notes into the
 * text view and wires the buttons and links. Each way of declining sets its flag and then rejects,
 * so a caller runs the dialog first and reads the flags afterwards.
 */
#include "checkForUpdateDialog.h"

#include "releaseNotes.h"
#include "ui_checkForUpdate.h"

#include <utilsDll/language/languageManager.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QFile>

// Outside every namespace: the macro declares the resource's initialiser.
static void initOnlineServicesResources()
{
    Q_INIT_RESOURCE(onlineServices);
}

namespace {

// Returns an empty string when the embedded sheet can't be opened; the notes are then passed on
// without any style text.
QString styleSheetText()
{
    // The embedded sheet can be opened only after its resource is registered, so this call must
    // come first.
    initOnlineServicesResources();
    QFile file(QStringLiteral(":/css/checkForUpdateHtmlStyles.css"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

namespace QOV_ztnv7 {

CCheckForUpdateDialog::CCheckForUpdateDialog(QWidget* parent, const QString& releaseNotes,
                                             std::function<void(const QUrl&)> openLink)
    : CBaseDialog(parent)
    , m_ui(std::make_unique<Ui::checkForUpdate>())
{
    m_ui->setupUi(this);
    const QString span = QStringLiteral("<span style=\"text-decoration: underline; font-size: 15px; color:#a33f12;\">");
    m_ui->skipUpdate->setText(span + QStringLiteral("<a href=\"skip.this.update\">") + span + tr("Skip this update")
                              + QStringLiteral("</span></a></span>"));
    m_ui->skipUpdate->setTextFormat(Qt::RichText);
    m_ui->skipUpdate->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                              | Qt::LinksAccessibleByKeyboard);

    // French and Japanese get their own button and window sizes; any other language keeps what the
    // form defines.
    const QString language = CLanguageManager::getInstance().settingsAbbrv();
    if (language == QLatin1String("fr")) {
        m_ui->pbRemindMeLater->setFixedSize(200, 29);
        m_ui->pbUpdate->setFixedSize(140, 29);
        setFixedSize(660, 340);
    } else if (language == QLatin1String("ja")) {
        m_ui->pbRemindMeLater->setFixedSize(120, 29);
        m_ui->pbUpdate->setFixedSize(120, 29);
        setFixedSize(580, 340);
    }

    m_ui->description->setHtml(sanitizeReleaseNotes(releaseNotes, styleSheetText()));
    setWidgetFullTransparency(m_ui->description);

    connect(m_ui->pbRemindMeLater, &QPushButton::clicked, this, &CCheckForUpdateDialog::onRemindMeLaterClicked);
    connect(m_ui->pbUpdate, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->skipUpdate, &QLabel::linkActivated, this, &CCheckForUpdateDialog::onLinkActivated);
    // Links of the notes leave the dialog open.
    connect(m_ui->description, &QTextBrowser::anchorClicked, this, [openLink](const QUrl& url) {
        // Calling an empty std::function throws, so without an opener a click does nothing.
        if (openLink)
            openLink(url);
    });
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
CCheckForUpdateDialog::~CCheckForUpdateDialog() = default;

QString CCheckForUpdateDialog::shownNotes() const
{
    return m_ui->description->toHtml();
}

void CCheckForUpdateDialog::onRemindMeLaterClicked()
{
    // The flag is set before reject(), which ends exec() and lets the caller read it.
    m_remindMeLater = true;
    reject();
}

// The link's target is ignored, as activating the label can only mean skipping.
void CCheckForUpdateDialog::onLinkActivated(const QString& /*link*/)
{
    m_skipUpdate = true;
    reject();
}

} // namespace QOV_ztnv7
