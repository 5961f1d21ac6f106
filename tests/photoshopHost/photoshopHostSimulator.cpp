/*
 * Runs a loaded filter library against documents held in memory and collects what it did.
 * loadFilter fetches the property list and entry point, refusal tests a document against that
 * list, and runFilter drives the selectors; it needs a successful loadFilter first. The suite
 * callbacks receive no context argument, so they reach the current document, buffers and live
 * objects through the global gRun, which points at a state on the stack of runFilter or about. The
 * callbacks therefore work only while one of these two is running, and one run at a time.
 */
#include "photoshopHostSimulator.h"

#include <QovCodecs/codecs.h>

#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace QovPluginHost;

// The block behind a Handle. Its address is the handle's identity, and its bytes are reached
// through setLock.
struct QovPluginHost::HandleObject
{
    QByteArray bytes;
    bool locked = false;
};
// Texts by key. The map keeps keys sorted, so equal contents serialize to equal bytes in
// descriptorBytes.
struct QovPluginHost::DescriptorObject
{
    std::map<uint32_t, std::string> strings;
};
struct QovPluginHost::FileSpecObject
{
    QByteArray path;
};

namespace {

// The state of the run in progress: the suites are plain C functions.
struct SRunState
{
    EHostFault fault = EHostFault::None;
    const SHostDocument* document = nullptr;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    FilterRecord* record = nullptr;
    int acquired = 0;
    int released = 0;
    // Objects still alive in this run. The handle callbacks test membership before they follow a
    // pointer, and runFilter deletes what the filter left behind.
    std::set<HandleObject*> handles;
    std::set<DescriptorObject*> descriptors;
};
SRunState* gRun = nullptr;

HandleObject* newHandle(const QByteArray& bytes)
{
    // The byte array shares its data with the source until someone writes to it.
    auto* handle = new HandleObject{bytes, false};
    gRun->handles.insert(handle);
    return handle;
}

// --- Handle suite
void disposeHandle(Handle handle)
{
    // erase returns 0 for a null, foreign or already disposed handle, so such a call does nothing
    // and a second dispose cannot delete twice.
    if (gRun->handles.erase(handle) != 0)
        delete handle;
}
int32_t handleSize(Handle handle)
{
    return gRun->handles.count(handle) != 0 ? int32_t(handle->bytes.size()) : 0;
}
// Locking hands out the address of the bytes, unlocking gives a null address. The non-const data()
// detaches the array first, so what the filter writes there never reaches the SHostDocument the
// bytes came from.
void setLock(Handle handle, bool lock, char** address, bool* oldLock)
{
    // For an unknown handle only the address is set; oldLock keeps the caller's value.
    if (gRun->handles.count(handle) == 0) {
        *address = nullptr;
        return;
    }
    *oldLock = handle->locked;
    handle->locked = lock;
    *address = lock ? handle->bytes.data() : nullptr;
}
const HandleSuite kHandleSuite = {disposeHandle, handleSize, setLock};

// --- Property suite
HostError getProperty(FourCharCode signature, FourCharCode key, int32_t index, intptr_t* simple, Handle* complex)
{
    // Each property here has the single index 0; another signature or index is an error.
    if (signature != kHostSignature || index != 0)
        return -1;
    const SHostDocument& document = *gRun->document;
    if (key == kPropertyVersion && simple != nullptr) {
        *simple = intptr_t(document.hostVersion);
        return 0;
    }
    if (key == kPropertyPlayingAction && simple != nullptr) {
        *simple = document.playingAction ? 1 : 0;
        return 0;
    }
    // A document without XMP is a success with a null handle, not an error. Otherwise each call
    // makes a new handle, which the filter may dispose and runFilter frees if it does not.
    if (key == kPropertyXmp && complex != nullptr) {
        *complex = document.xmp.isEmpty() ? nullptr : newHandle(document.xmp);
        return 0;
    }
    return -1;
}
const PropertySuite kPropertySuite = {getProperty};

// --- Action descriptor suite; a descriptor handle holds "key(4) length(4) text" entries.
DescriptorObject* newDescriptor()
{
    auto* descriptor = new DescriptorObject;
    gRun->descriptors.insert(descriptor);
    return descriptor;
}
SuiteError makeDescriptor(ActionDescriptor* descriptor)
{
    *descriptor = newDescriptor();
    return 0;
}
SuiteError freeDescriptor(ActionDescriptor descriptor)
{
    if (gRun->descriptors.erase(descriptor) != 0)
        delete descriptor;
    return 0;
}
// Reads the entries back that descriptorBytes wrote, into a new descriptor registered with the
// run. An unknown handle gives -1 and leaves the output untouched.
SuiteError handleToDescriptor(Handle handle, ActionDescriptor* descriptor)
{
    if (gRun->handles.count(handle) == 0)
        return -1;
    DescriptorObject* made = newDescriptor();
    const QByteArray& bytes = handle->bytes;
    // Entries follow each other without padding: a text of 2 bytes takes 4 + 4 + 2 = 10, so the
    // next entry starts at 10. A tail of fewer than 8 bytes is ignored.
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        uint32_t key = 0, length = 0;
        std::memcpy(&key, bytes.constData() + at, 4);
        std::memcpy(&length, bytes.constData() + at + 4, 4);
        // mid() stops at the end of the bytes, so a length that reaches past them gives a
        // shortened text.
        made->strings[key] = bytes.mid(at + 8, length).toStdString();
        at += 8 + length;
    }
    *descriptor = made;
    return 0;
}
// Key and length are written in the machine's byte order, which handleToDescriptor expects. The
// text carries no terminating NUL.
QByteArray descriptorBytes(const DescriptorObject& descriptor)
{
    QByteArray bytes;
    for (const auto& [key, text] : descriptor.strings) {
        const uint32_t length = uint32_t(text.size());
        bytes.append(reinterpret_cast<const char*>(&key), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        bytes.append(text.data(), qsizetype(text.size()));
    }
    return bytes;
}
SuiteError asHandle(ActionDescriptor descriptor, Handle* handle)
{
    *handle = newHandle(descriptorBytes(*descriptor));
    return 0;
}
SuiteError hasKey(ActionDescriptor descriptor, FourCharCode key, bool* has)
{
    *has = descriptor->strings.count(key) != 0;
    return 0;
}
// The length excludes the terminating NUL, so getString needs a buffer one byte larger to return
// the whole text.
SuiteError getStringLength(ActionDescriptor descriptor, FourCharCode key, uint32_t* length)
{
    const auto found = descriptor->strings.find(key);
    if (found == descriptor->strings.end())
        return -1;
    *length = uint32_t(found->second.size());
    return 0;
}
SuiteError getString(ActionDescriptor descriptor, FourCharCode key, char* text, uint32_t maxLength)
{
    const auto found = descriptor->strings.find(key);
    // A zero maxLength has to be refused here, because maxLength - 1 is unsigned and would wrap to
    // a huge count.
    if (found == descriptor->strings.end() || maxLength == 0)
        return -1;
    // A short buffer truncates without an error: "abc" with maxLength 3 yields "ab" and the NUL.
    const size_t count = std::min<size_t>(found->second.size(), maxLength - 1);
    std::memcpy(text, found->second.data(), count);
    text[count] = '\0';
    return 0;
}
SuiteError putString(ActionDescriptor descriptor, FourCharCode key, const char* text)
{
    descriptor->strings[key] = text;
    return 0;
}
const DescriptorSuite kDescriptorSuite = {makeDescriptor, freeDescriptor,  handleToDescriptor, asHandle,
                                          hasKey,         getStringLength, getString,          putString};

// --- Path suite
SuiteError getPathName(FileSpec fileSpec, char* path, int32_t maxLength)
{
    // One byte is kept for the NUL; a longer path is cut and still reported as success.
    const qsizetype count = std::min<qsizetype>(fileSpec->path.size(), maxLength - 1);
    std::memcpy(path, fileSpec->path.constData(), size_t(count));
    path[count] = '\0';
    return 0;
}
const PathSuite kPathSuite = {getPathName};

// --- Basic suite
SuiteError acquireSuite(const char* name, int32_t version, const void** suite)
{
    const std::string wanted(name);
    *suite = nullptr;
    if (wanted == kPropertySuiteName && version == kPropertySuiteVersion)
        *suite = &kPropertySuite;
    else if (wanted == kHandleSuiteName && version == kHandleSuiteVersion)
        *suite = &kHandleSuite;
    else if (wanted == kDescriptorSuiteName && version == kDescriptorSuiteVersion
             && gRun->fault != EHostFault::RefuseDescriptorSuite)
        *suite = &kDescriptorSuite;
    else if (wanted == kPathSuiteName && version == kPathSuiteVersion)
        *suite = &kPathSuite;
    // An unknown name, another version or the refused descriptor suite ends here uncounted, so the
    // acquired count holds successes only and can be compared with the released count.
    if (*suite == nullptr)
        return -1;
    ++gRun->acquired;
    return 0;
}
SuiteError releaseSuite(const char*, int32_t)
{
    ++gRun->released;
    return 0;
}
BasicSuite gBasicSuite = {acquireSuite, releaseSuite};

// Supplies the buffers once the filter has set inRect to reach the document's bottom right corner.
// Any other request gets a null inData but still the result 0, so the filter has to check the
// pointer itself.
HostError advanceState()
{
    FilterRecord& record = *gRun->record;
    const SHostDocument& document = *gRun->document;
    const bool whole = record.inRect.bottom == document.height && record.inRect.right == document.width;
    if (!whole || gRun->fault == EHostFault::NullInputBuffer) {
        record.inData = nullptr;
        return 0;
    }
    record.inData = gRun->input.data();
    record.outData = gRun->output.data();
    return 0;
}

// Empty means all four edges are zero, which is stricter than having no area: 5, 5, 5, 5 does not
// count. The 32-bit rectangles are tested only when the record carries big document data.
bool rectanglesEmpty(const FilterRecord& record)
{
    const auto empty = [](const Rect16& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; };
    const auto empty32 = [](const Rect32& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; };
    return empty(record.inRect) && empty(record.outRect) && empty(record.maskRect)
           && (record.bigDocumentData == nullptr
               || (empty32(record.bigDocumentData->inRect32) && empty32(record.bigDocumentData->outRect32)
                   && empty32(record.bigDocumentData->maskRect32)));
}

// memcpy allows any alignment. The value is taken in machine order, so this holds on little-endian
// machines; callers check the bounds beforehand.
uint32_t readLe32(const QByteArray& bytes, qsizetype at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

} // namespace

QByteArray elfSection(const QString& path, const QByteArray& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray elf = file.readAll();
    if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG))
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    // Copies one section header out, or returns false when it would lie past the end of the file
    // or the entry size is not that of a 64-bit ELF file.
    const auto sectionAt = [&](size_t index, Elf64_Shdr& section) {
        const uint64_t at = header.e_shoff + index * uint64_t(header.e_shentsize);
        if (header.e_shentsize != sizeof(Elf64_Shdr) || at + sizeof section > uint64_t(elf.size()))
            return false;
        std::memcpy(&section, elf.constData() + at, sizeof section);
        return true;
    };
    Elf64_Shdr names;
    // Section names are offsets into a string table that is a section itself, so that one has to
    // be found first.
    if (!sectionAt(header.e_shstrndx, names))
        return {};
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!sectionAt(i, section) || names.sh_offset + section.sh_name >= uint64_t(elf.size()))
            continue;
        // Constructing from a char pointer stops at the NUL, so the whole name is compared and not
        // just a prefix.
        if (QByteArray(elf.constData() + names.sh_offset + section.sh_name) != name)
            continue;
        if (section.sh_offset + section.sh_size > uint64_t(elf.size()))
            return {};
        return elf.mid(qsizetype(section.sh_offset), qsizetype(section.sh_size));
    }
    return {};
}

