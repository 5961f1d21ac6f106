/*
 * Gives the filter typed access to the host's property, handle and descriptor suites, and uses
 * them to read the host's version, XMP and action state and to read and write a step's recorded
 * parameters. The accessors go through acquire, which fills a holder on first use and reuses it
 * afterwards; the destructor gives the suites back. The path suite is instead kept in a local
 * holder and released within its one method. References from the accessors must not outlive the
 * CHostSuites object.
 */
#include "HostSuites.h"

#include <support/PhotoshopPluginLogger.h>

#include <cstring>

using namespace QovPluginHost;

namespace QovPhotoshopPlugin {

CHostSuites::CHostSuites(BasicSuite* basic)
    : m_basic(basic)
{
}

CHostSuites::~CHostSuites()
{
    release(m_properties);
    release(m_handles);
    release(m_descriptors);
}

// Returns the suite the holder already has, else asks the host for it by the holder's name and
// version. The holder is filled only on success, so after a throw the next call asks again.
const void* CHostSuites::acquire(SHolder& holder)
{
    if (holder.suite != nullptr)
        return holder.suite;
    if (m_basic == nullptr || m_basic->acquireSuite == nullptr)
        throw SSuiteUnavailable{kSuiteParameterError};
    const void* suite = nullptr;
    const SuiteError error = m_basic->acquireSuite(holder.name, holder.version, &suite);
    // The accessors dereference the result, so a null suite reported with error 0 must fail too;
    // it is thrown as kSuiteParameterError.
    if (error != 0 || suite == nullptr)
        throw SSuiteUnavailable{error != 0 ? error : kSuiteParameterError};
    holder.suite = suite;
    return suite;
}

// Clearing the pointer pairs each successful acquire with one releaseSuite: a second call, or one
// on a holder never filled, does not reach the host.
void CHostSuites::release(SHolder& holder)
{
    if (holder.suite != nullptr && m_basic != nullptr)
        m_basic->releaseSuite(holder.name, holder.version);
    holder.suite = nullptr;
}

const PropertySuite& CHostSuites::properties()
{
    return *static_cast<const PropertySuite*>(acquire(m_properties));
}

const HandleSuite& CHostSuites::handles()
{
    return *static_cast<const HandleSuite*>(acquire(m_handles));
}

const DescriptorSuite& CHostSuites::descriptors()
{
    return *static_cast<const DescriptorSuite*>(acquire(m_descriptors));
}

std::string CHostSuites::hostVersionText()
{
    intptr_t value = 0;
    if (properties().getProperty(kHostSignature, kPropertyVersion, 0, &value, nullptr) != 0)
        return std::string();
    // Major lies above bit 16, minor in bits 8 to 15 and fix in the low byte: 0x00190102 gives
    // "25.1.2".
    const uint32_t version = uint32_t(value);
    return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xff) + "."
           + std::to_string(version & 0xff);
}

std::string CHostSuites::readHostXmp()
{
    Handle handle = nullptr;
    if (properties().getProperty(kHostSignature, kPropertyXmp, 0, nullptr, &handle) != 0 || handle == nullptr)
        return std::string();
    std::string text;
    const int32_t size = handles().size(handle);
    char* address = nullptr;
    bool oldLock = false;
    if (size > 0) {
        // The address is used only between the two setLock calls, so the text is copied out before
        // unlocking.
        handles().setLock(handle, true, &address, &oldLock);
        if (address != nullptr)
            text.assign(address, size_t(size));
        handles().setLock(handle, false, &address, &oldLock);
    }
    // The handle from getProperty is ours to free, also when it is empty or gave no address.
    handles().dispose(handle);
    return text;
}

bool CHostSuites::isPlayingAction()
{
    intptr_t value = 0;
    return properties().getProperty(kHostSignature, kPropertyPlayingAction, 0, &value, nullptr) == 0 && value != 0;
}

