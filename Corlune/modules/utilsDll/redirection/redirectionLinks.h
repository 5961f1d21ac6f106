#pragma once

// Links to the maker's web pages, resolved by the web site's redirects:
// "https://<host>/<language>/redirect/<product>/<page>". The language is the
// one loaded at start, not a change made during the run.

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {
class CLanguageManager;
}

class UTILSDLL_EXPORT CRedirectionLinks
{
public:
    enum qovLinkType
    {
        Home = 0,
        ImprovementProgram = 1, // site-wide
        Support = 2,
        Learning = 3,
        Shop = 4,
        Patents = 5, // site-wide
        Help = 6,
    };

    CRedirectionLinks& operator=(const CRedirectionLinks&) { return *this; }
    CRedirectionLinks& operator=(CRedirectionLinks&&) { return *this; }

    // Any thread.
    static QString get(qovLinkType type, const QOV_ztnv7::CLanguageManager& languageManager);
    // The same for a language id, as get() does with the loaded one.
    static QString get(qovLinkType type, quint32 languageId);

    // Host of the links, chosen when the program is built.
    static QString webHost();
};
