#pragma once

// The pixel operations of the correction engine register themselves: each operation file holds one
// CPixelOperationRegistration naming the group's place in the pipeline, so a new group is its table
// rows and its operation file. The engine runs the registered operations in the order of their keys,
// between its geometry and its output stages; each library's tests and benchmarks take the same list.
//
// The libraries that hold operations are linked whole (nothing else refers to a registration), see
// their CMakeLists.txt. Plain C++ without Qt.

#include <QovPixelOperation/pixelOperation.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

// What the engine hands an operation it makes: the engine data and, for a seeded operation, the
// seed taken from the picture's content.
struct COperationMakeArgs
{
    std::string looksPath;
    std::string grainDataPath;
    std::string resourcesFolder; // ends with '/'
    uint32_t seed = 0;
};

struct CPixelOperationEntry
{
    using Maker = std::unique_ptr<IPixelOperation> (*)(const COperationMakeArgs& args);

    // The place in the pipeline: lower runs first. The keys in use are listed in
    // docs/QovCorrectionEngine.md; a new group takes a free key between its neighbours.
    int order = 0;
    // The group's name in logs and stage hashes.
    const char* name = nullptr;
    Maker make = nullptr;
    bool seeded = false;  // takes its seed from the picture's content
    bool isFrame = false; // its output is the framed output and its input the picture
    // Stands aside when a black-and-white film folds the same filter into its channel weights.
    bool yieldsToMonoFilm = false;
};

// Adds an entry to the list while the program starts (as a static object of its operation file).
class CPixelOperationRegistration final
{
public:
    explicit CPixelOperationRegistration(const CPixelOperationEntry& entry);
};

// Every registered operation, ordered by `order` (then by name, so the order never depends on the
// link order).
std::vector<CPixelOperationEntry> registeredPixelOperations();

// Makes the operation of the same name with default arguments, or null.
std::unique_ptr<IPixelOperation> makeRegisteredOperation(const std::string& name,
                                                         const COperationMakeArgs& args = {});

// The maker of an operation that needs none of the arguments.
template <typename TOperation>
std::unique_ptr<IPixelOperation> makePlainOperation(const COperationMakeArgs&)
{
    return std::make_unique<TOperation>();
}

} // namespace Qov
