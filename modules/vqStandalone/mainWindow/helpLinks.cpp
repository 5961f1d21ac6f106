/*
 * Turns a page and a language into a web address and hands it to the system's browser only if it
 * passes isAllowed(). Both open() and the message shown on failure get the address from url(), so
 * the check applies to both. connectActions() ties this to the menu; it finds the actions by
 * object name, so the form must have created them before it is called.
 */
#include "helpLinks.h"

#include "commandGate.h"
#include "mainWindowTexts.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/redirection/redirectionLinks.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QWidget>

namespace {

CRedirectionLinks::qovLinkType linkType(CHelpLinks::Page page)
{
    switch (page) {
    case CHelpLinks::Page::Help:
        return CRedirectionLinks::Help;
    case CHelpLinks::Page::Support:
        return CRedirectionLinks::Support;
    case CHelpLinks::Page::Learning:
        return CRedirectionLinks::Learning;
    case CHelpLinks::Page::Home:
        // Home leaves the switch and shares the final return, so a value outside the enum would
        // lead to the home page too.
        break;
    }
    return CRedirectionLinks::Home;
}

} // namespace

bool CHelpLinks::isAllowed(const QUrl& url)
{
    // The whole host name has to match, in any letter case, and a user name or password in the
    // address is enough to refuse it.
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
           && url.host().compare(CRedirectionLinks::webHost(), Qt::CaseInsensitive) == 0;
}

QUrl CHelpLinks::url(Page page, quint32 languageId)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so isAllowed()
    // then refuses it.
    const QUrl built(CRedirectionLinks::get(linkType(page), languageId), QUrl::StrictMode);
    if (!isAllowed(built)) {
        LOG_W("CHelpLinks: refused the address " << built.toString());
        return QUrl();
    }
    return built;
}

bool CHelpLinks::open(Page page, quint32 languageId)
{
    const QUrl address = url(page, languageId);
    // An empty address means url() refused it, and the browser is then not called at all.
    return !address.isEmpty() && QDesktopServices::openUrl(address);
}

QString CHelpLinks::noBrowserText(const QUrl& page)
{
    return QCoreApplication::translate("CHelpLinks",
                                       "The page could not be opened: no web browser was found. Open %1 in a web "
                                       "browser to read it.")
        .arg(page.toString());
}

QString CHelpLinks::siteName()
{
    return CRedirectionLinks::webHost();
}

void CHelpLinks::connectActions(QWidget* window)
{
    // The suffix test below leaves a text alone that already ends in the site's name; otherwise
    // trimming first leaves exactly one space before the name.
    ASSERT_X_RETURN(window, "Bug!!!");
    // "Visit " of the form, followed by the site's name.
    if (auto* visit = window->findChild<QAction*>(QStringLiteral("actionVisitQovSite"));
        visit && !visit->text().endsWith(siteName()))
        visit->setText(visit->text().trimmed() + QLatin1Char(' ') + siteName());
    const std::pair<const char*, Page> actions[] = {
        {"actionOnlineHelp", Page::Help},
        {"actionOnlineSupportAndResources", Page::Support},
        {"actionQov_Academy", Page::Learning},
        {"actionVisitQovSite", Page::Home},
    };
    for (const auto& [name, page] : actions) {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            continue;
        // Through the action manager: held while the engine renders, as the
        // window's other commands.
        CManagedCommand::route(action, [window, page = page] {
            // Read at each trigger, not when connecting, so a language loaded later is the one
            // used.
            const quint32 language = QOV_ztnv7::CLanguageManager::getInstance().loadedLanguageID();
            if (open(page, language))
                return;
            // Without a web browser nothing would happen: the user is told, with the address.
            LOG_W("CHelpLinks: no web browser opened " << url(page, language).toString());
            QOV_ztnv7::CMessageBox::warning(window, MainWindowTexts::productTitle(), noBrowserText(url(page, language)));
        });
    }
}
