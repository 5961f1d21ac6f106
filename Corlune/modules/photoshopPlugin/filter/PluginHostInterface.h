/*
 * Describes the binary contract between host and filter. The host calls one entry point with a
 * selector and a parameter block; the block's record leads to the basic suite, and from there the
 * other suites are fetched by name and version as tables of function pointers. Host and filter
 * must agree on field order, field widths and signatures, so a change here needs both sides
 * rebuilt.
 */
#pragma once

// Our own stand-in of the photo host's filter plug-in interface: only the
// records, fields, suites and codes our filter uses, laid out as we need them
// on Linux. The host simulator of the tests speaks the same header.

#include <cstdint>

namespace QovPluginHost {

using HostError = int16_t;
using SuiteError = int32_t;
using FourCharCode = uint32_t;
// These types stay incomplete: the filter can only pass the pointers back to the host. Separate
// types let the compiler reject a Handle where an ActionDescriptor is expected.
struct HandleObject;
using Handle = HandleObject*;
struct DescriptorObject;
using ActionDescriptor = DescriptorObject*;
struct FileSpecObject;
using FileSpec = FileSpecObject*;

// Puts the first character in the top byte: "fbar" gives 0x66626172. The array of 5 admits only
// literals of four characters plus the null, and the uint8_t casts keep characters above 127 from
// sign-extending into the other bytes.
constexpr FourCharCode fourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8)
           | uint32_t(uint8_t(code[3]));
}

// Selectors of the entry point.
enum ESelector : int16_t
{
    kSelectorAbout = 0,
    kSelectorParameters = 1,
    kSelectorPrepare = 2,
    kSelectorStart = 3,
    kSelectorContinue = 4,
    kSelectorFinish = 5,
};

// Result codes the filter gives.
constexpr int32_t kResultParameterError = -50;
constexpr int32_t kResultOutOfMemory = -108;
constexpr int32_t kResultFilterBadParameters = 0x66626172; // 'fbar'
// CHostSuites also throws this itself, when there is no basic suite or when a suite comes back
// null without an error.
constexpr SuiteError kSuiteParameterError = 0x5061726D;    // 'Parm'
constexpr int32_t kResultNilHandle = -30900;

constexpr FourCharCode kHostSignature = fourCharCode("8BIM");
constexpr FourCharCode kPropertyVersion = fourCharCode("vers");
// Answered through the complexProperty handle, whereas the version and playing-action keys are
// read through simpleProperty.
constexpr FourCharCode kPropertyXmp = fourCharCode("xmpd");
constexpr FourCharCode kPropertyPlayingAction = fourCharCode("plip");
// Must equal the parameter key that writeTerminology puts into the scripting terminology, since
// the step's text is stored and looked up under it.
constexpr FourCharCode kParametersKey = fourCharCode("0001");

// Top comes before left, so a brace initializer lists vertical values first. Coordinates end at
// 32767; Rect32 has the same order for larger ones.
struct Rect16
{
    int16_t top, left, bottom, right;
};
// Vertical first: {600, 800} is 600 high and 800 wide.
struct Point16
{
    int16_t v, h;
};
struct Rect32
{
    int32_t top, left, bottom, right;
};
struct Point32
{
    int32_t v, h;
};

// A suite is released with the same name and version it was acquired with. Callers check both the
// error and the returned pointer.
struct BasicSuite
{
    SuiteError (*acquireSuite)(const char* name, int32_t version, const void** suite);
    SuiteError (*releaseSuite)(const char* name, int32_t version);
};

constexpr const char* kPropertySuiteName = "Photoshop Property Suite for Plug-ins";
constexpr int32_t kPropertySuiteVersion = 1;
// A property comes back through one of the two out pointers, and callers here pass null for the
// other. The error is 16 bits wide, unlike the 32-bit SuiteError of the other suites.
struct PropertySuite
{
    HostError (*getProperty)(FourCharCode signature, FourCharCode key, int32_t index, intptr_t* simpleProperty,
                             Handle* complexProperty);
};