QMap<uint32_t, QByteArray> parsePropertyList(const QByteArray& list, QList<uint32_t>* offsets)
{
    QMap<uint32_t, QByteArray> properties;
    // The header is 10 bytes: the two checked here, and the entry count at offset 6.
    if (list.size() < 10 || list[0] != 1 || list[1] != 0)
        return {};
    const uint32_t count = readLe32(list, 6);
    qsizetype at = 10;
    for (uint32_t i = 0; i < count; ++i) {
        // An entry is a 16-byte head (signature, key at 4, data length at 12) followed by its
        // data. The four bytes at 8 are not looked at.
        if (at + 16 > list.size() || readLe32(list, at) != fourCharCode("8BIM"))
            return {};
        const uint32_t key = readLe32(list, at + 4);
        const uint32_t length = readLe32(list, at + 12);
        if (length % 4 != 0 || at + 16 + qsizetype(length) > list.size())
            return {};
        // Offsets are appended as entries are read, so a list that proves malformed later can
        // leave some behind although the result is empty.
        if (offsets != nullptr)
            offsets->append(uint32_t(at));
        // A repeated key keeps the last data.
        properties[key] = list.mid(at + 16, length);
        at += 16 + length;
    }
    // The entries must fill the list exactly: one entry with 4 data bytes needs 10 + 16 + 4 = 30
    // bytes, and a 31st makes it malformed.
    return at == list.size() ? properties : QMap<uint32_t, QByteArray>();
}

