// The five extension lists against a framework double: the double stands in
// for the framework's two listing calls (this test does not link the
// framework), records every call with its argument and can hold or fail one.

#include <qovTestSupport.h>

#include <correctionEngine/imageExtensions.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum class ECall
{
    Loading,
    Export
};

struct SFrameworkDouble
{
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::pair<ECall, std::set<int>>, int> calls;
    // The next call with this argument fails once.
    std::set<int> failLoadingOnce;
    // A call with this export argument waits until `released`.
    std::set<int> holdExport;
    bool held = false;
    bool released = false;

    int callsOf(ECall call, const std::set<int>& types)
    {
        std::lock_guard lock(mutex);
        const auto found = calls.find({call, types});
        return found == calls.end() ? 0 : found->second;
    }
};

SFrameworkDouble& framework()
{
    static SFrameworkDouble instance;
    return instance;
}

std::vector<std::string> answerFor(ECall call, const std::set<int>& types)
{
    std::vector<std::string> extensions;
    if (call == ECall::Loading) {
        if (types.count(Qov::kLoadingTypeJPEGTIFF))
            extensions.insert(extensions.end(), {"jpg", "jpeg", "tif", "tiff"});
        if (types.count(Qov::kLoadingTypeRaw))
            extensions.insert(extensions.end(), {"nef", "cr2", "dng"});
    } else {
        if (types.count(Qov::kExportTypeJPEG))
            extensions.insert(extensions.end(), {"jpg", "jpeg"});
        if (types.count(Qov::kExportTypeTIFF))
            extensions.insert(extensions.end(), {"tif", "tiff"});
    }
    return extensions;
}

std::vector<std::string> recordCall(ECall call, const std::set<int>& types)
{
    SFrameworkDouble& fake = framework();
    std::unique_lock lock(fake.mutex);
    ++fake.calls[{call, types}];
    if (call == ECall::Loading && !fake.failLoadingOnce.empty() && fake.failLoadingOnce == types) {
        fake.failLoadingOnce.clear();
        throw std::runtime_error("framework not ready");
    }
    if (call == ECall::Export && fake.holdExport == types) {
        fake.held = true;
        fake.changed.notify_all();
        fake.changed.wait(lock, [&fake] { return fake.released; });
    }
    return answerFor(call, types);
}

// Whether thread `tid` of this process sleeps in a futex wait, as a thread
// held by the start guard of a function-local static does.
bool waitsOnFutex(pid_t tid)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_futex;
}

} // namespace

namespace Qov {
std::vector<std::string> OrderedExtensionsForLoading(const LoadingTypes& loadingTypes)
{
    return recordCall(ECall::Loading, loadingTypes);
}
std::vector<std::string> OrderedExtensionsForExport(const ExportTypes& exportTypes)
{
    return recordCall(ECall::Export, exportTypes);
}
} // namespace Qov

using Accessor = const ImageExtensions& (*)();
Q_DECLARE_METATYPE(Accessor)
Q_DECLARE_METATYPE(ECall)
using TypeSet = std::set<int>;
Q_DECLARE_METATYPE(TypeSet)

class CExtensionSetsTest : public QObject
{
    Q_OBJECT
private slots:
    void twoThreadsShareOneFilling();
    void failedFillingIsRetried();
    void eachListAsksOnceWithItsKinds_data();
    void eachListAsksOnceWithItsKinds();
    void allIsRawAndNonRaw();
    void suffixLookupIgnoresCase_data();
    void suffixLookupIgnoresCase();
};

