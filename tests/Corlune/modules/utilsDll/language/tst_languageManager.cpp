/*
 * Drives the one CLanguageManager instance through a start of the program: the translation files
 * are listed in its model, the language id in CSettings picks what loadLanguageForApp() installs,
 * and changeLanguage() writes a new id back. The manager, the settings and the installed
 * translators outlive each test, so the slots and the data rows build on one another and rely on
 * running in the order they are declared. storeLanguage() and storedLanguage() reach the settings
 * directly, which keeps the check of what was stored independent of the manager.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/language/languageManager.h>
#include <utilsDll/settings/settings.h>

#include <QAbstractItemModel>
#include <QLocale>
#include <QSignalSpy>

using namespace QOV_ztnv7;

namespace {

// An invalid QVariant removes the key instead of writing an empty value, so that a table row can
// stand for settings in which no language was ever stored.
void storeLanguage(const QVariant& value)
{
    CSettings settings;
    if (value.isValid())
        settings.setValue(kAppLanguageKey, value);
    else
        settings.remove(kAppLanguageKey);
}

// With the key missing the result is an invalid QVariant, whose toUInt() is 0 and so equals none
// of the ids compared below.
QVariant storedLanguage()
{
    return CSettings().value(kAppLanguageKey);
}

// The tests find rows by abbreviation because they do not count on any row order. The result is -1
// when no row matches, which is also what the manager reports for an unknown language.
int rowOf(const QString& abbreviation)
{
    const QAbstractItemModel* model = CLanguageManager::getInstance().model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, CLanguageManager::AbbreviationColumn)).toString() == abbreviation)
            return row;
    }
    return -1;
}

} // namespace

class CLanguageManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // The model lists the product files that name themselves; Qt's files and incomplete ones are left out.
    void modelListsProductFiles()
    {
        CLanguageManager& manager = CLanguageManager::getInstance();
        QCOMPARE(&manager, &Singleton<CLanguageManager>::instance());
        // Holds only while nothing has loaded the languages yet in this process, so this slot has
        // to stay ahead of the others.
        QCOMPARE(manager.langCount(), 0);
        manager.loadLanguages();
        // The count and the rows differ on purpose here: four languages are counted but three get
        // a row, so langCount() is no bound for a loop over the model.
        QCOMPARE(manager.langCount(), 4);
        const QAbstractItemModel* model = manager.model();
        QCOMPARE(model->rowCount(), 3);
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << model->data(model->index(row, column)).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorting makes the comparison independent of the order in which the files were found.
        // QString compares by code unit, so the Chinese name comes after "Deutsch" and "English".
        rows.sort();
        QCOMPARE(rows, QStringList({QStringLiteral("Deutsch|1031|:/translations/qov_de.qm|de"),
                                    QStringLiteral("English|1033|:/translations/qov_en.qm|en"),
                                    QString::fromUtf8("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"
                                                      "|2052|:/translations/qov_zh_CN.qm|zh_CN")}));
        // A second load must replace the rows, not append to them; otherwise the model would now
        // hold six.
        manager.loadLanguages();
        QCOMPARE(model->rowCount(), 3);
        // The id is turned into a row number: 1031 gives the row of "de", while 1042 has no row
        // and gives -1.
        QCOMPARE(manager.getLanguageIndexFromId(1031), rowOf(QStringLiteral("de")));
        QCOMPARE(manager.getLanguageIndexFromId(1042), -1);
    }

    // The stored language decides what is installed and what the manager reports; rows run in this order.
    void storedLanguageTable_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<quint32>("loaded");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<QString>("settingsAbbreviation");
        QTest::addColumn<QString>("languageName");
        QTest::addColumn<QString>("qtFixture");
        // First, so that nothing was installed before it.
        QTest::newRow("1042, no file") << QVariant(1042) << kNoLanguageLoaded << QString() << "en"
                                       << "language name"
                                       << "hello";
        // With no stored id the manager settles on English, 1033. This differs from the row above,
        // where an id is stored but has no file, and nothing counts as loaded.
        QTest::newRow("nothing stored") << QVariant() << quint32(1033) << "en"
                                        << "en"
                                        << "English"
                                        << "hello";
        // The two abbreviations part here: the manager's own uses an underscore, zh_CN, and the
        // one for settings a hyphen, zh-CN.
        QTest::newRow("2052") << QVariant(2052) << quint32(2052) << "zh_CN"
                              << "zh-CN" << QString::fromUtf8("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87")
                              << "ni hao";
        // An id stored as text is read as a number. "ni hao" is left over from the 2052 row: its
        // translators still answer where German brings no text of its own, so this row fails when
        // run alone.
        QTest::newRow("text 1031") << QVariant(QStringLiteral("1031")) << quint32(1031) << "de"
                                   << "de"
                                   << "Deutsch"
                                   << "ni hao";
        QTest::newRow("non-numeric") << QVariant(QStringLiteral("chinese")) << quint32(1033) << "en"
                                     << "en"
                                     << "English"
                                     << "ni hao";
    }
    void storedLanguageTable()
    {
        QFETCH(QVariant, stored);
        QFETCH(quint32, loaded);
        QFETCH(QString, abbreviation);
        QFETCH(QString, settingsAbbreviation);
        QFETCH(QString, languageName);
        QFETCH(QString, qtFixture);
        storeLanguage(stored);
        CLanguageManager& manager = CLanguageManager::getInstance();
        manager.loadLanguageForApp();

        QCOMPARE(manager.loadedLanguageID(), loaded);
        QCOMPARE(manager.currentLanguageAbbrv(), abbreviation);
        QCOMPARE(manager.settingsAbbrv(), settingsAbbreviation);
        QCOMPARE(manager.currentLanguageIndex(), abbreviation.isEmpty() ? -1 : rowOf(abbreviation));
        // The most recently installed translators answer.
        QCOMPARE(QCoreApplication::translate("CLanguageManager", "language name"), languageName);
        QCOMPARE(QCoreApplication::translate("QFixture", "hello"), qtFixture);
        // QLocale() is the default locale that loading has set. Both sides go through name()
        // because a bare language gains a territory: "de" becomes de_DE. The row without a loaded
        // language says nothing about the locale.
        if (!abbreviation.isEmpty())
            QCOMPARE(QLocale().name(), QLocale(abbreviation).name());
    }

    // A change is stored and announced once; the same language or a missing row stores nothing.
    void changeLanguage()
    {
        CLanguageManager& manager = CLanguageManager::getInstance();
        manager.loadLanguages();
        // Stored and loaded language now differ: 2052 is stored, while 1033 is still loaded from
        // the last table row. Refusing zh_CN below therefore shows that changeLanguage() compares
        // with the stored id.
        storeLanguage(2052);
        QSignalSpy changed(&manager, &CLanguageManager::languageChanged);

        QVERIFY(!manager.changeLanguage(rowOf(QStringLiteral("zh_CN"))));
        QVERIFY(!manager.changeLanguage(99));
        QVERIFY(!manager.changeLanguage(-1));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(storedLanguage().toUInt(), 2052u);

        QVERIFY(manager.changeLanguage(rowOf(QStringLiteral("de"))));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedLanguage().toUInt(), 1031u);
        // Nothing is installed before the next start.
        QCOMPARE(manager.loadedLanguageID(), 1033u);

        // English is the loaded language already, yet this counts as a change because 1031 is
        // stored. The second call finds 1033 stored and stays silent.
        manager.resetToEnglish();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(storedLanguage().toUInt(), 1033u);
        manager.resetToEnglish();
        QCOMPARE(changed.count(), 2);
    }

    // Last: it loads German. Texts a part of the program embeds for the language
    // ("<part>_de.qm") come with it.
    void partTranslationsOfTheLanguage()
    {
        storeLanguage(1031);
        CLanguageManager::getInstance().loadLanguageForApp();
        QCOMPARE(QCoreApplication::translate("QPartFixture", "film"), QStringLiteral("Film (de)"));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_languageManager")};
};

QOV_TEST_MAIN(CLanguageManagerTest)
#include "tst_languageManager.moc"
