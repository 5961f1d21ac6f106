/*
 * Builds the welcome pages' web view and hands it out through one exported C function. The
 * constructor connects the page's signals before it starts the load. Hovering then records a link,
 * which createWindow reads when the page asks for a new tab, since that request carries only a
 * window type and no address.
 */
#include "onboardingWebView.h"
#include "onboardingWebViewEntry.h"

#include <loggerSupport/qovLog.h>

#include <QColor>
#include <QDesktopServices>
#include <QWebEngineSettings>

namespace {

// The ground of the welcome pages (their style sheet's body).
constexpr char kPageBackground[] = "#1b1b1b";

// Browsers may treat a wheel listener on the document as passive and ignore preventDefault, so
// passive is switched off explicitly.
const char kAfterLoadScript[] =
    "document.body.style.zoom='100%'; document.addEventListener('wheel', function(e) { if (e.ctrlKey) "
    "e.preventDefault(); }, { passive: false });";

} // namespace

COnboardingWebEngineView::COnboardingWebEngineView(QWidget* parent, const QUrl& page)
    : QWebEngineView(parent)
{
    ASSERT_X_RETURN(!page.isEmpty(), "Onboarding URL is not valid");
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Until the page paints, the view shows its page's dark ground, not white.
    this->page()->setBackgroundColor(QColor(kPageBackground));
    // The signal also comes with an empty string when the pointer leaves a link, which clears the
    // record.
    connect(this->page(), &QWebEnginePage::linkHovered, this, [this](const QString& link) { m_hoveredLink = link; });
    connect(this->page(), &QWebEnginePage::loadFinished, this,
            [this](bool) { this->page()->runJavaScript(QString::fromLatin1(kAfterLoadScript), 0); });
    load(page);
}

COnboardingWebEngineView::~COnboardingWebEngineView() = default;

QWebEngineView* COnboardingWebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    if (type != QWebEnginePage::WebBrowserTab || m_hoveredLink.isEmpty())
        return nullptr;
    const QUrl link = QUrl::fromUserInput(m_hoveredLink);
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        QDesktopServices::openUrl(link);
    else
        LOG_W("A new tab for a link that is no web address is not opened: " << link.toString());
    return nullptr;
}

QWidget* qovCreateOnboardingWebView(QWidget* parent, const QUrl& page)
{
    return new COnboardingWebEngineView(parent, page);
}
