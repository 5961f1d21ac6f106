/*
 * Checks the preset catalogue compiled into the program as a Qt resource. One test compares its
 * bytes with the file in the build tree; the other parses it into a flat list of presets and
 * checks ids, types and names. The parser keeps going to the end or to the first XML error and
 * hands that error back separately, so the caller has to look at it before relying on the list.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace {
const QString kCataloguePath = QStringLiteral(":/presets/default.xml");

// One Preset element: its own XML attributes, and its Param children as name to value. A name that
// occurs twice keeps the later value.
struct CPresetEntry
{
    QXmlStreamAttributes attributes;
    QHash<QString, QString> params;
};

// Reads every Preset element of the catalogue with the pull parser the program uses.
QList<CPresetEntry> readPresets(const QByteArray& xml, QString* error)
{
    QList<CPresetEntry> presets;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // A Param is attached to the Preset most recently opened, and one that comes before any
        // Preset is dropped.
        if (reader.name() == QLatin1String("Preset"))
            presets.append({reader.attributes(), {}});
        else if (reader.name() == QLatin1String("Param") && !presets.isEmpty())
            presets.last().params.insert(reader.attributes().value(QLatin1String("name")).toString(),
                                         reader.attributes().value(QLatin1String("value")).toString());
    }
    // The error text is written only on failure, so the caller must pass in an empty string.
    // Presets read before the error are still returned.
    if (reader.hasError())
        *error = reader.errorString();
    return presets;
}
} // namespace

class CPresetCatalogueResourceTest : public QObject
{
    Q_OBJECT
private slots:
    // A program linked with the library opens the catalogue, and it is the one the build generated.
    void catalogueIsEmbedded()
    {
        QFile embedded(kCataloguePath);
        QVERIFY(embedded.open(QIODevice::ReadOnly));
        QFile generated(QovBuildTree::qPath(QOV_GENERATED_CATALOGUE));
        QVERIFY(generated.open(QIODevice::ReadOnly));
        const QByteArray bytes = embedded.readAll();
        // A lower bound on the size keeps two empty or stunted files from passing as equal.
        QVERIFY(bytes.size() > 100000);
        QCOMPARE(bytes, generated.readAll());
    }

    // The stream reader reads the whole catalogue: base presets by id only, every film built in and named.
    void catalogueReadsAsPresets()
    {
        QFile embedded(kCataloguePath);
        QVERIFY(embedded.open(QIODevice::ReadOnly));
        QString error;
        const QList<CPresetEntry> presets = readPresets(embedded.readAll(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(presets.size() >= 270);

        QSet<QString> ids;
        int builtIn = 0;
        for (const CPresetEntry& preset : presets) {
            const QString id = preset.attributes.value(QLatin1String("id")).toString();
            QVERIFY2(!ids.contains(id), qPrintable(id));
            ids.insert(id);
            // A missing PresetType reads as an empty string, which fails this check too.
            QVERIFY2(preset.params.value(QStringLiteral("PresetType")).endsWith(QLatin1String("Preset")),
                     qPrintable(id));
            if (preset.attributes.hasAttribute(QLatin1String("type"))) {
                QCOMPARE(preset.attributes.value(QLatin1String("type")), QLatin1String("Buildin"));
                QVERIFY2(!preset.attributes.value(QLatin1String("name_en")).isEmpty(), qPrintable(id));
                ++builtIn;
            }
        }
        // Exactly three presets may lack the type attribute: a catalogue of 275 must count 272
        // here.
        QCOMPARE(builtIn, presets.size() - 3);
        for (const char* base : {"default", "autoCorrection", "noCorrection"})
            QVERIFY2(ids.contains(QLatin1String(base)), base);
    }
};

QOV_TEST_GUILESS_MAIN(CPresetCatalogueResourceTest)
#include "tst_presetCatalogueResource.moc"