void CExtensionSetsTest::twoThreadsShareOneFilling()
{
    // The first thread is held inside the framework call while the second asks
    // for the same list: the second waits for the filling instead of calling.
    SFrameworkDouble& fake = framework();
    fake.holdExport = {Qov::kExportTypeTIFF};
    const ImageExtensions* first = nullptr;
    const ImageExtensions* second = nullptr;
    std::thread one([&first] { first = &tiffExtensionsForExport(); });
    {
        std::unique_lock lock(fake.mutex);
        fake.changed.wait(lock, [&fake] { return fake.held; });
    }
    std::atomic<pid_t> secondThread = 0;
    std::thread two([&second, &secondThread] {
        secondThread = ::gettid();
        second = &tiffExtensionsForExport();
    });
    // The second thread sleeps in the list's start guard (a futex wait)
    // before the first call is let go.
    QTRY_VERIFY(secondThread != 0 && waitsOnFutex(secondThread));
    {
        std::lock_guard lock(fake.mutex);
        fake.released = true;
    }
    fake.changed.notify_all();
    one.join();
    two.join();
    QCOMPARE(fake.callsOf(ECall::Export, {Qov::kExportTypeTIFF}), 1);
    QVERIFY(first && first == second);
    QCOMPARE(*first, (ImageExtensions{"tif", "tiff"}));
}

void CExtensionSetsTest::failedFillingIsRetried()
{
    // A throwing framework leaves the list unfilled; the next use asks again
    // and keeps that answer.
    framework().failLoadingOnce = {Qov::kLoadingTypeJPEGTIFF};
    bool thrown = false;
    try {
        nonRawExtensionsForLoading();
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(nonRawExtensionsForLoading(), (ImageExtensions{"jpg", "jpeg", "tif", "tiff"}));
    nonRawExtensionsForLoading();
    QCOMPARE(framework().callsOf(ECall::Loading, {Qov::kLoadingTypeJPEGTIFF}), 2);
}

void CExtensionSetsTest::eachListAsksOnceWithItsKinds_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<ECall>("call");
    QTest::addColumn<TypeSet>("kinds");
    QTest::newRow("raw") << Accessor(&rawExtensionsForLoading) << ECall::Loading << TypeSet{Qov::kLoadingTypeRaw};
    QTest::newRow("all") << Accessor(&allExtensionsForLoading) << ECall::Loading
                         << TypeSet{Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF};
    QTest::newRow("non-raw") << Accessor(&nonRawExtensionsForLoading) << ECall::Loading
                             << TypeSet{Qov::kLoadingTypeJPEGTIFF};
    QTest::newRow("jpeg") << Accessor(&jpegExtensionsForExport) << ECall::Export << TypeSet{Qov::kExportTypeJPEG};
    QTest::newRow("tiff") << Accessor(&tiffExtensionsForExport) << ECall::Export << TypeSet{Qov::kExportTypeTIFF};
}

void CExtensionSetsTest::eachListAsksOnceWithItsKinds()
{
    QFETCH(Accessor, accessor);
    QFETCH(ECall, call);
    QFETCH(TypeSet, kinds);
    const int before = framework().callsOf(call, kinds);
    const ImageExtensions& list = accessor();
    QCOMPARE(&accessor(), &list);
    QCOMPARE(list, answerFor(call, kinds));
    // One filling call unless an earlier case filled the list already.
    const int after = framework().callsOf(call, kinds);
    QVERIFY2(after == before || (before == 0 && after == 1), qPrintable(QString::number(after)));
    accessor();
    QCOMPARE(framework().callsOf(call, kinds), after);
}

void CExtensionSetsTest::allIsRawAndNonRaw()
{
    std::set<std::string> joined(rawExtensionsForLoading().begin(), rawExtensionsForLoading().end());
    joined.insert(nonRawExtensionsForLoading().begin(), nonRawExtensionsForLoading().end());
    QCOMPARE(std::set<std::string>(allExtensionsForLoading().begin(), allExtensionsForLoading().end()), joined);
}

void CExtensionSetsTest::suffixLookupIgnoresCase_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("raw");
    QTest::newRow("lower") << "nef" << true;
    QTest::newRow("upper") << "NEF" << true;
    QTest::newRow("mixed") << "Cr2" << true;
    QTest::newRow("not raw") << "jpg" << false;
    QTest::newRow("with point") << ".nef" << false;
    QTest::newRow("empty") << "" << false;
}

void CExtensionSetsTest::suffixLookupIgnoresCase()
{
    QFETCH(QString, suffix);
    QFETCH(bool, raw);
    QCOMPARE(hasImageExtension(rawExtensionsForLoading(), suffix), raw);
}

QOV_TEST_MAIN(CExtensionSetsTest)
#include "tst_extensionSets.moc"
