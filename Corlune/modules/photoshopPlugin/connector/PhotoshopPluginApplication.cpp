/*
 * Carries one picture from the host to the main program and back through files in an exchange
 * folder. run() turns exceptions into result codes around runUnguarded(), which prepares the
 * folder and checks the space before handOver() writes the record, launches the program, waits and
 * reads the answer. A successful answer is stored in m_resultImage, which the accessors consult
 * afterwards. One process-wide slot owns the application object, and the exported functions reach
 * it through there.
 */
#include "PhotoshopPluginApplication.h"

#include "ConnectorMessages.h"
#include "HandOverRules.h"
#include "StandaloneLauncher.h"

#include <photoshopRecord/PhotoshopServerDataStructure.h>
#include <support/ExchangeFolder.h>
#include <support/PhotoshopPluginLogger.h>

#include <climits>
#include <new>
#include <thread>
#include <unistd.h>
#include <utility>

namespace QovPhotoshopPlugin {

namespace {

const char* const kConnectorPart = "Connector";

CPhotoshopPluginLogger& logger()
{
    return CPhotoshopPluginLogger::instance(kConnectorPart);
}

// A function-local static is built on first use. Its construction is thread-safe, but later
// replacement of the pointer is not locked.
std::unique_ptr<CPhotoshopPluginApplication>& slot()
{
    static std::unique_ptr<CPhotoshopPluginApplication> application;
    return application;
}

// Null data or a zero size gives an empty string. Otherwise the size decides the length, so zero
// bytes inside the data are kept.
std::string bytesOf(const uint8_t* data, uint64_t size)
{
    return data != nullptr && size != 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

} // namespace

CPhotoshopPluginApplication* installPhotoshopPluginApplication(std::unique_ptr<CPhotoshopPluginApplication> app)
{
    slot() = std::move(app);
    return slot().get();
}

CPhotoshopPluginApplication* currentPhotoshopPluginApplication()
{
    return slot().get();
}

// readlink() adds no terminating zero, so the string is built from the returned length.
// "/opt/host/app" gives "app"; without a slash, rfind() returns npos, npos + 1 wraps to 0 and the
// whole text stays.
std::string hostAppName()
{
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(program.rfind('/') + 1);
}

CPhotoshopPluginApplication::CPhotoshopPluginApplication(std::string hostVersion, std::string originalImageFilePath,
                                                         std::string xmp, bool showUI,
                                                         std::unique_ptr<SPluginImageData> input)
    : m_hostVersion(std::move(hostVersion))
    , m_originalImageFilePath(std::move(originalImageFilePath))
    , m_xmp(std::move(xmp))
    , m_showUI(showUI)
    , m_inputImage(std::move(input))
{
}

// Falls back to the input when there is no result or the result has no pixels, so m_inputImage
// must not be null. After releaseImageData() the answer can change, so size and pixels should be
// read before it.
const SPluginImageData& CPhotoshopPluginApplication::currentImage() const
{
    return m_resultImage && m_resultImage->hasPixels() ? *m_resultImage : *m_inputImage;
}

const SPluginImageData* CPhotoshopPluginApplication::takePluginData(const uint8_t** data, uint64_t* size) const
{
    *data = nullptr;
    *size = 0;
    if (m_resultImage) {
        *data = m_resultImage->pPluginData;
        *size = m_resultImage->pluginDataSize;
    }
    return m_resultImage.get();
}

// Touches only the result; the input picture is left alone, and without a result nothing happens.
void CPhotoshopPluginApplication::releaseImageData()
{
    if (m_resultImage)
        m_resultImage->releasePixels();
}

void CPhotoshopPluginApplication::releaseIccProfile()
{
    if (m_resultImage)
        m_resultImage->releaseIccProfile();
}

// The noexcept promise needs the catch-all, since an exception leaving here would end the host's
// process. Running out of memory is caught first to get its own code.
int32_t CPhotoshopPluginApplication::run() noexcept
{
    try {
        return runUnguarded();
    } catch (const std::bad_alloc&) {
        return kHostOutOfMemory;
    } catch (...) {
        logger().write("Unhandled exception.");
        return kHostControlError;
    }
}

int32_t CPhotoshopPluginApplication::runUnguarded()
{
    const SPluginImageData& in = *m_inputImage;
    // Made for this run and gone with it, whichever way the run ends.
    const CExchangeFolder exchange(temporaryFolder());
    const std::string& folder = exchange.path();
    if (folder.empty()) {
        logger().write("No private exchange folder in " + temporaryFolder());
        return kHostIoError;
    }
    uint64_t freeBytes = 0;
    // An unknown amount of free space does not stop the run; only a known shortage does. A write
    // that then fails is reported by handOver() as kHostIoError.
    if (freeBytesAvailable(folder, freeBytes) && !hasRoomForImage(freeBytes, in.imageDataSize)) {
        logger().write(tooSmallFreeSpaceLine(freeBytes, in.imageDataSize));
        showNotEnoughDiskSpaceMessage();
        return kHostDiskFull;
    }
    const std::string hostName = hostAppName();
    logger().write("Image data size: " + std::to_string(in.imageDataSize));
    logger().write("Source image size: " + std::to_string(in.width) + ", " + std::to_string(in.height));
    logger().write("Source image depth: " + std::to_string(in.depth));
    logger().write("Original image file path: " + m_originalImageFilePath);
    logger().write("Host app name: " + hostName);
    logger().write("Host app version: " + m_hostVersion);
    return handOver(makeRecordFilePath(folder));
}

// Writes the record, runs the main program and reads the same record object back. Whatever happens
// after a successful write, the record file is unlinked before the result code is worked out.
int32_t CPhotoshopPluginApplication::handOver(const std::string& recordPath)
{
    const SPluginImageData& in = *m_inputImage;
    // Its end removes the pixel file; the record file goes once it was read.
    QOV_ztnv7::PhotoshopServerDataStructure record(recordPath);
    record.setServerPID(static_cast<int64_t>(::getpid()));
    record.setString("originalImageFilePath", m_originalImageFilePath);
    record.setString("exif", m_xmp);
    record.setString("HostAppName", hostAppName());
    record.setString("HostAppVersion", m_hostVersion);
    if (in.pPluginData != nullptr && in.pluginDataSize != 0)
        record.setByteArray("pPluginData", bytesOf(in.pPluginData, in.pluginDataSize));
    if (in.pIccProfile != nullptr && in.iccProfileSize != 0)
        record.setByteArray("IccProfile", bytesOf(in.pIccProfile, in.iccProfileSize));
    // If the program ends normally but leaves the record unchanged, 3 is read back and
    // hostResultCode() reports kHostUserCanceled.
    record.setExitCode(3); // what a main program that never answers leaves
    record.setInt32("showUI", m_showUI ? 0 : 1);
    // The host's buffer goes straight to the pixel file.
    if (recordPath.empty() || !record.saveDataWithPixels(recordPath, in.pImageData, in.width, in.height, in.depth)) {
        logger().write("Writing the exchange record failed");
        ::unlink(recordPath.c_str());
        return kHostIoError;
    }
    logger().write(std::string("data.showUI()") + (m_showUI ? "true" : "false"));

    // The launcher waits for the main program on a thread of its own; this
    // thread keeps the wait window alive meanwhile. Either way the run goes
    // on only once the launcher has ended, so the record is never read while
    // the main program may still write it.
    ELaunchOutcome outcome = ELaunchOutcome::LauncherError;
    const std::string programFolder = connectorLibraryFolder();
    if (m_showUI) {
        CWaitSignal done;
        // outcome and done are captured by reference and must outlive the thread, which the join()
        // below ensures. The two paths are copied.
        std::thread launcher([&outcome, &done, programFolder, recordPath] {
            outcome = launchStandalone(programFolder, recordPath, logger());
            done.signal();
        });
        showWaitWindowUntil(done);
        // The wait window may return early, for example without a display, so the join is what
        // really waits. It also makes the thread's write to outcome visible here.
        launcher.join();
    } else {
        outcome = launchStandalone(programFolder, recordPath, logger());
    }

    // For a launch that did not end normally the defaults stay, and hostResultCode() looks no
    // further than the outcome.
    SAnswer answer;
    if (outcome == ELaunchOutcome::Ended) {
        answer.recordRead = record.load();
        if (!answer.recordRead)
            logger().write("deserialization of output data was failed");
        // Read even when load() failed, for the log; hostResultCode() checks recordRead first, so
        // the value cannot affect the code then.
        answer.exitCode = record.exitCode();
        answer.wholePixels = record.hasImage();
        logger().write("exitCode = " + std::to_string(answer.exitCode));
    }
    ::unlink(recordPath.c_str());
    const int32_t code = hostResultCode(outcome, answer);
    if (code == kHostControlError)
        logger().write("result = controlErr");
    else if (code == kHostUserCanceled)
        logger().write("result = userCanceledErr");
    else if (code == kHostIoError && answer.recordRead)
        logger().write("result = no whole pixel file");
    // Pixels are taken from the record only on success, while it still exists. With any other code
    // m_resultImage stays as it was, and so does the picture currentImage() gives.
    if (code == kHostNoError)
        m_resultImage = SPluginImageData::result(record.takePixels(), record.width(), record.height(), record.depth(),
                                                 record.iccProfile(), record.pluginData());
    return code;
}

} // namespace QovPhotoshopPlugin
