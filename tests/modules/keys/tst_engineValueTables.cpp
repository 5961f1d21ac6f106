#include <qovTestSupport.h>

#include <keys/correctionEngineKeys.h>
#include <keys/engineValueTables.h>
#include <keys/interfaceConstants.h>
#include <keys/xmlVocabulary.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <array>

using namespace EngineValueTables;

namespace {

// A 2 x 3 picture with distinct cells, as rows of cells.
using CGrid = QList<QList<int>>;

CGrid rotateClockwise(const CGrid& grid)
{
    const qsizetype rows = grid.size();
    const qsizetype columns = grid.front().size();
    CGrid result(columns, QList<int>(rows));
    for (qsizetype r = 0; r < rows; ++r)
        for (qsizetype c = 0; c < columns; ++c)
            result[c][rows - 1 - r] = grid[r][c];
    return result;
}

// Quarter turns clockwise first, then the flips.
CGrid apply(const COrientationForm& form)
{
    CGrid grid{{1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < form.quarterTurns; ++i)
        grid = rotateClockwise(grid);
    if (form.horizontalFlip)
        for (QList<int>& row : grid)
            std::reverse(row.begin(), row.end());
    if (form.verticalFlip)
        std::reverse(grid.begin(), grid.end());
    return grid;
}

} // namespace

class CEngineValueTablesTest : public QObject
{
    Q_OBJECT
private slots:
    // Every rotation-and-flip combination names the orientation whose canonical form gives the
    // same picture; the table's corner cases hold.
    void orientationFromEveryForm()
    {
        QSet<int> orientations;
        for (int turns = 0; turns < 4; ++turns) {
            for (int flips = 0; flips < 4; ++flips) {
                const COrientationForm form{turns, (flips & 1) != 0, (flips & 2) != 0};
                const std::optional<int> orientation = orientationFromForm(form);
                QVERIFY(orientation);
                const std::optional<COrientationForm> canonical = formFromOrientation(*orientation);
                QVERIFY(canonical);
                QVERIFY2(apply(form) == apply(*canonical),
                         qPrintable(QStringLiteral("turns %1 flips %2").arg(turns).arg(flips)));
                orientations.insert(*orientation);
            }
        }
        QCOMPARE(orientations.size(), 8);
        QCOMPARE(orientationFromForm({2, true, true}), 1);
        QCOMPARE(orientationFromForm({0, true, true}), 3);
        QCOMPARE(orientationFromForm({4, false, false}), std::nullopt);
        QCOMPARE(orientationFromForm({-1, false, false}), std::nullopt);
    }

    // Each orientation round-trips through its form and through its engine name; the eight
    // pictures differ.
    void orientationRoundTrips_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << QStringLiteral("None");
        QTest::newRow("2") << 2 << QStringLiteral("HorizontalFlip");
        QTest::newRow("3") << 3 << QStringLiteral("180CW");
        QTest::newRow("4") << 4 << QStringLiteral("VerticalFlip");
        QTest::newRow("5") << 5 << QStringLiteral("270CWAndHorizontalFlip");
        QTest::newRow("6") << 6 << QStringLiteral("90CW");
        QTest::newRow("7") << 7 << QStringLiteral("90CWAndHorizontalFlip");
        QTest::newRow("8") << 8 << QStringLiteral("270CW");
    }
    void orientationRoundTrips()
    {
        QFETCH(int, orientation);
        QFETCH(QString, name);
        const std::optional<COrientationForm> form = formFromOrientation(orientation);
        QVERIFY(form);
        QCOMPARE(orientationFromForm(*form), orientation);
        QVERIFY(!form->verticalFlip || orientation == 4);
        const std::optional<std::string_view> engineName = engineOrientationName(orientation);
        QVERIFY(engineName);
        QCOMPARE(QString::fromUtf8(engineName->data(), engineName->size()), name);
        QCOMPARE(orientationFromEngineName(name.toStdString()), orientation);
    }

    // Unknown orientations and names have no entry.
    void orientationUnknowns()
    {
        QCOMPARE(formFromOrientation(0), std::nullopt);
        QCOMPARE(formFromOrientation(9), std::nullopt);
        QCOMPARE(engineOrientationName(0), std::nullopt);
        QCOMPARE(orientationFromEngineName("90cw"), std::nullopt);
        QCOMPARE(orientationFromEngineName(""), std::nullopt);
    }

    // Going round the hue circle, each slice's fall is the next slice's rise, back to the start.
    void hslSlicesCloseTheCircle()
    {
        for (size_t i = 0; i < kHslSlices.size(); ++i)
            QCOMPARE(kHslSlices[i].index, int(i));
        int turn = 0;
        for (size_t i = 0; i < kHslCircleOrder.size(); ++i) {
            const CHslSlice& slice = kHslSlices[kHslCircleOrder[i]];
            const CHslSlice& next = kHslSlices[kHslCircleOrder[(i + 1) % kHslCircleOrder.size()]];
            QCOMPARE(next.huePoints[0], slice.huePoints[2]);
            QCOMPARE(next.huePoints[1], slice.huePoints[3]);
            for (int p = 0; p < 4; ++p) {
                QVERIFY(slice.huePoints[p] >= 0 && slice.huePoints[p] < 360);
                const int following = slice.huePoints[(p + 1) % 4];
                if (p < 3 && following < slice.huePoints[p])
                    ++turn; // the slice crosses 0
            }
        }
        QCOMPARE(turn, 1); // exactly one slice (red) wraps past 0
        // The same eight names, in the same order, as the flat preset names.
        for (size_t i = 0; i < kHslSlices.size(); ++i)
            QCOMPARE(kHslSlices[i].name, HslPresetNames::kSliceNames[i]);
        QVERIFY(CorrectionEngineKeys::findParameterKey(QStringLiteral("HSLOrangeHue")));
    }

    // The keys outside the list: the shared empty key, keys without default.
    void keysOutsideTheList()
    {
        QVERIFY(kEmptyKey.sharesDataWith(CCEDualString()));
        QVERIFY(mayLackDefault("WhiteBalanceRawTint"));
        QVERIFY(!mayLackDefault("WhiteBalanceRGBTemperature"));
    }

    // Small lookups of the interface tables fall back as the program expects.
    void interfaceLookups()
    {
        QCOMPARE(SloganPictures::forLanguage("ja"), std::string_view(":/icons/slogan_jp.svg"));
        QCOMPARE(SloganPictures::forLanguage("es"), std::string_view(":/icons/slogan_en.svg"));
        QCOMPARE(FilmStripLists::sectionForTag(14), 6);
        QCOMPARE(FilmStripLists::sectionForTag(1), std::nullopt);
        QVERIFY(FilmStripLists::isFilmSimulationName("FujiEterna"));
        QVERIFY(!FilmStripLists::isFilmSimulationName("Velvia"));
        QCOMPARE(PresetXml::idCardElementFor("ja"), std::string_view("IDCardJa"));
        QCOMPARE(PresetXml::idCardElementFor("es"), std::string_view("IDCardEn"));
    }
};

QOV_TEST_GUILESS_MAIN(CEngineValueTablesTest)
#include "tst_engineValueTables.moc"
