#pragma once

// Plays the photo host for the filter library: reads the filter's property
// list from its file and refuses the documents it excludes, loads it, builds
// the filter record of a document (pixels with the host's row bytes, ICC
// profile, XMP, file path, the recorded parameters of an action step),
// offers the four suites from memory and calls the entry point as the host
// does: prepare, start, continue until the rectangles are empty, finish.

#include <filter/PluginHostInterface.h>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

struct SHostDocument
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 8;           // 8, or 16 in the host's 0-32768 range
    int32_t rowBytes = 0;        // 0: packed rows
    QString mode = "RGB";        // the document's colour mode
    std::vector<uint8_t> pixels; // rows of rowBytes
    QByteArray iccProfile;       // empty: none
    QByteArray xmp;              // empty: none
    QByteArray filePath;         // empty: never saved
    uint32_t hostVersion = (25u << 16) | (0u << 8) | 5u;
    bool playingAction = false;
    int16_t playInfo = 0;          // 1: the step's dialog is on
    bool hasDescriptor = false;    // the step carries recorded parameters
    QByteArray recordedParameters; // under '0001'
    bool bigDocument = true;

    int32_t packedRowBytes() const { return width * 3 * (depth / 8); }
    int32_t effectiveRowBytes() const { return rowBytes != 0 ? rowBytes : packedRowBytes(); }
};

// A document from a photo file: 8-bit JPEG or 16-bit TIFF (16-bit samples
// scaled into the host's 0-32768 range), with its ICC profile and XMP.
bool loadHostDocument(const QString& photoPath, SHostDocument& document, QString* error);

enum class EHostFault
{
    None,
    NoBasicSuite,          // the record carries no basic suite
    RefuseDescriptorSuite, // the host refuses the action descriptor suite
    NullInputBuffer,       // advanceState gives no input
    ShortInputRows,        // row bytes below a packed row
    ShortOutputRows,
};

struct SHostRunResult
{
    int16_t result = 0;
    std::vector<uint8_t> output; // the output buffer after the run
    bool outputWritten = false;  // differs from what the host filled it with
    bool hasDescriptor = false;
    QMap<uint32_t, QByteArray> descriptorStrings; // key -> text
    int16_t recordInfo = -1;
    bool rectanglesEmptyAfterContinue = false;
    int acquiredSuites = 0;
    int releasedSuites = 0;
};

class CPhotoshopHostSimulator
{
public:
    CPhotoshopHostSimulator();
    ~CPhotoshopHostSimulator();

    // Reads the property list and loads the library; false with a reason.
    bool loadFilter(const QString& libraryPath, QString* error);
    // Empty when the property list lets the filter run on the document,
    // else the reason the host refuses it.
    QString refusal(const SHostDocument& document) const;

    SHostRunResult runFilter(const SHostDocument& document, EHostFault fault = EHostFault::None);
    int16_t about();

    // The property list as read from the file.
    const QByteArray& propertyList() const { return m_propertyList; }
    const QByteArray& terminology() const { return m_terminology; }

private:
    QByteArray m_propertyList;
    QByteArray m_terminology;
    void* m_library = nullptr;
    QovPluginHost::PluginMainFunction m_entry = nullptr;
    int32_t m_largestRows = 0;
    int32_t m_largestColumns = 0;
    QByteArray m_enablingCondition;
};

// The bytes of a named section of an ELF file; empty when it has none.
QByteArray elfSection(const QString& path, const QByteArray& name);
// property key -> data of a property list; empty when it is malformed.
QMap<uint32_t, QByteArray> parsePropertyList(const QByteArray& list, QList<uint32_t>* offsets = nullptr);
