/*
 * Builds a web link from a page type and a numeric language id. The overload taking a language
 * manager only looks up the loaded id and passes it on; the other picks the language code, product
 * word and page word and joins them to the host fixed at build time.
 */
#include "redirectionLinks.h"

#include <utilsDll/language/languageManager.h>

#include <QHash>

#ifndef QOV_WEB_HOST
#error "QOV_WEB_HOST is set by the build"
#endif

namespace {

bool isSiteWide(CRedirectionLinks::qovLinkType type)
{
    return type == CRedirectionLinks::ImprovementProgram || type == CRedirectionLinks::Patents;
}

QString pathWord(CRedirectionLinks::qovLinkType type)
{
    switch (type) {
    case CRedirectionLinks::Home:
        return QStringLiteral("home");
    case CRedirectionLinks::ImprovementProgram:
        return QStringLiteral("improvement_program");
    case CRedirectionLinks::Support:
        return QStringLiteral("support");
    case CRedirectionLinks::Learning:
        return QStringLiteral("learning");
    case CRedirectionLinks::Shop:
        return QStringLiteral("shop");
    case CRedirectionLinks::Patents:
        return QStringLiteral("patents");
    case CRedirectionLinks::Help:
        return QStringLiteral("help");
    }
    // Reached only by a value outside the enumerators; the link then ends after the product part.
    return QString();
}

} // namespace

QString CRedirectionLinks::webHost()
{
    return QStringLiteral(QOV_WEB_HOST);
}

QString CRedirectionLinks::get(qovLinkType type, const QOV_ztnv7::CLanguageManager& languageManager)
{
    return get(type, languageManager.loadedLanguageID());
}

QString CRedirectionLinks::get(qovLinkType type, quint32 languageId)
{
    // Built once, on the first call; C++ makes that initialisation thread-safe, and the table is
    // only read afterwards.
    static const QHash<quint32, QString> kLanguageCodes = {
        {1036, QStringLiteral("fr")},
        {1031, QStringLiteral("de")},
        {1041, QStringLiteral("ja")},
        {2052, QStringLiteral("zh-cn")},
    };
    const bool siteWide = isSiteWide(type);
    // Id 1041 gives "ja" for Help but "jp" for Patents; an unlisted id gives "en" and "intl"
    // respectively.
    QString language = kLanguageCodes.value(languageId, siteWide ? QStringLiteral("intl") : QStringLiteral("en"));
    if (siteWide && language == QLatin1String("ja"))
        language = QStringLiteral("jp");
    return QStringLiteral("https://%1/%2/redirect/%3/")
               .arg(webHost(), language, siteWide ? QStringLiteral("vq") : QStringLiteral("vq7"))
           + pathWord(type);
}
