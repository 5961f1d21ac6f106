#pragma once

// The four links of the Help menu to pages of our web site. Addresses are
// built by the shared redirect links on the host fixed when the program is
// built; only https addresses on that host are ever opened.

#include <QString>
#include <QUrl>

class QWidget;

class CHelpLinks
{
public:
    enum class Page
    {
        Help,
        Support,
        Learning,
        Home,
    };

    // The page's address in the given interface language; empty when the
    // built address is not an https address on our host.
    static QUrl url(Page page, quint32 languageId);
    static bool isAllowed(const QUrl& url);
    // Opens the page in the system's browser; false when nothing was opened.
    static bool open(Page page, quint32 languageId);
    // What the user reads when no web browser opened `page`.
    static QString noBrowserText(const QUrl& page);
    // The name of our web site as the menu shows it: its host.
    static QString siteName();
    // Connects the form's four help actions, found by object name under the
    // window, to their pages in the loaded interface language; a page no
    // browser opened is named in a message. The site's entry ("Visit ")
    // gets the site's name.
    static void connectActions(QWidget* window);
};