bool loadHostDocument(const QString& photoPath, SHostDocument& document, QString* error)
{
    Qov::Codecs::CImageBuffer image;
    Qov::Codecs::CMetadata metadata;
    const Qov::Codecs::CStatus status = Qov::Codecs::loadFull(QFile::encodeName(photoPath).toStdString(), {}, image,
                                                              metadata);
    if (!status.ok() || !image.isValid() || image.channels < 3) {
        *error = QString::fromStdString(status.message);
        return false;
    }
    document.width = int32_t(image.width);
    document.height = int32_t(image.height);
    document.depth = int32_t(image.bitsPerSample);
    // The pixels are written packed below, so an earlier row size must not survive. packedRowBytes
    // also needs width and depth set before the resize.
    document.rowBytes = 0;
    document.pixels.resize(size_t(document.packedRowBytes()) * size_t(document.height));
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.row(y);
        for (uint32_t x = 0; x < image.width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                // Index in samples, not bytes; channels after the third are dropped. In a picture
                // 100 wide, x 2, y 1, c 1 gives (100 + 2) * 3 + 1 = 307, which is byte 614 at 16
                // bits.
                const size_t sample = (size_t(y) * image.width + x) * 3 + c;
                if (document.depth == 8) {
                    document.pixels[sample] = row[x * image.channels + c];
                } else {
                    uint16_t value = 0;
                    std::memcpy(&value, row + (x * image.channels + c) * 2, 2);
                    // Adding 32767 rounds to nearest: 65535 becomes 32768, 32768 becomes 16384 and
                    // 1 becomes 1.
                    const uint16_t host = uint16_t((uint32_t(value) * 32768 + 32767) / 65535);
                    std::memcpy(document.pixels.data() + sample * 2, &host, 2);
                }
            }
        }
    }
    document.iccProfile = QByteArray(reinterpret_cast<const char*>(metadata.iccProfile.data()),
                                     qsizetype(metadata.iccProfile.size()));
    document.xmp = QByteArray::fromStdString(metadata.xmpPacket);
    document.filePath = QFile::encodeName(photoPath);
    return true;
}

