// Installing a large preset pack: 20,000 encrypted presets checked, extracted, read and put in
// place (the figure the pack import is held to: a few seconds, linear in the number of presets).

#include <handMadeZip.h>
#include <testFiles.h>

#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>

#include <storageLocation/storageLocation.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both %1 places are filled by the first arg, so id and name differ for each index, while Contrast
// repeats every hundred: index 205 gives id m205, name Preset 205 and Contrast 5.
QByteArray presetText(int index)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Qov_Preset>\n<Presets>\n"
                          "<Preset id=\"m%1\" name=\"Preset %1\" version=\"6\" expert=\"false\">\n"
                          "<Param name=\"Exposure\" value=\"0.5\"/>\n<Param name=\"Contrast\" value=\"%2\"/>\n"
                          "</Preset>\n</Presets>\n")
        .arg(index)
        .arg(index % 100)
        .toUtf8();
}

QByteArray largePack(int presets)
{
    const QByteArray password = PresetPack::password().toUtf8();
    QList<QovTest::CHandEntry> entries{
        QovTest::deflatedEntry("Info.xml", "<?xml version=\"1.0\"?>\n<Info id=\"large\"/>\n")};
    for (int i = 0; i < presets; ++i)
        entries << QovTest::deflatedEntry("m" + QByteArray::number(i) + ".preset", presetText(i));
    // Set only once the list is complete, so Info.xml is given the same password as the presets.
    for (QovTest::CHandEntry& entry : entries)
        entry.password = password;
    return QovTest::handMadeZip(entries);
}

void installLargePack(benchmark::State& state)
{
    // The storage folder is found once per run, so the data folder outlives every benchmark.
    static const QTemporaryDir data;
    // Has to come before packUserStoragePath() below, or the storage folder would be settled
    // without this data folder.
    QOV_ztnv7::CStorageLocation::setDataDirectory(data.path());
    const QTemporaryDir folder;
    const QString storage = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    const QString source = folder.filePath(QStringLiteral("Large.presetpack"));
    // The pack is built and written before the timed loop, so zipping up to 20,000 entries is not
    // in the figure.
    QovTest::writeFile(source, largePack(int(state.range(0))));
    for (auto _ : state) {
        PresetPackManager manager;
        const PresetImportResult result = manager.installPack(source, nullptr);
        // The count check and the clean-up stay off the clock; a wrong count only warns, and its
        // time is still reported.
        state.PauseTiming();
        if (result.importedCount != state.range(0))
            qWarning("the pack installed %d presets of %lld", result.importedCount, qlonglong(state.range(0)));
        // Without this the next iteration would find the pack of the last one already in the
        // storage folder.
        QFile::remove(storage + QStringLiteral("Large.presetpack"));
        state.ResumeTiming();
    }
}
BENCHMARK(installLargePack)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags, such as --benchmark_filter, out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