// Without a descriptor handle the defaults stand: dialog shown, no buffer. Otherwise playInfo
// decides showUI, and the buffer is set only when the key exists and both its length and its text
// could be read.
SScriptParameters CHostSuites::readScriptParameters(DescriptorParameters* parameters, CPhotoshopPluginLogger& logger)
{
    SScriptParameters result;
    if (parameters == nullptr || parameters->descriptor == nullptr)
        return result;
    result.showUI = parameters->playInfo == 1;
    ActionDescriptor descriptor = nullptr;
    descriptors().handleToDescriptor(parameters->descriptor, &descriptor);
    bool has = false;
    if (descriptor != nullptr && descriptors().hasKey(descriptor, kParametersKey, &has) == 0 && has) {
        uint32_t length = 0;
        const SuiteError lengthError = descriptors().getStringLength(descriptor, kParametersKey, &length);
        if (lengthError == 0) {
            // The reported length leaves out the null: a text of 5 characters gets a buffer of 6,
            // and 6 is also the limit passed to getString.
            result.size = uint64_t(length) + 1;
            result.buffer = std::make_unique<char[]>(result.size);
            const SuiteError error = descriptors().getString(descriptor, kParametersKey, result.buffer.get(),
                                                             uint32_t(result.size));
            if (error != 0) {
                logger.write("Error in readScriptParameters(...): " + std::to_string(error));
                // A failed read may have left part of a text, so buffer and size are dropped
                // together.
                result.buffer.reset();
                result.size = 0;
            }
        } else {
            // The length is unknown: no parameters rather than a guess.
            logger.write("Error in readScriptParameters(...): " + std::to_string(lengthError));
        }
    }
    if (descriptor != nullptr)
        descriptors().free(descriptor);
    return result;
}

void CHostSuites::writeScriptParameters(const char* data, DescriptorParameters* parameters,
                                        CPhotoshopPluginLogger& logger)
{
    if (parameters == nullptr || data == nullptr)
        return;
    const std::string text(data); // up to the first null character
    ActionDescriptor descriptor = nullptr;
    // Made before the old handle is touched, so a failure here leaves the step's earlier
    // parameters as they were.
    if (descriptors().make(&descriptor) != 0 || descriptor == nullptr) {
        logger.write("Unknown exception occured in writeScriptParameters");
        return;
    }
    descriptors().putString(descriptor, kParametersKey, text.c_str());
    if (parameters->descriptor != nullptr) {
        // The old handle is freed and its field nulled before asHandle fills it, so the record
        // does not keep a pointer to a disposed handle.
        handles().dispose(parameters->descriptor);
        parameters->descriptor = nullptr;
    }
    if (descriptors().asHandle(descriptor, &parameters->descriptor) != 0)
        logger.write("Unknown exception occured in writeScriptParameters");
    parameters->recordInfo = 0;
    descriptors().free(descriptor);
}

std::string CHostSuites::retrieveImageFileName(const FilterRecord* record, CPhotoshopPluginLogger& logger)
{
    const std::string prefix = "retrieveImageFileNameFromPhotoshop";
    if (record == nullptr) {
        logger.write(prefix + ": Uninitialized filterRecord");
        return std::string();
    }
    if (record->documentInfo == nullptr) {
        logger.write(prefix + ": Uninitialized documentInfo");
        return std::string();
    }
    if (record->documentInfo->fileSpec == nullptr) {
        logger.write(prefix + ": fileSpec is not set");
        return std::string();
    }
    SHolder pathHolder{kPathSuiteName, kPathSuiteVersion};
    try {
        const auto& paths = *static_cast<const PathSuite*>(acquire(pathHolder));
        // The buffer starts zeroed and the host is told one byte less than its size; with the last
        // byte set to null below, the text ends within the buffer.
        std::unique_ptr<char[]> path = std::make_unique<char[]>(32768);
        paths.getPathName(record->documentInfo->fileSpec, path.get(), 0x7fff);
        path[32767] = '\0';
        release(pathHolder);
        return std::string(path.get());
    } catch (const SSuiteUnavailable& failure) {
        // Printed as unsigned: -50 appears as 4294967246. When acquire threw, the holder is still
        // empty and the release below does nothing.
        logger.write(prefix + ": Error occured: " + std::to_string(uint32_t(failure.error)));
        release(pathHolder);
        return std::string();
    }
}

} // namespace QovPhotoshopPlugin
