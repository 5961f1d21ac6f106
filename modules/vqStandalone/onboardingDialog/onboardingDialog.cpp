/*
 * Decides whether the welcome pages are due, picks the address to load and shows it in a frameless
 * dialog that follows a given widget. The static calls come first: shouldBeShown reads the stored
 * choice and history, and choosePage hands over the URL the constructor needs. The constructor
 * builds the form around a web view or a substitute label. Each show event then records the
 * showing, which can change the next answer of shouldBeShown, and fits the dialog to its area; an
 * event filter repeats the fit while the dialog is visible.
 */
#include "onboardingDialog.h"

#include "onboardingProbe.h"
#include "onboardingRules.h"
#include "onboardingWebViewLoader.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/settings/settings.h>

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>

namespace {

// The dialog's texts are translated in the context of its form, "OnboardingDialog".
bool runsAsRoot()
{
    return geteuid() == 0;
}

// The web engine ends a process run by root unless its sandbox is off.
void allowWebEngineForRoot()
{
    if (!runsAsRoot() || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    LOG_I("Running as root: the web view's sandbox is switched off and only the program's own pages show");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString pageLanguage()
{
    return Onboarding::languageCode(QOV_ztnv7::CLanguageManager::getInstance().loadedLanguageID());
}

} // namespace

COnboardingDialog::COnboardingDialog(QWidget* parent, const QUrl& page)
    : CBaseDialog(parent)
    , m_page(page)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OnboardingDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    buildForm();
    m_frequency->setCurrentIndex(Onboarding::savedFrequency());
    // Only now: the initial choice is not stored.
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &COnboardingDialog::onFrequencyOptionChanged);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close, Qt::WindowShortcut);
}

COnboardingDialog::~COnboardingDialog() = default;

void COnboardingDialog::buildForm()
{
    setFixedSize(kSize);
    // Dark from the first frame, before the style sheet and the page arrive.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(QStringLiteral("#1b1b1b")));
    setPalette(dark);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("rootWidget"));
    root->setMinimumSize(0, 60);
    outer->addWidget(root);
    auto* column = new QVBoxLayout(root);
    column->setSpacing(8);
    column->setContentsMargins(8, 8, 8, 8);
    auto* title = new QLabel(QCoreApplication::translate("OnboardingDialog", "Qov Hub"), root);
    title->setObjectName(QStringLiteral("label"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* mainView = new QWidget(root);
    mainView->setObjectName(QStringLiteral("mainView"));
    mainView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* viewLayout = new QVBoxLayout(mainView);
    viewLayout->setSpacing(0);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // Must come before createView: the web engine reads the variable when it starts, so setting it
    // later has no effect.
    allowWebEngineForRoot();
    m_view = OnboardingWebViewLoader::createView(this, m_page);
    if (!m_view) {
        // The label stands in as m_view, so the sizing, the layout and the delayed check below
        // never meet a null view.
        auto* missing = new QLabel(
            QCoreApplication::translate("OnboardingDialog",
                                        "The welcome pages cannot be shown: a part of the program is missing."),
            this);
        missing->setObjectName(QStringLiteral("missingViewLabel"));
        missing->setAlignment(Qt::AlignCenter);
        m_view = missing;
    }
    // The pages are laid out for this size; the title and the foot bar share
    // what is left of the dialog, whatever the faces of their texts.
    setDialogSize(kSize);
    viewLayout->addWidget(m_view);
    column->addWidget(mainView);
    // The view is to have the size it was given (the one the pages are made
    // for, less what the dialog was shrunk by); a wrong one is only logged.
    QTimer::singleShot(1000, m_view, [view = m_view] {
        // The view is also the timer's context object, so the check is dropped if the view is
        // deleted within the second. setFixedSize made its minimum and maximum equal, so the
        // minimum is the size last given.
        const QSize sz = view->size();
        const QSize given = view->minimumSize();
        LOG_D("IAV window size = {" << sz.width() << ", " << sz.height() << "}");
        ASSERT_X(sz == given, "sz == QSize(" << given.width() << ", " << given.height() << ")");
    });

    auto* foot = new QWidget(root);
    foot->setObjectName(QStringLiteral("widget"));
    m_footBar = foot;
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setSpacing(8);
    footLayout->setContentsMargins(8, 0, 8, 0);
    auto* product = new QLabel(QStringLiteral("Qov Tintora 7.11.0"), foot);
    product->setObjectName(QStringLiteral("productNameVersionLabel"));
    footLayout->addWidget(product);
    footLayout->addStretch();
    auto* choiceLabel = new QLabel(QCoreApplication::translate("OnboardingDialog", "Show on startup:"), foot);
    choiceLabel->setObjectName(QStringLiteral("label_3"));
    footLayout->addWidget(choiceLabel);
    m_frequency = new QComboBox(foot);
    m_frequency->setObjectName(QStringLiteral("showFrequencyCombo"));
    m_frequency->setMinimumSize(133, 21);
    // The order is part of the stored setting: the row index is saved as it is and later read as a
    // ShowFrequency, so "Once a week" has to stay row 1.
    m_frequency->addItems({QCoreApplication::translate("OnboardingDialog", "Every time"),
                           QCoreApplication::translate("OnboardingDialog", "Once a week"),
                           QCoreApplication::translate("OnboardingDialog", "For updates only"),
                           QCoreApplication::translate("OnboardingDialog", "Never")});
    footLayout->addWidget(m_frequency);
    auto* close = new QPushButton(QCoreApplication::translate("OnboardingDialog", "Close"), foot);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setMinimumSize(70, 21);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    footLayout->addWidget(close);
    column->addWidget(foot);
}

bool COnboardingDialog::shouldBeShown()
{
    const int frequency = Onboarding::savedFrequency();
    LOG_I("Onboarding frequency: " << Onboarding::frequencyName(frequency));
    return Onboarding::shouldBeShown(frequency, Onboarding::lastShownDate(), QDate::currentDate(),
                                     Onboarding::wasShownByThisVersion());
}

void COnboardingDialog::choosePage(QObject* context, const std::function<void(const QUrl&)>& done)
{
    const QString code = pageLanguage();
    if (runsAsRoot()) {
        // Even with the answer known, done runs from the event loop, after choosePage has
        // returned, just as it does with the probe. Destroying context first cancels the call.
        QTimer::singleShot(0, context, [done, code] { done(Onboarding::localPage(code)); });
        return;
    }
    // As a child of context, the probe and its pending connection end with it, and done is then
    // not called.
    auto* probe = new COnboardingProbe(context);
    connect(probe, &COnboardingProbe::answered, context, [probe, done, code](bool reachable) {
        // deleteLater, since the probe is still emitting the signal that runs this lambda.
        probe->deleteLater();
        done(reachable ? Onboarding::onlinePage(Onboarding::pageHost(), code) : Onboarding::localPage(code));
    });
    probe->start(Onboarding::probeHost());
}

void COnboardingDialog::showEvent(QShowEvent* event)
{
    CBaseDialog::showEvent(event);
    // Runs at each show event, so the weekly interval counts from the latest showing.
    Onboarding::markShown();
    place();
}

void COnboardingDialog::setPlacementWidget(QWidget* area)
{
    if (m_placementWidget == area)
        return;
    // The old filters go before m_placementWidget changes, as the old window is reached through
    // it. Nothing moves here: place() waits for the next show event, resize or move.
    for (QWidget* watched : {m_placementWidget.data(), m_placementWidget ? m_placementWidget->window() : nullptr})
        if (watched)
            watched->removeEventFilter(this);
    m_placementWidget = area;
    // The area's own size, and its window's moves and sizes, which move it.
    for (QWidget* watched : {area, area ? area->window() : nullptr})
        if (watched)
            watched->installEventFilter(this);
}

bool COnboardingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden dialog is left alone because showEvent places it anyway.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible()
        && (watched == m_placementWidget || (m_placementWidget && watched == m_placementWidget->window())))
        place();
    return CBaseDialog::eventFilter(watched, event);
}

