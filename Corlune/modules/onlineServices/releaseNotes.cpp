/*
 * Rebuilds untrusted HTML from a short list of tags instead of editing it in place. Whole elements
 * and comments are cut out first; then the remaining tags are walked in order, the text between
 * them is escaped, and listed tags are written anew with only the attributes that keptAttributes
 * accepts. The caller's style sheet goes in last or right after an opening head tag.
 */
#include "releaseNotes.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace QOV_ztnv7 {

namespace {

const QSet<QString>& allowedTags()
{
    static const QSet<QString> tags = {"p",  "br", "b",  "i",  "u",    "em", "strong", "ul",   "ol",   "li",
                                       "h1", "h2", "h3", "h4", "span", "a",  "div",    "html", "body", "head"};
    return tags;
}

// Elements dropped with everything inside them.
const QRegularExpression& droppedElements()
{
    // The back-reference pairs each opening name with its own closing tag, and the lazy match
    // stops at the first one.
    static const QRegularExpression pattern(
        QStringLiteral("<(script|style|iframe|object|embed|title|template|svg|math)\\b.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression& tagPattern()
{
    // A letter must follow the bracket or slash directly, so "a < b" is left as text.
    static const QRegularExpression pattern(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([^<>]*)>"));
    return pattern;
}

const QRegularExpression& attributePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("([A-Za-z-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    return pattern;
}

QString keptAttributes(const QString& tag, const QString& attributes)
{
    QString kept;
    auto matches = attributePattern().globalMatch(attributes);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1).toLower();
        // Only one of the three quoting forms can match and the others are empty, so joining them
        // yields the value.
        QString value = match.captured(2) + match.captured(3) + match.captured(4);
        // The class value is written between quotes unescaped, so this pattern has to keep quotes
        // and angle brackets out.
        if (name == QLatin1String("class")
            && QRegularExpression(QStringLiteral("^[A-Za-z0-9_ -]*$")).match(value).hasMatch()) {
            kept += QStringLiteral(" class=\"%1\"").arg(value);
        } else if (name == QLatin1String("href") && tag == QLatin1String("a")) {
            // QUrl lower-cases the scheme, so "HTTPS:" passes too. A relative link has no scheme
            // and loses its href, while the tag itself stays.
            const QUrl url(value.trimmed(), QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("https"))
                kept += QStringLiteral(" href=\"%1\"").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
        }
    }
    return kept;
}

} // namespace

QString sanitizeReleaseNotes(const QString& html, const QString& styleSheet)
{
    QString text = html;
    text.remove(droppedElements());
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));

    QString result;
    qsizetype last = 0;
    auto tags = tagPattern().globalMatch(text);
    while (tags.hasNext()) {
        const QRegularExpressionMatch match = tags.next();
        // Text between tags: a stray "<" or ">" is shown, not parsed.
        result += text.mid(last, match.capturedStart() - last).replace('<', "&lt;").replace('>', "&gt;");
        last = match.capturedEnd();
        const QString tag = match.captured(2).toLower();
        // Only the tag disappears; its contents stay, so "<table>x</table>" becomes "x".
        if (!allowedTags().contains(tag))
            continue;
        const bool closing = !match.captured(1).isEmpty();
        result += closing ? QStringLiteral("</%1>").arg(tag)
                          : QStringLiteral("<%1%2>").arg(tag, keptAttributes(tag, match.captured(3)));
        if (!closing && tag == QLatin1String("head") && !styleSheet.isEmpty())
            result += QStringLiteral("<style type=\"text/css\">%1</style>").arg(styleSheet);
    }
    result += text.mid(last).replace('<', "&lt;").replace('>', "&gt;");
    // The text's own "<" are escaped and style is not a listed tag, so a match here means the
    // sheet was already inserted at the head.
    if (!styleSheet.isEmpty() && !result.contains(QLatin1String("<style")))
        result.prepend(QStringLiteral("<style type=\"text/css\">%1</style>").arg(styleSheet));
    return result;
}

} // namespace QOV_ztnv7
