#include "helpLinks.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/redirection/redirectionLinks.h>

#include <QAction>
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
        break;
    }
    return CRedirectionLinks::Home;
}

} // namespace

bool CHelpLinks::isAllowed(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
           && url.host().compare(CRedirectionLinks::webHost(), Qt::CaseInsensitive) == 0;
}

QUrl CHelpLinks::url(Page page, quint32 languageId)
{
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
    return !address.isEmpty() && QDesktopServices::openUrl(address);
}

void CHelpLinks::connectActions(QWidget* window)
{
    ASSERT_X_RETURN(window, "Bug!!!");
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
        QObject::connect(action, &QAction::triggered, window,
                         [page = page] { open(page, QOV_ztnv7::CLanguageManager::getInstance().loadedLanguageID()); });
    }
}
