#include "aboutDlg.h"

#include "ui_aboutDlg.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/buildInfo.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/redirection/redirectionLinks.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>
#include <utilsWidgets/widgets/guiUtils.h>
#include <utilsWidgets/widgets/retinaToolButton.h>
#include <utilsWidgets/widgets/widgetFromHWND.h>

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextStream>
#include <QUrl>

namespace QOV_ztnv7 {

namespace {

const QString kPageHead = QStringLiteral(
    "<html><head><title></title><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" />"
    "<style type=\"text/css\">body {scrollbar-face-color: #5c5c5c;scrollbar-shadow-color: #3c3c3c;"
    "scrollbar-highlight-color: #6c6c6c;scrollbar-3dlight-color: #5c5c5c;scrollbar-darkshadow-color: #3c3c3c;"
    "scrollbar-track-color: #3c3c3c;scrollbar-arrow-color: #2c2c2c;}*{font-family: 'Roboto Light', arial, "
    "verdana, sans-serif; color:#999999; font-size:13px;}a {color:#a33f12; text-decoration:underline; "
    "font-size:13px;}a:hover {text-decoration:none; font-size:13px;}p {margin:0px 0px 0px 0px; font-size:6px; }"
    "span {color:#999999;}</style></head><body><div><p><hr \"invisible text for adjustment\"></p>");
// Must stay above kAcknowledgement, which uses it while the constants are initialised in the order
// they are written.
const QString kSeparator = QStringLiteral("<br>") + QString(54, QLatin1Char('*')) + QStringLiteral("<br><br>");
// Closes the div, body and html tags that kPageHead opens, so the two belong around the same text.
const QString kPageTail = QStringLiteral("</div></body></html>");
// The single arg call replaces both %1 marks, since arg fills every occurrence of the
// lowest-numbered mark.
const QString kAcknowledgement =
    QStringLiteral("<b>Acknowledgments</b><br>"
                   "Qov Tintora 7 may use the copyrighted material that follows; Qov Labs gratefully "
                   "acknowledges its use.<br>%1"
                   "Film product names used in Qov Tintora 7 are trademarks of their respective owners, who are "
                   "not affiliated with Qov Labs; they serve only to identify the films whose looks were "
                   "studied.<br>%1")
        .arg(kSeparator);

const QString kLicensesFolderName = QStringLiteral("Licenses");
const QString kInstallDirValue = QStringLiteral("QovPSQtPlugInDllDir");
const QString kLoggingLicenseSuffix = QStringLiteral("log4Cplus license.txt");
const QString kLoggingCopyrightHolder = QStringLiteral("the log4cplus project contributors");

const int kVersionMajor = BuildInfo::kVersionMajor;
const int kVersionMinor = BuildInfo::kVersionMinor;
const int kVersionPatch = BuildInfo::kVersionPatch;
const int kBuildNumber = BuildInfo::kBuildNumber;

// Looks the text up under the fixed context "CAboutDlg"; without a translation the source text
// itself comes back.
QString aboutText(const char* source)
{
    return QCoreApplication::translate("CAboutDlg", source);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent, Qt::WindowFlags flags)
    : CBaseDialog(parent, flags)
    , m_ui(new Ui_aboutDlg)
{
    m_ui->setupUi(this);

    QSvgWidget* logo = new QSvgWidget(QStringLiteral(":/icons/logo.svg"), this);
    m_ui->logoImageLayout->addWidget(logo);
    m_ui->logoImageLayout->addStretch();
    m_ui->logoImageLayout->setContentsMargins(0, 0, 0, 8);

    QSvgWidget* bar = new QSvgWidget(QStringLiteral(":/icons/orange-bar.svg"), this);
    m_ui->leftBarLayout->addWidget(bar);
    m_ui->leftBarLayout->addStretch();
    // Only the width is fixed, at the natural width of the drawing; the height is left to the
    // layout.
    bar->setFixedWidth(bar->renderer()->defaultSize().width());

    QSvgWidget* mark = new QSvgWidget(QStringLiteral(":/icons/vq-s.svg"), this);
    mark->setFixedSize(mark->renderer()->defaultSize());
    m_ui->vqLogoLayout->addWidget(mark);
    m_ui->vqLogoLayout->addStretch();

    m_ui->frameSpacer->changeSize(20, 14, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_ui->sloganSpacer->changeSize(20, 26, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A spacer resized after it joined a layout has no effect until that layout is invalidated.
    m_ui->verticalLayout_4->invalidate();

    // With version numbers 7, 0 and 1 and build 5, the untranslated line reads "Version 7.0.1 /
    // Build 5 / 64 bits".
    const QString versionLine = aboutText("Version") + QLatin1Char(' ')
                                + QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch)
                                + QStringLiteral(" / ") + aboutText("Build") + QLatin1Char(' ')
                                + QString::number(kBuildNumber) + QStringLiteral(" / ") + aboutText("64 bits");

    m_ui->sloganLabel->setStyleSheet(QStringLiteral("font-size:%1px").arg(23));
    m_ui->productNameLabel->setText(QStringLiteral("Qov Tintora 7"));
    m_ui->versionLabel->setText(versionLine);

    const CLanguageManager& languages = Singleton<CLanguageManager>::instance();
    // The label's own text is the template and is overwritten here, so this works once per
    // setupUi.
    m_ui->qovLinkLabel->setText(
        m_ui->qovLinkLabel->text().arg(CRedirectionLinks::get(CRedirectionLinks::Home, languages)));
    // Each arg call fills the lowest mark left, so %1 takes the product name and %2 the patents
    // link.
    QString notice = m_ui->copyrightTextLabel->text()
                         .arg(QStringLiteral("Qov Tintora"))
                         .arg(CRedirectionLinks::get(CRedirectionLinks::Patents, languages));
    // A text that still has a third mark would show it literally, so the mark is removed.
    if (notice.contains(QLatin1String("%3")))
        notice.replace(QLatin1String("%3"), QString());
    m_ui->copyrightTextLabel->setText(notice);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    installEventFilter(this);

    auto* back = new CRetinaToolButton(QStringLiteral(":/icons/arrows/left-icon-default.svg"),
                                       QStringLiteral(":/icons/arrows/left-icon-hover.svg"),
                                       QStringLiteral(":/icons/arrows/left-icon-onpressed.svg"), this);
    back->setFixedSize(27, 27);
    back->setIconSize(QSize(44, 44));
    back->setToolTip(aboutText("Back"));
    connect(back, &QToolButton::clicked, this, &CAboutDlg::onBack);
    m_ui->verticalLayout_3->insertWidget(0, back);

    // Opens on the about page whichever page was current when the form was saved.
    m_ui->stackedWidget->setCurrentWidget(m_ui->aboutPage);

    connect(m_ui->copyrightTextLabel, &QLabel::linkActivated, this, &CAboutDlg::onLinkClicked);
}

CAboutDlg::~CAboutDlg()
{
    // This frees only the struct of pointers; the widgets are children of the dialog and go with
    // it.
    delete m_ui;
}

// Returns at once, so the caller must keep the dialog alive while it is on screen.
// CPhotoshopAboutDlg blocks here instead.
void CAboutDlg::myExec()
{
    setModal(false);
    show();
}

bool CAboutDlg::isPointInside(const QPoint& globalPoint) const
{
    // rect() leaves out a window frame, so with a framed dialog a point on the title bar counts as
    // outside.
    return rect().contains(mapFromGlobal(globalPoint));
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    return QDialog::eventFilter(watched, event);
}

void CAboutDlg::onBack()
{
    switchView(false);
}

void CAboutDlg::onLinkClicked(const QString& link)
{
    if (link.startsWith(QLatin1String("http"), Qt::CaseSensitive))
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
    else
        switchView(true);
}

void CAboutDlg::switchView(bool showLicenses)
{
    // The page changes before anything is loaded, so the licences page appears even when no folder
    // is found.
    m_ui->stackedWidget->setCurrentWidget(showLicenses ? m_ui->licensesPage : m_ui->aboutPage);
    // Text already in the description means the page was built earlier, so the files are read once
    // per dialog. If no folder was found, the text is still empty and the next visit tries again.
    if (!showLicenses || !m_ui->description->toPlainText().isEmpty())
        return;
    const QString folderPath = get3rdPartyLicensesDir();
    if (folderPath.isEmpty())
        return;

    const QDir folder(folderPath);
    if (folder.exists()) {
        QStringList texts;
        const QStringList names = folder.entryList(QStringList{QStringLiteral("*.txt")});
        for (const QString& name : names) {
            QFile file(folder.absolutePath() + QLatin1Char('/') + name);
            // A file that cannot be opened loses only its own section; the others are still shown.
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                LOG_W("Cannot read licence file " << file.fileName());
                continue;
            }
            const QString text = readLicenseFile(&file);
            if (!text.isEmpty())
                texts << text;
        }
        // The acknowledgement is shown even if the folder holds no readable text, and the
        // separator appears only between licences.
        m_ui->description->setText(kPageHead + kAcknowledgement + texts.join(kSeparator) + kPageTail);
    }
    setWidgetFullTransparency(m_ui->description);
}

QString CAboutDlg::get3rdPartyLicensesDir() const
{
    // Shared by all dialogs until the program ends. Only a path that was found is remembered; an
    // empty result is looked up again on the next call.
    static QString s_licensesDir;
    if (!s_licensesDir.isEmpty())
        return s_licensesDir;

    // System scope reads the settings made for the whole machine, not those of the current user.
    const QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, kOrganizationName, kApplicationName);
    const QString installDir = machine.value(kInstallDirValue).toString();
    // A recorded install folder wins over the program's folder and is returned without a test that
    // it exists; switchView makes that test.
    if (!installDir.isEmpty()) {
        s_licensesDir = QDir::cleanPath(installDir + QLatin1Char('/') + kLicensesFolderName);
        return s_licensesDir;
    }
    const QString besideProgram =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kLicensesFolderName);
    if (QDir(besideProgram).exists())
        s_licensesDir = besideProgram;
    return s_licensesDir;
}

