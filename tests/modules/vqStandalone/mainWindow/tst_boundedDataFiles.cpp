// Preset files the program reads are bounded, in the real window: in the
// user's presets folder a sparse 3 GiB preset, a link to /dev/zero and a
// named pipe are each skipped and named in the log while the program starts,
// shows its window and opens a photo, with the good preset listed in the
// strip beside them; importing a 1 GiB preset is refused by name without reading it; a
// pack import names the presets of the pack it did not take, and why.
// The real program, started on a photo, holds the same rule for every file it
// reads at start: the settings, the user id's and Qt's settings files, the
// preferences file (also one named by --preferences-file), the favourites and
// the calibration list, each a named pipe or a sparse 2 GiB file, are skipped
// and named in the log, the photo shows, little memory is taken and each file
// is left as it was. A pipe as the photo host's pixel file does not hold the
// program's start. A read that fails half-way (a failing disk) is an error,
// not the end of the file: the favourites, the custom colours, the thumbnail
// cache index and a preset are then not parsed from what came before it,
// nothing is written over them and the log names the file. A settings file
// that grows past its bound while the program runs is neither read whole nor
// written over when the store reads it again.

#include "testApplication.h"
#include <handMadeZip.h>
#include <logCapture.h>
#include <modalAnswerer.h>
#include <processUsage.h>
#include <programWindow.h>

#include "presetTestFiles.h"

#include <customColors/customColorsFile.h>
#include <fileBrowser/diskCache/CachedImageInfo.h>
#include <fileBrowser/diskCache/ImageDiskCache.h>
#include <utilsDll/platform/boundedFile.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetFileText.h>
#include <vqPresets/presetUtils.h>

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/filmRoles.h>
#include <FilmStrip/FilmWidget.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/importPresetResultDialog.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>

#include <hostSimulator.h>
#include <qovBuildTree.h>

#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace PresetTestFiles;

namespace {

constexpr qint64 kGiB = qint64(1) << 30;
// What refusing the files may cost at most, far below any of them.
constexpr quint64 kMemoryGrowthBound = quint64(64) << 20;
const QString kGoodId = QStringLiteral("{0b1f5c52-8d43-4f43-9a34-1a2b3c4d5e6f}");
const QString kGoodName = QStringLiteral("Kept beside the others");
const QDateTime kThumbnailTime = QDateTime::fromSecsSinceEpoch(1700000000);

// A preset as the program saves it: the strip shows it among the user's own.
QByteArray userPreset(const QString& id, const QString& name)
{
    return presetXml(id, name, 6,
                     QStringLiteral("<Tags><Tag name=\"Custom\"/><Tag name=\"Color\"/></Tags>\n")
                         + param(QStringLiteral("PresetType"), QStringLiteral("ColorPreset"))
                         + param(QStringLiteral("Exposure"), QStringLiteral("0.5")),
                     QStringLiteral("type=\"Custom\""));
}

bool makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Whether the strip holds the preset, in any of its sections.
bool stripHolds(const CMainWindow& window, const QString& id)
{
    const FilmModel* films = window.filmWidget()->filmModel();
    for (int row = 0; row < films->rowCount(); ++row)
        if (films->index(row, 0).data(FilmRoles::kId).toString() == id)
            return true;
    return false;
}

// A private home for the real program, as a user's would be.
struct SProgramHome
{
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString config() const { return path(QStringLiteral("config")); }
    QString data() const { return path(QStringLiteral("data/Qov_Labs/Qov Tintora 7")); }
    QString log() const { return data() + QStringLiteral("/Logs/ztnv7.txt"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        return environment;
    }
    bool prepare() const
    {
        return dir.isValid() && QDir().mkpath(path(QStringLiteral("run")))
               && QFile::setPermissions(path(QStringLiteral("run")),
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

enum class EPlanted
{
    Pipe,
    Huge,
};

bool plant(const QString& path, EPlanted what)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (what == EPlanted::Pipe)
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    return makeSparse(path, 2 * kGiB);
}

// Still what was planted: a pipe, or the 2 GiB file.
bool leftAsPlanted(const QString& path, EPlanted what)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return what == EPlanted::Pipe ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode) && info.st_size == 2 * kGiB;
}

// Reads of one file that fail half-way, as a failing disk's do: the first
// gives the first half of the file, the next fails with EIO. Other files
// read as they are.
class CFailingReads final : public QOV_ztnv7::BoundedFile::IFileReads
{
public:
    explicit CFailingReads(const QString& path)
        : m_path(QFileInfo(path).canonicalFilePath())
    {
    }
    std::atomic<int> failures{0};

