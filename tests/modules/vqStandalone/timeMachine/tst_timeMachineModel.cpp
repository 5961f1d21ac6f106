/*
 * Checks how a decades file becomes a CTimeMachineModel and what the model answers. Most tests
 * call fill(), which writes XML to a temporary directory and runs the reader on it, and then read
 * decade rows through roles; filmsOf() and eventsOf() open the two nested models that each row
 * carries. Faulty input is judged by the rows that remain or by the log lines it causes. The last
 * test reads the decades built into the program and compares them with the preset catalogue.
 */
#include "timeMachineFixture.h"

#include <qovBuildTree.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <timeMachine/timeMachineModel.h>
#include <timeMachine/timeMachineReader.h>

#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace TimeMachineFixture;

namespace {

QStringList filmsOf(const QModelIndex& decade)
{
    QStringList films;
    const auto* model = decade.data(TimeMachineRoles::kDecadeFilmsModel).value<QStandardItemModel*>();
    // A row without a films model gives an empty list, because the loop condition tests the
    // pointer first.
    for (int row = 0; model && row < model->rowCount(); ++row)
        films << model->item(row)->data(TimeMachineRoles::kFilmId).toString();
    return films;
}

QStandardItemModel* eventsOf(const QModelIndex& decade)
{
    // The pointer is null for an invalid index, and callers use it unchecked, so they have to pass
    // an existing decade.
    return decade.data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
}

} // namespace

class CTimeMachineModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void languagePicksNamesAndTexts_data();
    void languagePicksNamesAndTexts();
    void decadeRowsAndEvents();
    void picturesAreReadWhenAsked();
    void indexOfFilm_data();
    void indexOfFilm();
    void missingFileLeavesTheModelEmpty();
    void malformedXmlKeepsEarlierDecades();
    void decadeWithoutNameIsAddedAndLogged();
    void shippedDecadesMatchTheCatalogue();

private:
    void fill(CTimeMachineModel& model, const QByteArray& xml, const QString& language = QStringLiteral("en"));

    QovTest::CLogCapture m_log{QStringLiteral("tst_timeMachineModel")};
    // Shared by all tests here: fill() overwrites decades.xml each time, while pictures once
    // written stay.
    QTemporaryDir m_dir;
};

void CTimeMachineModelTest::initTestCase()
{
    // Capture begins once, before the first test. Tests that count log lines first discard what
    // earlier ones left.
    m_log.start();
    QVERIFY(m_dir.isValid());
}

void CTimeMachineModelTest::fill(CTimeMachineModel& model, const QByteArray& xml, const QString& language)
{
    const QString path = m_dir.filePath(QStringLiteral("decades.xml"));
    // A failed QVERIFY returns from fill() only. The calling test goes on with an empty model, and
    // its own checks fail too.
    QVERIFY(writeFile(path, xml));
    TimeMachineUtils::fillTimeMachineDataModel(&model, path, language, QDir(m_dir.path()));
}

void CTimeMachineModelTest::languagePicksNamesAndTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("titles"); // the first event of each decade
    QTest::addColumn<QString>("description");
    QTest::newRow("English") << "en" << QStringList{"1900's", "1910's", "1920's"}
                             << QStringList{"First", "Third", "Fourth"} << "First told";
    QTest::newRow("Japanese: own names only where given, no fallback for texts")
        << "ja" << QStringList{"1900年代", "1910's", "1920's"} << QStringList{"Daiichi", "Daisan", ""}
        << "Daiichi told";
    QTest::newRow("no language") << "" << QStringList{"1900's", "1910's", "1920's"} << QStringList{"", "", ""} << "";
    QTest::newRow("a language without texts")
        << "it" << QStringList{"1900's", "1910's", "1920's"} << QStringList{"", "", ""} << "";
}

void CTimeMachineModelTest::languagePicksNamesAndTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    QFETCH(QStringList, titles);
    QFETCH(QString, description);
    CTimeMachineModel model;
    fill(model, decadesXml(), language);
    QCOMPARE(model.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex decade = model.index(row, 0);
        QCOMPARE(decade.data(TimeMachineRoles::kDecadeName).toString(), names.at(row));
        // Takes only the first event of each decade: events 1, 3 and 4.
        QCOMPARE(eventsOf(decade)->item(0)->data(TimeMachineRoles::kEventTitle).toString(), titles.at(row));
    }
    QCOMPARE(eventsOf(model.index(0, 0))->item(0)->data(TimeMachineRoles::kEventDescription).toString(), description);
}