CPhotoshopHostSimulator::CPhotoshopHostSimulator() = default;

CPhotoshopHostSimulator::~CPhotoshopHostSimulator()
{
    if (m_library != nullptr)
        ::dlclose(m_library);
}

bool CPhotoshopHostSimulator::loadFilter(const QString& libraryPath, QString* error)
{
    m_propertyList = elfSection(libraryPath, ".qov_pipl");
    m_terminology = elfSection(libraryPath, ".qov_aete");
    const QMap<uint32_t, QByteArray> properties = parsePropertyList(m_propertyList);
    // Checked before dlopen, so a library without the right kind never gets to run its
    // initializers. The four characters are stored in reversed order.
    if (properties.value(fourCharCode("kind")) != QByteArray("MFB8", 4)) {
        *error = "no filter property list";
        return false;
    }
    const QByteArray limits = properties.value(fourCharCode("ms32"));
    // Rows come first, then columns. Without a well-formed limit both are 0, and refusal() turns
    // down every document of positive size.
    m_largestRows = limits.size() == 8 ? int32_t(readLe32(limits, 0)) : 0;
    m_largestColumns = limits.size() == 8 ? int32_t(readLe32(limits, 4)) : 0;
    m_enablingCondition = properties.value(fourCharCode("enbl"));
    // Drops the NUL and the padding after it, which would otherwise end up in the text that
    // refusal() searches.
    m_enablingCondition.truncate(m_enablingCondition.indexOf('\0'));
    const QByteArray entryName = properties.value(fourCharCode("8664")).split('\0').value(0);
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, rather than in the middle of a
    // run.
    m_library = ::dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        *error = QString::fromLocal8Bit(::dlerror());
        return false;
    }
    m_entry = reinterpret_cast<PluginMainFunction>(::dlsym(m_library, entryName.constData()));
    if (m_entry == nullptr) {
        *error = "no entry point " + QString::fromLatin1(entryName);
        return false;
    }
    return true;
}