    ssize_t read(int fd, void* buffer, size_t size) override
    {
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)) != m_path)
            return ::read(fd, buffer, size);
        struct stat info;
        if (::lseek(fd, 0, SEEK_CUR) > 0 || ::fstat(fd, &info) != 0) {
            ++failures;
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, std::min(size, size_t(info.st_size / 2)));
    }

private:
    QString m_path;
};

enum class EDataFile
{
    Favourites,
    CustomColours,
    ThumbnailIndex,
    Preset,
};

QovTest::CHandEntry packPreset(const QByteArray& name, const QString& id)
{
    QovTest::CHandEntry entry = QovTest::deflatedEntry(
        name, presetXml(id, QStringLiteral("Pack ") + id, 6, param(QStringLiteral("Exposure"), QStringLiteral("0.5"))));
    entry.password = PresetPack::password().toUtf8();
    return entry;
}

} // namespace

Q_DECLARE_METATYPE(EDataFile)

class CBoundedDataFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_session.stop(); }
    void startSkipsWhatIsNoPresetFile();
    void hugeImportIsRefusedByName();
    void packImportNamesTheRefusedPresets();
    void programStartSkipsWhatIsNoDataFile_data();
    void programStartSkipsWhatIsNoDataFile();
    void pipeInTheExchangeFolderDoesNotHoldTheStart();
    void failedReadTakesNothingAndWritesNothing_data();
    void failedReadTakesNothingAndWritesNothing();
    void settingsGrownPastTheBoundAreLeftAlone();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_boundedDataFiles")};
    QovTest::CProgramSession m_session;
    QString m_presets;
};

void CBoundedDataFilesTest::initTestCase()
{
    m_log.start();
    QovTest::CProgramSession::startHome();
    m_presets = QOV_ztnv7::CStorageLocation::getPresetDir();
    QVERIFY(QovTest::writeFile(m_presets + QStringLiteral("good.preset"), userPreset(kGoodId, kGoodName)));
    QVERIFY(makeSparse(m_presets + QStringLiteral("huge.preset"), 3 * kGiB));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_presets + QStringLiteral("zero.preset")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_presets + QStringLiteral("pipe.preset")).constData(), 0600), 0);
}

void CBoundedDataFilesTest::startSkipsWhatIsNoPresetFile()
{
    m_session.start();
    QVERIFY(m_session.window && m_session.window->isVisible());
    // The strip reads the user's presets with the first photo.
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    QTRY_VERIFY_WITH_TIMEOUT(stripHolds(*m_session.window, kGoodId), 60000);
    const QString log = m_log.text();
    for (const auto& [name, reason] :
         {std::pair{"huge.preset", "it is larger than 4 MiB"}, std::pair{"zero.preset", "it is not a regular file"},
          std::pair{"pipe.preset", "it is not a regular file"}}) {
        const QString line = QStringLiteral("The preset file %1%2 is skipped: %3")
                                 .arg(m_presets, QLatin1String(name), QLatin1String(reason));
        QVERIFY2(log.contains(line), qPrintable(line));
    }
    // Nothing of the 3 GiB was ever held.
    QVERIFY2(QovTest::peakResidentBytes() < quint64(2) * quint64(kGiB),
             qPrintable(QString::number(QovTest::peakResidentBytes())));
}

