#include "calibration/calibrationFiles.h"

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <QovCodecs/codecs.h>

#include <cctype>
#include <cstdio>

namespace Qov::Internal {

namespace {

std::string trimmedLower(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string result;
    for (size_t i = begin; i < end; ++i)
        result.push_back(char(std::tolower(static_cast<unsigned char>(text[i]))));
    return result;
}

} // namespace

std::optional<Dictionary> readDictionaryFile(const std::string& path, const char* name)
{
    std::vector<uint8_t> bytes;
    if (path.empty() || !Codecs::readWholeFile(path, bytes).ok() || bytes.size() > LuaSerializer::kMaxTextBytes)
        return std::nullopt;
    LuaSerializer serializer;
    const std::unique_ptr<Value> value =
        serializer.Read(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!value || value->Type() != ValueType::kDictionary)
        return std::nullopt;
    return value->AsDictionary();
}

bool writeDictionaryFile(const std::string& path, const char* name, const Dictionary& dictionary)
{
    LuaSerializer serializer;
    std::string text;
    if (!serializer.Write(name, Value(dictionary), text))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

bool sameName(const std::string& a, const std::string& b)
{
    const std::string left = trimmedLower(a);
    return !left.empty() && left == trimmedLower(b);
}

} // namespace Qov::Internal