QString CPhotoshopHostSimulator::refusal(const SHostDocument& document) const
{
    // "in (PSHOP_ImageMode, A, B) && in (PSHOP_ImageDepth, 8, 16)"
    const QRegularExpression term("in \\(PSHOP_(\\w+), ([^)]*)\\)");
    // Only the "in" terms are evaluated. If the condition names no modes or no depths, that list
    // stays empty and the document is refused.
    QStringList modes, depths;
    for (const QRegularExpressionMatch& match : term.globalMatch(QString::fromLatin1(m_enablingCondition))) {
        const QStringList values = match.captured(2).split(", ");
        (match.captured(1) == "ImageMode" ? modes : depths) = values;
    }
    // 16-bit RGB has a mode name of its own; other modes keep theirs at any depth, so "CMYK" is
    // "CMYKMode" at 8 and 16 bits.
    const QString mode = document.mode == "RGB" && document.depth == 16 ? "RGB48Mode" : document.mode + "Mode";
    if (!modes.contains(mode))
        return "mode " + mode + " not enabled";
    if (!depths.contains(QString::number(document.depth)))
        return "depth " + QString::number(document.depth) + " not enabled";
    if (document.width > m_largestColumns || document.height > m_largestRows)
        return "larger than the filter's largest document";
    return {};
}