constexpr const char* kHandleSuiteName = "Photoshop Handle Suite for Plug-ins";
constexpr int32_t kHandleSuiteVersion = 2;
struct HandleSuite
{
    void (*dispose)(Handle handle);
    // Signed: readHostXmp takes zero or less as no text.
    int32_t (*size)(Handle handle);
    // Locks (lock true) or unlocks; gives the address and the lock state before.
    void (*setLock)(Handle handle, bool lock, char** address, bool* oldLock);
};

constexpr const char* kDescriptorSuiteName = "df135115-c769-11d0-8079-00c04fd7ec47";
constexpr int32_t kDescriptorSuiteVersion = 5;
// Descriptors obtained from make or handleToDescriptor are given back with free once the work on
// them is done. asHandle turns one into the handle form that DescriptorParameters carries between
// calls.
struct DescriptorSuite
{
    SuiteError (*make)(ActionDescriptor* descriptor);
    SuiteError (*free)(ActionDescriptor descriptor);
    SuiteError (*handleToDescriptor)(Handle handle, ActionDescriptor* descriptor);
    SuiteError (*asHandle)(ActionDescriptor descriptor, Handle* handle);
    SuiteError (*hasKey)(ActionDescriptor descriptor, FourCharCode key, bool* has);
    SuiteError (*getStringLength)(ActionDescriptor descriptor, FourCharCode key, uint32_t* length);
    SuiteError (*getString)(ActionDescriptor descriptor, FourCharCode key, char* text, uint32_t maxLength);
    SuiteError (*putString)(ActionDescriptor descriptor, FourCharCode key, const char* text);
};

constexpr const char* kPathSuiteName = "Photoshop GetPath Suite for Plug-ins";
constexpr int32_t kPathSuiteVersion = 1;
struct PathSuite
{
    // Writes into the caller's buffer; retrieveImageFileName passes 0x7fff for a buffer of 32768
    // bytes.
    SuiteError (*getPathName)(FileSpec fileSpec, char* path, int32_t maxLength);
};

struct DescriptorParameters
{
    int16_t recordInfo;
    int16_t playInfo; // 1: the host wants the step's dialog shown
    // May be null when nothing was recorded. writeScriptParameters disposes the handle found here
    // and stores a new one in its place.
    Handle descriptor;
};

struct DocumentInfo
{
    FileSpec fileSpec; // null for a document without a file
};

// Repeats the record's 16-bit sizes and rectangles in 32 bits, for images beyond 32767 pixels a
// side; wholeSize32 has no 16-bit partner.
struct BigDocumentData
{
    int32_t pluginUsing32BitCoordinates;
    Point32 imageSize32;
    Rect32 filterRect32;
    Rect32 inRect32;
    Rect32 outRect32;
    Rect32 maskRect32;
    Point32 wholeSize32;
};

// The pointers in it can be null, so retrieveImageFileName tests the record, documentInfo and
// fileSpec in turn before it follows them.
struct FilterRecord
{
    Point16 imageSize;
    Rect16 filterRect;
    Rect16 inRect;
    Rect16 outRect;
    Rect16 maskRect;
    int16_t inLoPlane, inHiPlane;
    int16_t outLoPlane, outHiPlane;
    int32_t inputRate, maskRate;
    int16_t inputPadding, outputPadding, maskPadding;
    HostError (*advanceState)();
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    int32_t depth;
    Handle iCCprofileData;
    DescriptorParameters* descriptorParameters;
    DocumentInfo* documentInfo;
    BasicSuite* sSPBasic;
    BigDocumentData* bigDocumentData;
};

// Here sSPBasic is at offset 0, unlike in FilterRecord, so the parameter block must be cast to the
// right record before the field is read.
struct AboutRecord
{
    BasicSuite* sSPBasic;
};

using PluginMainFunction = void (*)(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);

} // namespace QovPluginHost
