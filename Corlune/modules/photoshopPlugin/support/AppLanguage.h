#pragma once

// The interface language as the plug-in libraries read it: the value
// "QovAppLanguage" of the user's settings file, which the main program's
// language manager writes as a number (the language id, 1036 French, ...).

#include <cstdint>
#include <string>

namespace QovPhotoshopPlugin {

enum class ELanguageValueType
{
    None,   // no value
    Number, // plain decimal digits
    Text,   // anything else (quoted text, blanks, letters)
};

struct SAppLanguageValue
{
    std::string text;
    uint32_t number = 0; // the digits' value; 0 for text
    ELanguageValueType type = ELanguageValueType::None;

    // A number matches by value; text only when it is exactly the id's digits
    // ("1041 " and "10410" name no language).
    bool isLanguage(uint32_t languageId) const;
};

enum class EConnectorLanguage
{
    English,
    French,   // 1036
    German,   // 1031
    Japanese, // 1041
    Chinese,  // 2052
};

// The value as the given settings file holds it.
SAppLanguageValue readAppLanguageValue(const std::string& settingsFile);
// The user's value, read afresh on each call.
SAppLanguageValue readAppLanguageValue();
// French, German, Japanese, Chinese in that order, else English.
EConnectorLanguage connectorLanguage(const SAppLanguageValue& value);

} // namespace QovPhotoshopPlugin