void CBoundedDataFilesTest::hugeImportIsRefusedByName()
{
    const QString source = QovTest::scratchFolder(QStringLiteral("import")) + QStringLiteral("/big.preset");
    QVERIFY(makeSparse(source, kGiB));
    const quint64 before = QovTest::peakResidentBytes();
    QovTest::CModalAnswerer answerer;
    answerer.accept(QStringLiteral("Import error"));

    QVERIFY(!Singleton<CPresetController>::instance().doImportPresets({source}));

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    const quint64 growth = QovTest::peakResidentBytes() - before;
    QVERIFY2(growth < kMemoryGrowthBound, qPrintable(QString::number(growth)));
    QVERIFY(
        m_log.text().contains(QStringLiteral("The preset file %1 is skipped: it is larger than 4 MiB").arg(source)));
    QVERIFY(!QFileInfo::exists(m_presets + QStringLiteral("big.preset")));
}

void CBoundedDataFilesTest::packImportNamesTheRefusedPresets()
{
    // Six presets, one at the top level where a pack holds them: five are
    // not taken, each named with its reason.
    QovTest::CHandEntry info = QovTest::deflatedEntry("Info.xml", infoXml(QStringLiteral("bounded")));
    info.password = PresetPack::password().toUtf8();
    const QList<QovTest::CHandEntry> entries{info,
                                             packPreset("kept.preset", QStringLiteral("kept")),
                                             packPreset("../climbs.preset", QStringLiteral("climbs")),
                                             packPreset("/absolute.preset", QStringLiteral("absolute")),
                                             packPreset("sub/inner.preset", QStringLiteral("inner")),
                                             packPreset("sub/deeper/two.preset", QStringLiteral("two")),
                                             packPreset("a/../../back.preset", QStringLiteral("back"))};
    const QString source = QovTest::scratchFolder(QStringLiteral("packs")) + QStringLiteral("/Bounded.presetpack");
    QVERIFY(QovTest::writeFile(source, QovTest::handMadeZip(entries)));
    QString label;
    QStringList listed;
    QovTest::CModalAnswerer answerer;
    answerer.handleAs<CImportPresetResultDialog>([&](CImportPresetResultDialog* dialog) {
        label = dialog->labelPresets()->text();
        for (int row = 0; row < dialog->listView()->model()->rowCount(); ++row)
            listed << dialog->listView()->model()->index(row, 0).data().toString();
        dialog->reject();
    });

    Singleton<CPresetController>::instance().doImportPresets({source});

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(label, QStringLiteral("5 out of 6 files could not be imported."));
    listed.sort();
    QCOMPARE(listed,
             (QStringList{QStringLiteral("Bounded.presetpack/../climbs.preset (its name leads out of the pack)"),
                          QStringLiteral("Bounded.presetpack//absolute.preset (its name leads out of the pack)"),
                          QStringLiteral("Bounded.presetpack/a/../../back.preset (its name leads out of the "
                                         "pack)"),
                          QStringLiteral("Bounded.presetpack/sub/deeper/two.preset (it lies in a folder of "
                                         "the pack)"),
                          QStringLiteral("Bounded.presetpack/sub/inner.preset (it lies in a folder of the "
                                         "pack)")}));
    QVERIFY(Singleton<CPresetController>::instance().packManager().containsPreset(QStringLiteral("kept")));
}

void CBoundedDataFilesTest::programStartSkipsWhatIsNoDataFile_data()
{
    QTest::addColumn<int>("planted");
    QTest::addColumn<bool>("preferencesOnCommandLine");
    QTest::newRow("every file a named pipe") << int(EPlanted::Pipe) << false;
    QTest::newRow("every file of 2 GiB") << int(EPlanted::Huge) << false;
    QTest::newRow("--preferences-file a named pipe") << int(EPlanted::Pipe) << true;
    QTest::newRow("--preferences-file of 2 GiB") << int(EPlanted::Huge) << true;
}