// The file must already be open for reading. A null file or one without lines gives an empty
// string, which switchView leaves out.
QString CAboutDlg::readLicenseFile(QFile* file)
{
    if (!file)
        return QString();
    QString result;
    QTextStream stream(file);
    QString line;
    // readLineInto drops the line end, so each line gets its own break. A blank line therefore
    // still adds text.
    while (stream.readLineInto(&line))
        result += plainTextToHtml(line) + QStringLiteral("<br>");
    // The blanks are filled in only for the file with this name ending, in any letter case; other
    // licences keep their wording.
    if (!result.isEmpty() && file->fileName().endsWith(kLoggingLicenseSuffix, Qt::CaseInsensitive)) {
        result.replace(QStringLiteral("[yyyy]"), QString::number(QDate::currentDate().year()));
        result.replace(QStringLiteral("[name of copyright owner]"), kLoggingCopyrightHolder);
    }
    return result;
}

// The wrapper around the host's window is created here as the dialog's parent, and the destructor
// must dispose of it.
CPhotoshopAboutDlg::CPhotoshopAboutDlg(WId hostWindow)
    : CAboutDlg(new CWidgetFromHWND(hostWindow), Qt::WindowFlags())
{
    // The base constructor has already made the window frameless, so the flag is taken out again
    // here.
    setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
}

CPhotoshopAboutDlg::~CPhotoshopAboutDlg()
{
    // The stand-in for the host window exists only for this dialog. It goes
    // once the dialog has left it (deleting it now would delete the dialog).
    if (auto* host = dynamic_cast<CWidgetFromHWND*>(parentWidget()))
        host->deleteLater();
}

void CPhotoshopAboutDlg::myExec()
{
    exec();
}

void CPhotoshopAboutDlg::showEvent(QShowEvent* event)
{
    CBaseDialog::showEvent(event);
    setWindowIcon(qovAppIcon());
    const QScreen* currentScreen = screen();
    ASSERT_X_RETURN(currentScreen, "current_screen is null in QOV_NAMESPACE::CPhotoshopAboutDlg::showEvent");
    const QRect available = currentScreen->availableGeometry();
    // Works from the area free of taskbars. For an area of 1920 by 1040 at 0,0 the centre is
    // 959,519, so a dialog of 600 by 400 moves to 659,319.
    move(available.center().x() - width() / 2, available.center().y() - height() / 2);
}

} // namespace QOV_ztnv7
