#pragma once

// The host's suites as the filter uses them within one entry-point call:
// each acquired on first use through the host's basic suite and released at
// the end of the call (CHostSuites' destructor).

#include "PluginHostInterface.h"

#include <memory>
#include <string>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginLogger;

// The host refused a suite (or gave no basic suite); the start call turns it
// into 'fbar'.
struct SSuiteUnavailable
{
    QovPluginHost::SuiteError error;
};

// The recorded parameters of an action step, owned by the start call.
struct SScriptParameters
{
    bool showUI = true;
    std::unique_ptr<char[]> buffer;
    uint64_t size = 0; // with the terminating null
};

class CHostSuites
{
public:
    explicit CHostSuites(QovPluginHost::BasicSuite* basic);
    ~CHostSuites();
    CHostSuites(const CHostSuites&) = delete;
    CHostSuites& operator=(const CHostSuites&) = delete;

    // These throw SSuiteUnavailable when the suite cannot be acquired.
    const QovPluginHost::PropertySuite& properties();
    const QovPluginHost::HandleSuite& handles();
    const QovPluginHost::DescriptorSuite& descriptors();

    // "major.minor.fix" of the host's 'vers'; empty when it cannot be read.
    std::string hostVersionText();
    // The document's XMP; empty without.
    std::string readHostXmp();
    bool isPlayingAction();
    SScriptParameters readScriptParameters(QovPluginHost::DescriptorParameters* parameters,
                                           CPhotoshopPluginLogger& logger);
    // Replaces the step's recorded parameters by the text (up to its first
    // null character).
    void writeScriptParameters(const char* data, QovPluginHost::DescriptorParameters* parameters,
                               CPhotoshopPluginLogger& logger);
    std::string retrieveImageFileName(const QovPluginHost::FilterRecord* record, CPhotoshopPluginLogger& logger);

private:
    struct SHolder
    {
        const char* name;
        int32_t version;
        const void* suite = nullptr;
    };
    const void* acquire(SHolder& holder);
    void release(SHolder& holder);

    QovPluginHost::BasicSuite* m_basic = nullptr;
    SHolder m_properties{QovPluginHost::kPropertySuiteName, QovPluginHost::kPropertySuiteVersion};
    SHolder m_handles{QovPluginHost::kHandleSuiteName, QovPluginHost::kHandleSuiteVersion};
    SHolder m_descriptors{QovPluginHost::kDescriptorSuiteName, QovPluginHost::kDescriptorSuiteVersion};
};

} // namespace QovPhotoshopPlugin