SHostRunResult CPhotoshopHostSimulator::runFilter(const SHostDocument& document, EHostFault fault)
{
    SRunState run;
    run.fault = fault;
    run.document = &document;
    // Must come before the first newHandle below, which registers its handle in gRun.
    gRun = &run;
    run.input = document.pixels;
    const int32_t rowBytes = document.effectiveRowBytes();
    // A known fill lets outputWritten detect changes. A filter that writes exactly this value
    // everywhere counts as not having written.
    run.output.assign(size_t(rowBytes) * size_t(std::max(document.height, 0)), 0x5a);
    const std::vector<uint8_t> filledOutput = run.output;

    FilterRecord record = {};
    DescriptorParameters descriptorParameters = {};
    DocumentInfo documentInfo = {};
    FileSpecObject fileSpec{document.filePath};
    BigDocumentData big = {};
    // Sizes above 32767 do not fit these fields: 40000 turns into -25536. The true size is in
    // imageSize32 when the document offers big document data.
    record.imageSize = Point16{int16_t(document.height), int16_t(document.width)};
    record.filterRect = Rect16{0, 0, int16_t(document.height), int16_t(document.width)};
    record.advanceState = advanceState;
    record.depth = document.depth;
    // One byte less than a packed row, such as 299 for 100 pixels of 8 bits. Only the stated size
    // shrinks; the buffers keep their full size.
    record.inRowBytes = fault == EHostFault::ShortInputRows ? document.packedRowBytes() - 1 : rowBytes;
    record.outRowBytes = fault == EHostFault::ShortOutputRows ? document.packedRowBytes() - 1 : rowBytes;
    record.iCCprofileData = document.iccProfile.isEmpty() ? nullptr : newHandle(document.iccProfile);
    if (document.hasDescriptor) {
        // A local object outside the run's set, so the cleanup at the end does not try to delete
        // it.
        DescriptorObject recorded;
        recorded.strings[kParametersKey] = document.recordedParameters.toStdString();
        descriptorParameters.descriptor = newHandle(descriptorBytes(recorded));
    }
    descriptorParameters.playInfo = document.playInfo;
    // A starting value the filter may replace; the result reports what is there after finish.
    descriptorParameters.recordInfo = 7;
    record.descriptorParameters = &descriptorParameters;
    documentInfo.fileSpec = document.filePath.isEmpty() ? nullptr : &fileSpec;
    record.documentInfo = &documentInfo;
    record.sSPBasic = fault == EHostFault::NoBasicSuite ? nullptr : &gBasicSuite;
    if (document.bigDocument) {
        big.imageSize32 = Point32{document.height, document.width};
        record.bigDocumentData = &big;
    }
    // advanceState follows this pointer, so it has to be set before the first entry call.
    run.record = &record;

    SHostRunResult result;
    intptr_t data = 0;
    int16_t word = 0;
    // Start is called whatever prepare answered. Both share one word, so the result is the word as
    // start leaves it, while data carries the filter's own state through all four calls.
    m_entry(kSelectorPrepare, &record, &data, &word);
    m_entry(kSelectorStart, &record, &data, &word);
    result.result = word;
    // The host asks again while the filter names data; the filter wants none.
    int16_t continueWord = 0;
    m_entry(kSelectorContinue, &record, &data, &continueWord);
    result.rectanglesEmptyAfterContinue = rectanglesEmpty(record) && continueWord == 0;
    // The word after finish is not reported; continueWord was already judged above.
    m_entry(kSelectorFinish, &record, &data, &continueWord);

    result.output = run.output;
    result.outputWritten = run.output != filledOutput;
    result.hasDescriptor = descriptorParameters.descriptor != nullptr;
    if (result.hasDescriptor) {
        ActionDescriptor descriptor = nullptr;
        // Needs gRun and the handle set intact, so the descriptor is read before the cleanup
        // below.
        handleToDescriptor(descriptorParameters.descriptor, &descriptor);
        for (const auto& [key, text] : descriptor->strings)
            result.descriptorStrings[key] = QByteArray::fromStdString(text);
    }
    result.recordInfo = descriptorParameters.recordInfo;
    result.acquiredSuites = run.acquired;
    result.releasedSuites = run.released;
    // What the filter disposed has already left the sets, so only the remaining objects are
    // deleted here.
    for (HandleObject* handle : run.handles)
        delete handle;
    for (DescriptorObject* descriptor : run.descriptors)
        delete descriptor;
    gRun = nullptr;
    return result;
}

// Calls the entry with an about record instead of a filter record. An empty document stands behind
// the property suite, and no filter record is set, so advanceState must not be called.
int16_t CPhotoshopHostSimulator::about()
{
    SRunState run;
    SHostDocument none;
    run.document = &none;
    gRun = &run;
    AboutRecord record{&gBasicSuite};
    intptr_t data = 0;
    // Starts as -1 so that an entry which never writes its result is not taken for a success.
    int16_t word = -1;
    m_entry(kSelectorAbout, &record, &data, &word);
    gRun = nullptr;
    return word;
}
