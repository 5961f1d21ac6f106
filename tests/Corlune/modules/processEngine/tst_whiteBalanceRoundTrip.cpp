#include "dummyTasks.h"
#include "engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/ProcessEngine.h>

#include <correctionEngine/CELoader.h>

#include <Qov/Color.h>
#include <Qov/ColorSpace.h>
#include <Qov/Image.h>
#include <Qov/ValueArray.h>

#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// A grey patch picked with the white-balance picker renders neutral: the balance the document engine
// answers for a picked colour and the balance the renderer applies for the same values agree on
// their units, for a raw photo (temperature and tint written as the settings panel writes them) and
// for a JPEG (the picked colour written as the settings panel writes it).

namespace {

constexpr int kWaitMs = 30000;

QString photoPath(const QString& name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + name;
}

// The mean linear-light colour (linear RGB, sRGB primaries) around `patch` of the picture the
// document engine saves now, as a 16-bit TIFF: the picker's own averaging, on the rendered picture.
std::optional<std::array<double, 3>> renderedColourAt(CProcessEngine& engine, const QString& path, QPointF patch)
{
    QFile::remove(path);
    if (!engine.saveOpenedFileSync(path, 90, false, false, Qov::kFileFormatUnknown, true))
        return std::nullopt;
    Qov::Image* image = CeUtils::loadQovImage(path, CeUtils::LoadFull, {});
    if (!image)
        return std::nullopt;
    Qov::ColorSpace* space = new Qov::ColorSpace();
    Qov::Color colour(space, 0.f, 0.f, 0.f);
    space->Release();
    const bool read = image->GetColorAtPoint(float(patch.x()), float(patch.y()), 5.f, colour);
    image->Release();
    if (!read)
        return std::nullopt;
    return std::array<double, 3>{colour.GetComponent(0), colour.GetComponent(1), colour.GetComponent(2)};
}

// Largest relative distance of a channel from the mean of the three.
double departureFromGrey(const std::array<double, 3>& colour)
{
    const double mean = (colour[0] + colour[1] + colour[2]) / 3.0;
    if (!(mean > 0.0))
        return 1.0;
    double worst = 0.0;
    for (double channel : colour)
        worst = std::max(worst, std::abs(channel / mean - 1.0));
    return worst;
}

QString describe(const std::array<double, 3>& colour)
{
    return QStringLiteral("linear %1 %2 %3, %4 % off grey")
        .arg(colour[0], 0, 'f', 5)
        .arg(colour[1], 0, 'f', 5)
        .arg(colour[2], 0, 'f', 5)
        .arg(100.0 * departureFromGrey(colour), 0, 'f', 2);
}

} // namespace

class CWhiteBalanceRoundTripTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_dir.path()));
    }

    void init()
    {
        m_engine = std::make_unique<CProcessEngine>();
        m_engine->resetBeforeOpen();
    }

    void cleanup() { m_engine.reset(); }

    void pickedGreyRendersNeutral_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QPointF>("patch"); // in the stored picture's pixels, as the picker takes it
        QTest::addColumn<bool>("raw");
        // The greenish panel of a window on the photographed screen (even, 60 x 40 pixels); the skin
        // of the large elephant. Both far from clipping.
        QTest::newRow("raw") << QStringLiteral("canon_eos_6d_linear.dng") << QPointF(370, 360) << true;
        QTest::newRow("jpeg") << QStringLiteral("canon_eos_6d_adobergb_small.jpg") << QPointF(310, 110) << false;
    }

    void pickedGreyRendersNeutral()
    {
        QFETCH(QString, photo);
        QFETCH(QPointF, patch);
        QFETCH(bool, raw);

        QSignalSpy opened(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QVERIFY(m_engine->openFile(photoPath(photo)));
        QVERIFY(opened.wait(kWaitMs));
        QVERIFY(settle());
        bool isRaw = false, isPocketa = false, isKind2 = false;
        m_engine->getRawInfo(isRaw, isPocketa, isKind2);
        QCOMPARE(isRaw, raw);

        // What the settings panel does on a pick: the colour under the point, then, for a raw, the
        // balance that makes it neutral.
        const Qov::ValueArray picked = m_engine->getColorAtPoint(patch);
        QCOMPARE(picked.Count(), 3u);
        Qov::ColorSpace* space = new Qov::ColorSpace();
        const Qov::Color colour(space, float(picked.GetValueAtIndex(0).AsDouble()),
                                float(picked.GetValueAtIndex(1).AsDouble()),
                                float(picked.GetValueAtIndex(2).AsDouble()));
        space->Release();
        const auto balance = m_engine->getWhiteBalanceFromColor(colour);
        QVERIFY(balance.has_value());

        const auto unbalanced = renderedColourAt(*m_engine, m_dir.filePath(QStringLiteral("before.tif")), patch);
        QVERIFY(unbalanced.has_value());
        qInfo("%s: patch before %s; picker answers %.0f K, tint %.1f", qPrintable(photo),
              qPrintable(describe(*unbalanced)), double(balance->temperature), double(balance->tint));

        if (raw) {
            m_engine->onCEPropertyStringChanged("WhiteBalanceRawPreset", QStringLiteral("ManualTemp"));
            m_engine->onCEPropertyIntChanged("WhiteBalanceRawTemperature", int(std::lround(balance->temperature)));
            m_engine->onCEPropertyIntChanged("WhiteBalanceRawTint", int(std::lround(balance->tint)));
        } else {
            m_engine->onCEPropertyValueArrayChanged("WhiteBalanceRGBColor", picked);
        }
        QVERIFY(settle());
        const auto balanced = renderedColourAt(*m_engine, m_dir.filePath(QStringLiteral("after.tif")), patch);
        QVERIFY(balanced.has_value());
        qInfo("%s: patch after %s", qPrintable(photo), qPrintable(describe(*balanced)));
        QVERIFY2(departureFromGrey(*balanced) < 0.01, qPrintable(describe(*balanced)));
        // The balance moved the colour: the patch was not grey to begin with.
        QVERIFY2(departureFromGrey(*unbalanced) > 0.02, qPrintable(describe(*unbalanced)));
    }

    // Each preset of the program's list renders, named alone, as its listed temperature and tint
    // written out: the list the program shows and the values the renderer applies are one table.
    void presetNamesRenderTheirListedValues()
    {
        QSignalSpy opened(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QVERIFY(m_engine->openFile(photoPath(QStringLiteral("canon_eos_6d_linear.dng"))));
        QVERIFY(opened.wait(kWaitMs));
        QVERIFY(settle());
        const auto presets = m_engine->getWhiteBalancePresets();
        QVERIFY(presets.size() > 2);
        QStringList names;
        for (const auto& preset : presets)
            names << QString::fromStdString(preset.name);
        QCOMPARE(names.front(), QStringLiteral("AsShot"));
        QCOMPARE(names.back(), QStringLiteral("ManualTemp"));
        for (const char* expected : {"Daylight", "Cloudy", "Shade", "Tungsten", "Fluorescent", "Flash"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);

        for (const auto& preset : presets) {
            const QString name = QString::fromStdString(preset.name);
            m_engine->onCERemoveProperty("WhiteBalanceRawTemperature");
            m_engine->onCERemoveProperty("WhiteBalanceRawTint");
            const QImage byName = renderWith("WhiteBalanceRawPreset", name);
            m_engine->onCEPropertyIntChanged("WhiteBalanceRawTemperature", int(std::lround(preset.temperature)));
            m_engine->onCEPropertyIntChanged("WhiteBalanceRawTint", int(std::lround(preset.tint)));
            const QImage byValues = renderWith("WhiteBalanceRawPreset", QStringLiteral("ManualTemp"));
            QVERIFY2(!byName.isNull() && byName == byValues,
                     qPrintable(QStringLiteral("%1 (%2 K, tint %3): the preset's name renders another balance")
                                    .arg(name)
                                    .arg(double(preset.temperature))
                                    .arg(double(preset.tint))));
        }
    }

private:
    bool settle()
    {
        return settleProcessing([this] { return m_engine->isProcessingActive(); });
    }

    // The after preview once `preset` is written (a render forced, so an unchanged dictionary
    // still answers).
    QImage renderWith(const std::string& key, const QString& preset)
    {
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        m_engine->onCEPropertyStringChanged(key, preset);
        m_engine->forceProcessImage();
        if (!settle())
            return QImage();
        return EngineTest::lastAfterImage(rendered).toImage();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CProcessEngine> m_engine;
};

QOV_TEST_MAIN(CWhiteBalanceRoundTripTest)
#include "tst_whiteBalanceRoundTrip.moc"
