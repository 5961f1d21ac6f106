/*
 * Checks the web addresses that CRedirectionLinks::get() builds from a link kind and a language,
 * given either as an id or through the CLanguageManager. The table passes ids directly and leaves
 * the manager alone; the second test depends on that, as it starts with no language loaded.
 */
#include <qovTestSupport.h>

#include <utilsDll/language/languageManager.h>
#include <utilsDll/redirection/redirectionLinks.h>

using QOV_ztnv7::CLanguageManager;

class CRedirectionLinksTest : public QObject
{
    Q_OBJECT
private slots:
    // Language and product codes by link family, and the page word by kind.
    void links_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("language");
        QTest::addColumn<QString>("tail");
        QTest::newRow("support, German") << int(CRedirectionLinks::Support) << 1031u << "/de/redirect/vq7/support";
        QTest::newRow("patents, English") << int(CRedirectionLinks::Patents) << 1033u << "/intl/redirect/vq/patents";
        // Two families of links name languages differently: Japanese is "jp" in the vq family and
        // "ja" in the vq7 family.
        QTest::newRow("improvement, Japanese")
            << int(CRedirectionLinks::ImprovementProgram) << 1041u << "/jp/redirect/vq/improvement_program";
        QTest::newRow("learning, Japanese") << int(CRedirectionLinks::Learning) << 1041u << "/ja/redirect/vq7/learning";
        QTest::newRow("home, Chinese") << int(CRedirectionLinks::Home) << 2052u << "/zh-cn/redirect/vq7/home";
        QTest::newRow("shop, French") << int(CRedirectionLinks::Shop) << 1036u << "/fr/redirect/vq7/shop";
        // Without a loaded language each family has its own fallback: "en" for vq7 and "intl" for
        // vq.
        QTest::newRow("help, nothing loaded")
            << int(CRedirectionLinks::Help) << QOV_ztnv7::kNoLanguageLoaded << "/en/redirect/vq7/help";
        QTest::newRow("patents, nothing loaded")
            << int(CRedirectionLinks::Patents) << QOV_ztnv7::kNoLanguageLoaded << "/intl/redirect/vq/patents";
        // 7 is no known kind. The link still gets its language and product but ends after the
        // slash, with no page word.
        QTest::newRow("unknown kind") << 7 << 1031u << "/de/redirect/vq7/";
    }
    void links()
    {
        QFETCH(int, type);
        QFETCH(quint32, language);
        QFETCH(QString, tail);
        const QString link = CRedirectionLinks::get(CRedirectionLinks::qovLinkType(type), language);
        // The host is asked for rather than written out, so the table fixes only the part after
        // it.
        QCOMPARE(link, QStringLiteral("https://") + CRedirectionLinks::webHost() + tail);
        QVERIFY(!CRedirectionLinks::webHost().contains(QLatin1Char('/')));
    }

    // Links follow the language loaded at start, not a later change of the stored one.
    void followLoadedLanguage()
    {
        CLanguageManager& manager = CLanguageManager::getInstance();
        // Has to come before loadLanguageForApp(): the manager still reports kNoLanguageLoaded,
        // and both ways of asking must give the same link.
        QCOMPARE(CRedirectionLinks::get(CRedirectionLinks::Home, manager),
                 CRedirectionLinks::get(CRedirectionLinks::Home, QOV_ztnv7::kNoLanguageLoaded));
        manager.loadLanguageForApp();
        QCOMPARE(manager.loadedLanguageID(), 1033u);
        manager.changeLanguage(-1);
        QVERIFY(CRedirectionLinks::get(CRedirectionLinks::Support, manager)
                    .endsWith(QStringLiteral("/en/redirect/vq7/support")));
    }
};

QOV_TEST_MAIN(CRedirectionLinksTest)
#include "tst_redirectionLinks.moc"