void CTimeMachineModelTest::decadeRowsAndEvents()
{
    // Decade rows answer their four roles only; events carry their credit line and films in file order.
    CTimeMachineModel model;
    fill(model, decadesXml());
    const QModelIndex first = model.index(0, 0);
    QCOMPARE(first.data(TimeMachineRoles::kDecadeFilmCount).toInt(), 3);
    QCOMPARE(filmsOf(first), (QStringList{"Alpha", "BetaGrain", "Shared"}));
    // There is no display text, so a view needs a delegate that reads the decade roles.
    QVERIFY(!first.data(Qt::DisplayRole).isValid());
    QVERIFY(!model.data(first, 0).isValid());
    // Row 3 is one past the last of three decades. It has to be answered like an invalid index,
    // with no data.
    QVERIFY(!model.data(model.index(3, 0), TimeMachineRoles::kDecadeName).isValid());
    QVERIFY(!model.data(QModelIndex(), TimeMachineRoles::kDecadeName).isValid());
    QVERIFY(model.decadeAt(first));
    QVERIFY(!model.decadeAt(model.index(3, 0)));

    QStandardItemModel* events = eventsOf(first);
    QCOMPARE(events->rowCount(), 2);
    QCOMPARE(events->item(0)->data(TimeMachineRoles::kEventCopyright).toString(), QStringLiteral("Photo: ours"));
    QCOMPARE(events->item(0)->data(TimeMachineRoles::kEventFilms).toStringList(),
             (QStringList{"Alpha", "BetaGrain", "Shared"}));
    QCOMPARE(events->item(1)->data(TimeMachineRoles::kEventFilms).toStringList(), QStringList{"Alpha"});
    // The event without a films element.
    QVERIFY(eventsOf(model.index(1, 0))->item(0)->data(TimeMachineRoles::kEventFilms).toStringList().isEmpty());
}

void CTimeMachineModelTest::picturesAreReadWhenAsked()
{
    // A picture is decoded when first asked, so one written after the model was filled still shows; a
    // missing one stays null.
    CTimeMachineModel model;
    fill(model, decadesXml());
    // Written after fill() on purpose of the check: a reader that decoded pictures while filling
    // would find no file and keep a null image.
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("1.jpg")), QSize(40, 30)));
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("1-thumb.jpg")), QSize(8, 6)));
    const QStandardItem* event = eventsOf(model.index(0, 0))->item(0);
    QCOMPARE(event->data(TimeMachineRoles::kEventImage).value<QPixmap>().size(), QSize(40, 30));
    QCOMPARE(event->data(TimeMachineRoles::kEventThumbnail).value<QPixmap>().size(), QSize(8, 6));
    // 2.jpg is not written by any test here.
    QVERIFY(eventsOf(model.index(0, 0))->item(1)->data(TimeMachineRoles::kEventImage).value<QPixmap>().isNull());
}

void CTimeMachineModelTest::indexOfFilm_data()
{
    QTest::addColumn<QString>("film");
    QTest::addColumn<int>("row");
    QTest::newRow("listed") << "Gamma" << 1;
    // The match works one way. Asking for "Beta" finds the listed BetaGrain, but asking for
    // "AlphaPlus" does not find the listed Alpha, as the last case shows.
    QTest::newRow("base of a listed variant") << "Beta" << 0;
    QTest::newRow("other case") << "gAMMA" << 1;
    // "Shared" is in decades 1 and 2, and the search stops at the first of them.
    QTest::newRow("in two decades: the earlier") << "Shared" << 0;
    QTest::newRow("last decade") << "Delta" << 2;
    QTest::newRow("listed nowhere") << "Omega" << -1;
    QTest::newRow("a variant of a listed film") << "AlphaPlus" << -1;
}

void CTimeMachineModelTest::indexOfFilm()
{
    QFETCH(QString, film);
    QFETCH(int, row);
    CTimeMachineModel model;
    fill(model, decadesXml());
    const QModelIndex found = model.indexOfFilm(film);
    // An invalid index is turned into -1 so that one column of the table can express both
    // outcomes.
    QCOMPARE(found.isValid() ? found.row() : -1, row);
    if (found.isValid())
        QCOMPARE(found.column(), 0);
}

