/*
 * Keeps the process-wide list of pixel operations. Registration objects append to it under a lock,
 * and readers get a sorted copy, from which an operation can also be made by name.
 */
#include <QovPixelOperation/operationRegistry.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Qov {

namespace {

struct CRegistry
{
    std::mutex mutex;
    std::vector<CPixelOperationEntry> entries;
};

// Built on first use, so registrations of any static object in any order find it.
CRegistry& registry()
{
    static CRegistry instance;
    return instance;
}

} // namespace

CPixelOperationRegistration::CPixelOperationRegistration(const CPixelOperationEntry& entry)
{
    CRegistry& list = registry();
    const std::lock_guard<std::mutex> lock(list.mutex);
    list.entries.push_back(entry);
}

std::vector<CPixelOperationEntry> registeredPixelOperations()
{
    CRegistry& list = registry();
    std::vector<CPixelOperationEntry> entries;
    {
        // The lock covers only the copy; sorting works on the caller's own list, which later
        // registrations do not change.
        const std::lock_guard<std::mutex> lock(list.mutex);
        entries = list.entries;
    }
    std::sort(entries.begin(), entries.end(), [](const CPixelOperationEntry& a, const CPixelOperationEntry& b) {
        return a.order != b.order ? a.order < b.order : std::strcmp(a.name, b.name) < 0;
    });
    return entries;
}

std::unique_ptr<IPixelOperation> makeRegisteredOperation(const std::string& name, const COperationMakeArgs& args)
{
    // The list comes in pipeline order, so the lowest order wins if two entries share a name.
    for (const CPixelOperationEntry& entry : registeredPixelOperations())
        if (name == entry.name)
            return entry.make(args);
    return nullptr;
}

} // namespace Qov
