// libFuzzer entry for LuaSerializer::Read and Value::ComputeCast.
//
// Besides "no crash, no sanitizer report" it checks the round trip: a value
// that Read accepts is written again, and the written text must read back
// into an equal value with an equal text form.

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);

    // The first bytes of the input may name the variable: "name\n...".
    std::string_view name = "value";
    const size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline < 32 && Qov::LuaSerializer::IsValidName(text.substr(0, newline)))
        name = text.substr(0, newline);

    const std::unique_ptr<Qov::Value> value = serializer.Read(name, text);
    if (value) {
        std::string written;
        if (!serializer.Write("value", *value, written)) {
            std::fprintf(stderr, "Write refused a value that Read accepted: %s\n", serializer.LastError().c_str());
            std::abort();
        }
        const std::unique_ptr<Qov::Value> again = serializer.Read("value", written);
        if (!again || !(*again == *value) || again->StringRepr() != value->StringRepr()) {
            std::fprintf(stderr, "round trip changed the value:\n%s\n", written.c_str());
            std::abort();
        }
    }

    bool ok = false;
    const Qov::Value cast = Qov::Value::ComputeCast(text, &ok);
    if (ok && !(Qov::Value::ComputeCast(cast.StringRepr()) == cast)) {
        std::fprintf(stderr, "ComputeCast of StringRepr changed the value\n");
        std::abort();
    }
    return 0;
}
