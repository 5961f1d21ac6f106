#include "PluginResources.h"

namespace QovPhotoshopPlugin {

namespace {

// One property: vendor '8BIM', key, id 0, the data's length rounded up to
// four bytes, the data zero-padded.
template <class W, class F>
constexpr void property(W& out, const char (&key)[5], size_t length, F&& data)
{
    const size_t padded = (length + 3) / 4 * 4;
    out.putCode("8BIM");
    out.putCode(key);
    out.put32(0);
    out.put32(uint32_t(padded));
    const size_t start = out.at;
    data(out);
    out.padTo(start + padded);
}

} // namespace

template <class W>
constexpr void writePropertyList(W& out)
{
    out.put16(1); // reserved word
    out.put32(0); // version
    out.put32(10);
    property(out, "kind", 4, [](W& o) { o.putCode("8BFM"); });
    property(out, "name", 14, [](W& o) { o.putPascal("Qov Tintora 7"); });
    property(out, "catg", 9, [](W& o) { o.putPascal("Qov Labs"); });
    property(out, "vers", 4, [](W& o) { o.put32(0x00040000); });
    property(out, "8664", 11, [](W& o) { o.putCString("PluginMain"); });
    property(out, "enbl", 73,
             [](W& o) { o.putCString("in (PSHOP_ImageMode, RGBMode, RGB48Mode) && in (PSHOP_ImageDepth, 8, 16)"); });
    property(out, "flly", 4, [](W& o) { o.put32(0x80); });
    property(out, "mode", 4, [](W& o) { o.put32(0x50); });
    property(out, "hstm", 36, [](W& o) {
        o.put32(0);
        o.putCode("QoT5"); // class
        o.putCode("QoT5"); // event
        o.put16(16000);    // terminology resource
        o.putCString("ztnv7.filter.ps");
    });
    property(out, "ms32", 8, [](W& o) {
        o.put32(30000); // rows
        o.put32(30000); // columns
    });
}

template <class W>
constexpr void writeTerminology(W& out)
{
    out.put16(1); // reserved word
    out.put8(1);  // major version
    out.put8(0);  // minor version
    out.put16(0); // language
    out.put16(0); // script
    out.put16(1); // suites
    out.putPascal("Qov Labs");
    out.putPascal("");
    out.putCode("QoT5");
    out.put16(1); // level
    out.put16(1); // version
    out.put16(1); // events
    out.putPascal("Qov Tintora 7");
    out.putPascal("Qov Tintora 7");
    out.putCode("QoT5"); // class
    out.putCode("QoT5"); // id
    out.putCode("null"); // no reply
    out.putPascal("");
    out.put16(0x0000);
    out.putCode("#ImR"); // direct parameter: an image reference
    out.putPascal("");
    out.put16(0xB000);
    out.put16(1); // parameters
    out.putPascal("Parameters");
    out.putCode("0001");
    out.putCode("TEXT");
    out.putPascal("filter entire params");
    out.put16(0x0000);
    out.put16(0); // classes
    out.put16(0); // comparison operators
    out.put16(0); // enumerations
}

namespace {

template <size_t N, class F>
constexpr std::array<uint8_t, N> build(F&& write)
{
    CResourceBytes<N> out;
    write(out);
    return out.data;
}

constexpr size_t measureTerminology()
{
    CResourceBytes<1024> out;
    writeTerminology(out);
    return out.at;
}

constexpr size_t measurePropertyList()
{
    CResourceBytes<1024> out;
    writePropertyList(out);
    return out.at;
}

static_assert(measurePropertyList() == kPropertyListBytes, "the property list's layout is fixed");

} // namespace

// Kept by "used" although nothing in the code reads them: the host reads them
// from the file.
__attribute__((section(".qov_pipl"), used)) const std::array<uint8_t, kPropertyListBytes> gPropertyList =
    build<kPropertyListBytes>([](auto& out) { writePropertyList(out); });
__attribute__((section(".qov_aete"), used)) const std::array<uint8_t, measureTerminology()> gTerminology =
    build<measureTerminology()>([](auto& out) { writeTerminology(out); });

const uint8_t* propertyListBytes()
{
    return gPropertyList.data();
}

size_t propertyListSize()
{
    return gPropertyList.size();
}

const uint8_t* terminologyBytes()
{
    return gTerminology.data();
}

size_t terminologySize()
{
    return gTerminology.size();
}

} // namespace QovPhotoshopPlugin
