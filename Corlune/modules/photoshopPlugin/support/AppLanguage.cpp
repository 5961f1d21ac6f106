/*
 * Turns the language entry of a settings file into a typed value and maps it to one of the
 * connector's languages. readAppLanguageValue classifies the raw text as number or text, and
 * connectorLanguage then tests the known ids through isLanguage.
 */
#include "AppLanguage.h"

#include "PluginFolders.h"
#include "SettingsIniReader.h"

namespace QovPhotoshopPlugin {

namespace {

const char* const kAppLanguageKey = "QovAppLanguage";

// The limit of 10 characters, the length of 4294967295, keeps std::stoull from overflowing and
// throwing; 4294967296 passes it but fails the final comparison.
bool isDecimalNumber(const std::string& text)
{
    if (text.empty() || text.size() > 10)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return std::stoull(text) <= 0xffffffffull;
}

} // namespace

bool SAppLanguageValue::isLanguage(uint32_t languageId) const
{
    switch (type) {
    case ELanguageValueType::Number:
        return number == languageId;
    case ELanguageValueType::Text:
        // Compared as written: quoted "1036" still means French, while quoted "01036" matches
        // nothing. Unquoted 01036 is a number and does match.
        return text == std::to_string(languageId);
    case ELanguageValueType::None:
        break;
    }
    return false;
}

SAppLanguageValue readAppLanguageValue(const std::string& settingsFile)
{
    const SIniValue raw = readIniValue(settingsFile, kAppLanguageKey);
    SAppLanguageValue value;
    if (!raw.found)
        return value;
    value.text = raw.text;
    if (!raw.quoted && isDecimalNumber(raw.text)) {
        value.type = ELanguageValueType::Number;
        value.number = static_cast<uint32_t>(std::stoull(raw.text));
    } else {
        value.type = ELanguageValueType::Text;
    }
    return value;
}

SAppLanguageValue readAppLanguageValue()
{
    return readAppLanguageValue(userSettingsFile());
}

EConnectorLanguage connectorLanguage(const SAppLanguageValue& value)
{
    if (value.isLanguage(1036))
        return EConnectorLanguage::French;
    if (value.isLanguage(1031))
        return EConnectorLanguage::German;
    if (value.isLanguage(1041))
        return EConnectorLanguage::Japanese;
    if (value.isLanguage(2052))
        return EConnectorLanguage::Chinese;
    // Reached for a missing value, unreadable text and ids not listed above.
    return EConnectorLanguage::English;
}

} // namespace QovPhotoshopPlugin