void CBoundedDataFilesTest::programStartSkipsWhatIsNoDataFile()
{
    // The real program starts on a photo beside files of its own that are no
    // such files: each is skipped and named, the photo shows, the program
    // holds little memory, and every file is as it was when the program ends.
    QFETCH(int, planted);
    QFETCH(bool, preferencesOnCommandLine);
    const EPlanted what = EPlanted(planted);
    SProgramHome home;
    QVERIFY(home.prepare());
    const QString photo = home.path(QStringLiteral("photo.jpg"));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto), photo));
    const QString giB = what == EPlanted::Pipe ? QString() : QStringLiteral("larger than %1 MiB");
    const auto reason = [&](int mebibytes) {
        return what == EPlanted::Pipe ? QStringLiteral("it is not a regular file")
                                      : QStringLiteral("it is ") + giB.arg(mebibytes);
    };
    // Each file, the kind the log calls it and its bound.
    QList<std::tuple<QString, QString, int>> files;
    QStringList arguments;
    if (preferencesOnCommandLine) {
        const QString preferences = home.path(QStringLiteral("elsewhere/preferences.ini"));
        files.append({preferences, QStringLiteral("preferences"), 8});
        arguments << QStringLiteral("--preferences-file") << preferences;
    } else {
        files = {{home.config() + QStringLiteral("/Qov Labs/Qov Tintora 7.conf"), QStringLiteral("settings"), 8},
                 {home.config() + QStringLiteral("/QovLabs.conf"), QStringLiteral("settings"), 8},
                 {home.config() + QStringLiteral("/QtProject.conf"), QStringLiteral("settings"), 8},
                 {home.data() + QStringLiteral("/Preferences.ini"), QStringLiteral("preferences"), 8},
                 {home.data() + QStringLiteral("/Favorite/favorite.xml"), QStringLiteral("favourites"), 4},
                 {home.data() + QStringLiteral("/Modules/CAFList.db"), QStringLiteral("calibration"), 32}};
    }
    for (const auto& [path, kind, bound] : files)
        QVERIFY2(plant(path, what), qPrintable(path));
    arguments << photo;

    QProcess program;
    program.setProcessEnvironment(home.environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QovBuildTree::qPath(QOV_ZTNV7), arguments);
    QVERIFY(program.waitForStarted());
    const QString shown = QStringLiteral("First preview shown: ") + photo;
    QTRY_VERIFY_WITH_TIMEOUT(QovTest::readTextFile(home.log()).contains(shown), QovTest::CProgramSession::kWaitMs);
    const quint64 peak = QovTest::peakResidentBytesOf(program.processId());
    program.terminate();
    if (!program.waitForFinished(30000))
        program.kill();
    program.waitForFinished();

    QVERIFY2(peak > 0 && peak < quint64(kGiB) * 3 / 2, qPrintable(QString::number(peak >> 20) + " MiB"));
    const QString log = QovTest::readTextFile(home.log());
    for (const auto& [path, kind, bound] : files) {
        if (kind == QLatin1String("calibration")) {
            // No calibration list is kept aside for a look, and the shipped list takes its place.
            const QString aside = path + QStringLiteral(".unreadable");
            const QString line = QStringLiteral("The calibration list %1 cannot be read (%2); it is kept as %3 and the "
                                                "shipped list is installed")
                                     .arg(path, reason(bound), aside);
            QVERIFY2(log.contains(line), qPrintable(line));
            QVERIFY2(leftAsPlanted(aside, what), qPrintable(aside));
            QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() < qint64(bound) << 20, qPrintable(path));
            continue;
        }
        const QString line = QStringLiteral("The %1 file %2 is skipped: %3").arg(kind, path, reason(bound));
        QVERIFY2(log.contains(line), qPrintable(line));
        QVERIFY2(leftAsPlanted(path, what), qPrintable(path));
    }
    if (!preferencesOnCommandLine) {
        // What the run wrote went beside the skipped settings file.
        const QFileInfo beside(home.config() + QStringLiteral("/Qov Labs/Qov Tintora 7.replacement.conf"));
        QVERIFY(beside.isFile() && beside.size() > 0);
    }
}