void CTimeMachineModelTest::missingFileLeavesTheModelEmpty()
{
    // Drops the lines logged so far, so that the exact count below covers this one call.
    m_log.newLines();
    CTimeMachineModel model;
    TimeMachineUtils::fillTimeMachineDataModel(&model, m_dir.filePath(QStringLiteral("none.xml")), QStringLiteral("en"),
                                               QDir(m_dir.path()));
    QCOMPARE(model.rowCount(), 0);
    const QStringList lines = m_log.newLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("Cannot read decade info file: ")), qPrintable(lines.first()));
}

void CTimeMachineModelTest::malformedXmlKeepsEarlierDecades()
{
    QByteArray broken = decadesXml();
    // The wrong end tag stops the parser inside decade 2. Decade 1 has been added by then, the
    // half-read decade 2 is not, and decade 3 is never reached, which leaves one row.
    broken.replace("<title_en>Third</title_en>", "<title_en>Third</titel_en>");
    CTimeMachineModel model;
    fill(model, broken);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data(TimeMachineRoles::kDecadeName).toString(), QStringLiteral("1900's"));
}

void CTimeMachineModelTest::decadeWithoutNameIsAddedAndLogged()
{
    QByteArray unnamed = decadesXml();
    // The search text has to match the fixture to the letter; otherwise nothing is replaced and
    // decade 2 keeps its name.
    unnamed.replace("<decade id=\"2\" name=\"1910's\">", "<decade id=\"2\">");
    m_log.newLines();
    CTimeMachineModel model;
    fill(model, unnamed);
    // The decade keeps its place, so the rows after it do not shift.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, 0).data(TimeMachineRoles::kDecadeName).toString(), QString());
    QCOMPARE(m_log.countNew(QStringLiteral("Decade name is empty")), 1);
}

void CTimeMachineModelTest::shippedDecadesMatchTheCatalogue()
{
    // The program's own decades: in order of years, each with films and events, every film a preset of
    // the built-in catalogue and every event's film one of its decade's, every picture named.
    QFile catalogue(QovBuildTree::qPath(QOV_CATALOGUE_XML));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    QSet<QString> presets;
    QXmlStreamReader xml(&catalogue);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Preset"))
            presets.insert(xml.attributes().value(QStringLiteral("id")).toString());
    }
    // atEnd() is also true after a parse error, so only this check tells a complete read from one
    // that broke off.
    QVERIFY(!xml.hasError());
    // Guards against a set left nearly empty because the element or attribute is named
    // differently.
    QVERIFY(presets.size() > 100);

    CTimeMachineModel model;
    TimeMachineUtils::fillTimeMachineDataModel(&model, QString::fromLatin1(TimeMachineUtils::kDecadesFile),
                                               QStringLiteral("en"), QDir(m_dir.path()));
    QVERIFY(model.rowCount() >= 10);
    int previousYear = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex decade = model.index(row, 0);
        const QString name = decade.data(TimeMachineRoles::kDecadeName).toString();
        // Accepts exactly four digits followed by 's, so "1900's" gives the year 1900.
        const QRegularExpressionMatch year = QRegularExpression(QStringLiteral("^(\\d{4})'s$")).match(name);
        QVERIFY2(year.hasMatch(), qPrintable(name));
        // Strictly greater, so a repeated decade fails as well as one out of order.
        QVERIFY(year.captured(1).toInt() > previousYear);
        previousYear = year.captured(1).toInt();
        const QStringList films = filmsOf(decade);
        QVERIFY2(!films.isEmpty(), qPrintable(name));
        for (const QString& film : films)
            QVERIFY2(presets.contains(film), qPrintable(name + QStringLiteral(": ") + film));
        const QStandardItemModel* events = eventsOf(decade);
        QVERIFY2(events->rowCount() >= 2, qPrintable(name));
        for (int event = 0; event < events->rowCount(); ++event) {
            const QStandardItem* item = events->item(event);
            QVERIFY(!item->data(TimeMachineRoles::kEventTitle).toString().isEmpty());
            QVERIFY(!item->data(TimeMachineRoles::kEventDescription).toString().isEmpty());
            const QString credit = item->data(TimeMachineRoles::kEventCopyright).toString();
            QVERIFY(!credit.isEmpty() && credit.size() <= 69);
            // The comparison is exact and case-sensitive, unlike indexOfFilm(): a base name does
            // not pass for its listed variant.
            for (const QString& film : item->data(TimeMachineRoles::kEventFilms).toStringList())
                QVERIFY2(films.contains(film), qPrintable(name + QStringLiteral(": ") + film));
        }
    }
}

QOV_TEST_MAIN(CTimeMachineModelTest)
#include "tst_timeMachineModel.moc"
