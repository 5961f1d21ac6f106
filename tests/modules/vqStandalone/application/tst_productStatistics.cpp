// The product's image-saved properties: the frame, light leak and texture of
// the saved settings by their catalogue names; "None" where the settings
// name none, an empty name for an identifier no catalogue entry has.

#include <qovTestSupport.h>

#include <dataModels/previewCatalogues.h>
#include <keys/correctionEngineKeys.h>
#include <vqStandalone/application/productStatisticHandler.h>

#include <Qov/Dictionary.h>

namespace {

// The first entry of the catalogue that names a choice.
const SAuxPresetDataWithPreview* firstChoice(const AuxPresetList& catalogue)
{
    // Entries with an empty identifier are skipped, since they name no choice. The returned
    // pointer refers into the catalogue itself, so it is valid only while that list stays
    // unchanged; null means that no entry has an identifier.
    for (const SAuxPresetDataWithPreview& entry : catalogue) {
        if (!entry.id.isEmpty())
            return &entry;
    }
    return nullptr;
}

} // namespace

class CProductStatisticsTest : public QObject
{
    Q_OBJECT
private slots:
    void catalogueNames_data();
    void catalogueNames();
};

void CProductStatisticsTest::catalogueNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("setting"); // "choice": the catalogue's first entry that names one
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected"); // "choice": that entry's name
    const QString frame = CorrectionEngineKeys::kFrameID.qString();
    const QString leak = CorrectionEngineKeys::kEdgeTextureID.qString();
    const QString texture = CorrectionEngineKeys::kTextureID.qString();
    QTest::newRow("frame") << frame << "choice"
                           << "Frame"
                           << "choice";
    QTest::newRow("light leak") << leak << "choice"
                                << "Light leak"
                                << "choice";
    QTest::newRow("texture") << texture << "choice"
                             << "Texture"
                             << "choice";
    // An identifier is set but matches no entry, so the name comes back empty rather than "None".
    QTest::newRow("frame nobody has") << frame << "NoSuchFrame"
                                      << "Frame"
                                      << "";
    // The key is present with an empty value, which has to give the same "None" as a missing key.
    QTest::newRow("empty texture") << texture << ""
                                   << "Texture"
                                   << "None";
    // An empty key tells the test to leave the dictionary empty.
    QTest::newRow("nothing set: no light leak") << "" << ""
                                                << "Light leak"
                                                << "None";
}

void CProductStatisticsTest::catalogueNames()
{
    QFETCH(QString, key);
    QFETCH(QString, setting);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    // Keyed by the property names used in the rows. A row with another property name would get a
    // null pointer from the lookup below, which is dereferenced at once, so new properties need an
    // entry here.
    const QHash<QString, const AuxPresetList*> catalogues{{QStringLiteral("Frame"), &CTintoraModels::frames()},
                                                          {QStringLiteral("Light leak"), &CTintoraModels::lightLeaks()},
                                                          {QStringLiteral("Texture"), &CTintoraModels::allTextures()}};
    const SAuxPresetDataWithPreview* choice = firstChoice(*catalogues.value(property));
    QVERIFY(choice);
    Qov::Dictionary settings;
    // For "choice" the real identifier is stored, otherwise the row's text as it stands: the row
    // "frame nobody has" stores "NoSuchFrame" under the frame key.
    if (!key.isEmpty())
        settings.SetValueForKey(key.toStdString(),
                                Qov::Value((setting == QLatin1String("choice") ? choice->id : setting).toStdString()));
    const QOV_ztnv7::StatisticPairs pairs = CProductStatisticHandler::catalogueProperties(settings);
    // Comes before the indexed checks because a failed comparison leaves the test, so a shorter
    // list is never read past its end. The three checks after it also fix the order of the
    // properties.
    QCOMPARE(pairs.size(), 3);
    QCOMPARE(pairs[0].first, QStringLiteral("Frame"));
    QCOMPARE(pairs[1].first, QStringLiteral("Light leak"));
    QCOMPARE(pairs[2].first, QStringLiteral("Texture"));
    const auto found = std::find_if(pairs.cbegin(), pairs.cend(), [&](const auto& pair) { return pair.first == property; });
    QVERIFY(found != pairs.cend());
    // In the "frame" row the stored identifier must come back as that entry's name; in the "empty
    // texture" row the text must be "None".
    QCOMPARE(found->second, expected == QLatin1String("choice") ? choice->name : expected);
    // Without this, a catalogue entry lacking a name would let a "choice" row pass by comparing
    // two empty strings, the same result an unknown identifier gives.
    QVERIFY(!choice->name.isEmpty());
}

QOV_TEST_MAIN(CProductStatisticsTest)
#include "tst_productStatistics.moc"