void CBoundedDataFilesTest::pipeInTheExchangeFolderDoesNotHoldTheStart()
{
    // The photo host hands a record whose pixel file is a named pipe: the
    // program names it in the log and ends instead of waiting on it.
    SProgramHome home;
    QVERIFY(home.prepare());
    const QString record = home.path(QStringLiteral("exchange/record"));
    QVERIFY(QDir().mkpath(QFileInfo(record).absolutePath()));
    HostSimulator::PhotoHandOver handOver =
        HostSimulator::photoFromTestData(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto), 8);
    handOver.showUI = false;
    QVERIFY(HostSimulator::writeRecord(record, handOver));
    const QString pixels = record + QStringLiteral("-image");
    QVERIFY(QFile::remove(pixels));
    QCOMPARE(::mkfifo(QFile::encodeName(pixels).constData(), 0600), 0);

    QProcess program;
    program.setProcessEnvironment(home.environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QovBuildTree::qPath(QOV_ZTNV7), HostSimulator::photoHostArguments(record));
    QVERIFY(program.waitForStarted());
    const bool ended = program.waitForFinished(QovTest::CProgramSession::kWaitMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY(ended);
    const QString line = QStringLiteral("The host's exchange files are skipped: %1 is not a regular file").arg(pixels);
    QVERIFY2(QovTest::readTextFile(home.log()).contains(line), qPrintable(line));
    struct stat info;
    QVERIFY(::lstat(QFile::encodeName(pixels).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
}

void CBoundedDataFilesTest::failedReadTakesNothingAndWritesNothing_data()
{
    QTest::addColumn<EDataFile>("file");
    QTest::newRow("favourites") << EDataFile::Favourites;
    QTest::newRow("custom colours") << EDataFile::CustomColours;
    QTest::newRow("thumbnail cache index") << EDataFile::ThumbnailIndex;
    QTest::newRow("preset") << EDataFile::Preset;
}

void CBoundedDataFilesTest::failedReadTakesNothingAndWritesNothing()
{
    // Each file is whole on disk, but the disk fails half-way through it:
    // nothing of it is taken, the program's next write leaves it as it is,
    // and the log names it. Once the disk reads it again, it is all there.
    QFETCH(EDataFile, file);
    const QString folder = QovTest::scratchFolder(QStringLiteral("failedRead"));
    QString path;
    // What the program takes from the file, then the write that would follow.
    const auto takeAndWrite = [&]() -> int {
        switch (file) {
        case EDataFile::Favourites: {
            const int favourites = int(CPresetUtils::loadFavorites(path).size());
            CPresetUtils::saveFavorites({QStringLiteral("{new}")});
            return favourites;
        }
        case EDataFile::CustomColours: {
            CustomColorsFile::CStore store(path);
            const int colours = int(store.load().size());
            store.save({ColorData(true, 90, 10, 100)});
            return colours;
        }
        case EDataFile::ThumbnailIndex: {
            const std::unique_ptr<DiskCache::CImageDiskCache> cache = DiskCache::CImageDiskCache::open(folder, 16);
            const bool kept = cache && cache->hasCache() && !cache->needsUpdate(QStringLiteral("kept"), kThumbnailTime);
            if (cache && cache->hasCache()) {
                QImage picture(64, 48, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                cache->put(picture, QStringLiteral("another"),
                           QVariant::fromValue(CachedImageInfo(picture.size())), kThumbnailTime);
                cache->save();
            }
            return kept ? 1 : 0;
        }
        case EDataFile::Preset: {
            QByteArray bytes;
            return PresetFileText::read(path, bytes) ? 1 : 0;
        }
        }
        return -1;
    };
    int whole = 1; // what a whole read takes
    switch (file) {
    case EDataFile::Favourites:
        path = CPresetUtils::favoritesFilePath();
        QVERIFY(QovTest::writeFile(path, CPresetUtils::favoritesXml({kGoodId, QStringLiteral("{second}"),
                                                                      QStringLiteral("{third}")})));
        whole = 3;
        break;
    case EDataFile::CustomColours:
        path = folder + QStringLiteral("/customColors.xml");
        QVERIFY(CustomColorsFile::write(path, {ColorData(true, 10, 20, 100), ColorData(true, -30, 40, 100),
                                               ColorData(true, 50, -60, 100)}));
        whole = 3;
        break;
    case EDataFile::ThumbnailIndex: {
        const std::unique_ptr<DiskCache::CImageDiskCache> cache = DiskCache::CImageDiskCache::open(folder, 16);
        QVERIFY(cache && cache->hasCache());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QVERIFY(cache->put(picture, QStringLiteral("kept"),
                           QVariant::fromValue(CachedImageInfo(picture.size())), kThumbnailTime));
        cache->save();
        path = folder + QLatin1Char('/') + DiskCache::CImageDiskCache::indexFileName();
        break;
    }
    case EDataFile::Preset:
        path = m_presets + QStringLiteral("failing.preset");
        QVERIFY(QovTest::writeFile(path, userPreset(QStringLiteral("{failing}"), QStringLiteral("Failing"))));
        break;
    }
    const QByteArray before = QovTest::readFile(path);
    QVERIFY(before.size() > 100);
    const qsizetype logged = m_log.mark();

    CFailingReads failing(path);
    int taken = -1;
    {
        const QOV_ztnv7::BoundedFile::CFileReadsOverride disk(failing);
        taken = takeAndWrite();
    }

    QVERIFY(failing.failures > 0);
    QCOMPARE(taken, 0);
    QCOMPARE(QovTest::readFile(path), before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable")));
    const QString log = m_log.since(logged);
    const QString line =
        QStringLiteral("Reading %1 failed after %2 bytes: Input/output error").arg(path).arg(before.size() / 2);
    QVERIFY2(log.contains(line), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral(" file %1 is skipped: it cannot be read whole").arg(path)), qPrintable(log));
    // The disk reads it whole again: all of it is there.
    if (file == EDataFile::CustomColours)
        QCOMPARE(CustomColorsFile::read(path).colors.size(), whole);
    else
        QCOMPARE(takeAndWrite(), whole);
    if (file == EDataFile::Favourites || file == EDataFile::Preset)
        QVERIFY(QFile::remove(path));
}

void CBoundedDataFilesTest::settingsGrownPastTheBoundAreLeftAlone()
{
    // The store was looked at when the program started; its file then grows
    // to 2 GiB. Reading the store again takes nothing of it and little
    // memory, a write leaves it as it is, and the log names it. Once it is
    // gone, the store writes again.
    const QString path = QOV_ztnv7::CSettings::storeFilePath();
    {
        QOV_ztnv7::CSettings settings;
        settings.setValue(QStringLiteral("BoundedDataFiles/kept"), QStringLiteral("yes"));
    }
    QCOMPARE(QOV_ztnv7::CSettings().value(QStringLiteral("BoundedDataFiles/kept")).toString(), QStringLiteral("yes"));
    QVERIFY(QFile::resize(path, 0) && makeSparse(path, 2 * kGiB));
    const qsizetype logged = m_log.mark();
    const quint64 before = QovTest::peakResidentBytes();

    QVERIFY(!QOV_ztnv7::CSettings().contains(QStringLiteral("BoundedDataFiles/kept")));
    {
        QOV_ztnv7::CSettings settings;
        settings.setValue(QStringLiteral("BoundedDataFiles/other"), 1);
        settings.sync();
        QVERIFY(settings.status() != QSettings::NoError);
    }

    const quint64 growth = QovTest::peakResidentBytes() - before;
    QVERIFY2(growth < kMemoryGrowthBound, qPrintable(QString::number(growth)));
    QVERIFY(leftAsPlanted(path, EPlanted::Huge));
    const QString line = QStringLiteral("The settings file %1 is skipped: it is larger than 8 MiB; its settings are "
                                        "neither read nor written in this run")
                             .arg(path);
    QVERIFY2(m_log.since(logged).contains(line), qPrintable(m_log.since(logged)));

    QVERIFY(QFile::remove(path));
    {
        QOV_ztnv7::CSettings settings;
        settings.setValue(QStringLiteral("BoundedDataFiles/other"), 2);
    }
    QCOMPARE(QOV_ztnv7::CSettings().value(QStringLiteral("BoundedDataFiles/other")).toInt(), 2);
    QVERIFY(QFileInfo(path).size() < 1 << 20);
}

QOV_TEST_MAIN_IMPL(CBoundedDataFilesTest, WindowTest::CTestApplication)

#include "tst_boundedDataFiles.moc"