void COnboardingDialog::place()
{
    const QWidget* area = m_placementWidget && m_placementWidget->isVisible() ? m_placementWidget.data() : nullptr;
    const QScreen* screen = area ? area->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kSize);
    // Over the area, or else the screen, and shrunk to it, so that what lies
    // beside the area stays in sight; never below the size at which the foot
    // bar still works.
    const QRect target = area ? QRect(area->mapToGlobal(QPoint(0, 0)), area->size()) : available;
    // Sideways the bar loses the margins of both layouts, 0 and 8 on each side. A bar that needs
    // 420 makes the least width 436, over the 400 of kSmallestSize; the height stays at 360.
    const QMargins margins = layout()->contentsMargins() + m_footBar->parentWidget()->layout()->contentsMargins();
    const QSize least =
        kSmallestSize.expandedTo(QSize(m_footBar->minimumSizeHint().width() + margins.left() + margins.right(), 0));
    // The area limits first and the least size wins last: with a small foot bar, an area of 800 by
    // 500 gives just that, while 300 by 200 gives 400 by 360.
    setDialogSize(kSize.boundedTo(target.size()).expandedTo(least));
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(target.center());
    // Whole on the screen.
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() - placed.width() + 1)));
    // On a screen from 0 to 1079 a dialog 684 high may start at 396 at most, which is 1079 - 684 +
    // 1. For one taller than the screen, max makes both limits the top edge, so the title stays in
    // sight and clamp gets a valid range.
    placed.moveTop(
        std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height() + 1)));
    move(placed.topLeft());
}

void COnboardingDialog::setDialogSize(const QSize& size)
{
    // The view takes what the dialog loses, the title and the foot bar keep theirs.
    setFixedSize(size);
    // The view stays 16 by 77 smaller than the dialog: at 800 by 500 the loss is 285 by 184, which
    // leaves it 784 by 423.
    if (m_view)
        m_view->setFixedSize(kWebViewSize - (kSize - size));
}

void COnboardingDialog::onFrequencyOptionChanged(int option)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(OnboardingSettingsKeys::kShowFrequency), option);
}
