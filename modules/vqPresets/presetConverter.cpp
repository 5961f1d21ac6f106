/*
 * Brings preset files of older formats and product versions up to the current one, by editing
 * their XML as a DOM tree. Each migrate step raises the version attribute by one and makes that
 * version's changes; the whole-file functions read a file, chain the steps from its version
 * upwards and write the result only when they succeed. The step to version 5 also widens the HSL
 * settings from six to eight colour channels, going through a dictionary and back into the
 * document. The once-only takeover at the end finds the newest earlier product folder, copies its
 * presets under marked, unused names and merges its favourites.
 */
#include "presetConverter.h"

#include <vqPresets/presetFileText.h>
#include <vqPresets/filmTags.h>
#include <vqPresets/presetUtils.h>

#include <keys/correctionEngineKeys.h>
#include <keys/settingsKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace PresetConverter {

namespace {

constexpr int kSerialisationIndent = 1;
const char kVersionMarkTemplate[] = "(VQ%1)";

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// False covers both a file that cannot be read and text that is not well-formed XML, so callers
// cannot tell the two apart.
bool readDocument(const QString& path, QDomDocument& document)
{
    QByteArray bytes;
    return PresetFileText::read(path, bytes) && document.setContent(bytes);
}

// The only Preset element of the document, or a null element.
QDomElement singlePreset(const QDomDocument& document)
{
    const QDomNodeList presets = document.elementsByTagName(key(PresetXml::kPreset));
    // With no preset or with several the result is a null element. Its attributes read as empty
    // text, so a version taken from it is 0, which upgradeUserPresetInPlace turns down.
    if (presets.count() != 1 || !presets.at(0).isElement())
        return QDomElement();
    return presets.at(0).toElement();
}

bool hasVersion(const QDomElement& preset)
{
    return !preset.isNull() && preset.hasAttribute(key(PresetXml::kVersion));
}

// A QDomElement is a handle on a node of its document, so the change shows up in the document that
// is later written. An element without a version attribute is refused rather than given one.
bool setVersion(QDomElement& preset, int version)
{
    if (!hasVersion(preset))
        return false;
    preset.setAttribute(key(PresetXml::kVersion), QString::number(version));
    return true;
}

bool writeDocument(const QDomDocument& document, const QString& path)
{
    return CPresetUtils::writePresetFile(path, document.toByteArray(kSerialisationIndent));
}

// Matches a bracketed mark in any letter case, such as "(VQ4)" or "(vq12)". The brackets are
// escaped because they would otherwise form a group and match no bracket.
QRegularExpression versionMarkExpression()
{
    static const QRegularExpression expression(QRegularExpression::escape(QStringLiteral("("))
                                                   + QStringLiteral("VQ([0-9]+)")
                                                   + QRegularExpression::escape(QStringLiteral(")")),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

} // namespace

// --- Names ---

QString versionMark(int productVersion)
{
    return QString::fromLatin1(kVersionMarkTemplate).arg(productVersion);
}

// Keeps a name from collecting marks: one that has a mark gets it exchanged, another gets one
// appended. With version 5, "Dusk" becomes "Dusk (VQ5)" and "Dusk (vq4)" also becomes "Dusk
// (VQ5)".
QString markedName(const QString& name, int productVersion)
{
    const QString mark = versionMark(productVersion);
    const QRegularExpressionMatch match = versionMarkExpression().match(name);
    if (!match.hasMatch())
        return name + QLatin1Char(' ') + mark;
    QString result = name;
    // The pattern ignores case, but this replaces the exact text that was found, at each place
    // where it occurs in the name.
    result.replace(match.captured(0), mark, Qt::CaseSensitive);
    return result;
}

// Reads the creator stored in the settings; while none is stored, the default is the translated
// "Me" from the context "PresetInfoWidget".
QString savedCreatorName()
{
    return QOV_ztnv7::CSettings()
        .value(key(FilmStripSettingsKeys::kPresetInfoCreator), QCoreApplication::translate("PresetInfoWidget", "Me"))
        .toString();
}

// --- Version steps ---

bool migrateV1ToV2(QDomDocument& document, QDomElement& preset)
{
    if (document.isNull() || !hasVersion(preset))
        return false;
    setVersion(preset, 2);
    CPresetUtils::addAutoProtectColorSupport(document, preset, QStringLiteral("false"));
    return true;
}

// Besides reshaping parameters, this step makes the preset a custom one: type and tag are both set
// to the key of FilmTags::Custom, and the date becomes the moment of migration, in milliseconds
// since the epoch.
bool migrateV2ToV3(QDomDocument& document, QDomElement& preset)
{
    if (document.isNull() || !hasVersion(preset))
        return false;
    setVersion(preset, 3);
    const QString customTag = FilmTags::key(FilmTags::Custom);
    preset.setAttribute(key(PresetXml::kType), customTag);
    CPresetUtils::removeParamNodeByName(preset, CorrectionEngineKeys::kToneCurveActive.qString());
    preset.setAttribute(key(PresetXml::kDate), QString::number(QDateTime::currentMSecsSinceEpoch()));
    CPresetUtils::addTagsToPreset(document, preset, {customTag});
    CPresetUtils::replaceManualNoiseReductionToAuto(document, preset);
    CPresetUtils::addBlureSoftFocusSupport(document, preset);
    CPresetUtils::addDCVSupport(document, preset);
    CPresetUtils::addSplitToningSupport(document, preset);
    CPresetUtils::removeParamNodeByName(preset, CorrectionEngineKeys::kColorRenderingIntent.qString());
    // The type parameter decides here, not the intent parameter removed just above. Only a preset
    // with a non-empty rendering type gets the value "true"; one that started at version 1 has
    // already been through the same helper with "false".
    if (CPresetUtils::containsNotEmptyParamValue(preset, CorrectionEngineKeys::kColorRenderingType.qString()))
        CPresetUtils::addAutoProtectColorSupport(document, preset, QStringLiteral("true"));
    return true;
}

// Makes sure the preset has an identity card. An existing card is left untouched, so its creator
// and date survive.
bool migrateV3ToV4(QDomDocument& document, QDomElement& preset)
{
    if (document.isNull() || !hasVersion(preset))
        return false;
    setVersion(preset, 4);
    bool hasCard = false;
    // The search runs over a serialised copy of the document and stops at the first card element,
    // at whatever depth it stands.
    QXmlStreamReader reader(document.toByteArray(kSerialisationIndent));
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(PresetXml::kIdCard)) {
            hasCard = true;
            break;
        }
    }
    if (!hasCard) {
        QDomElement card = document.createElement(key(PresetXml::kIdCard));
        card.setAttribute(key(PresetXml::kDate), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        card.setAttribute(key(PresetXml::kCreator), savedCreatorName());
        // The new card carries an empty CDATA section as its text, so the element has a text node
        // from the start.
        card.appendChild(document.createCDATASection(QString()));
        preset.appendChild(card);
    }
    return true;
}

// Takes the whole document because the HSL conversion works on all its parameters. The version is
// set before that conversion, so after a false result the document in memory is half changed and
// must not be written.
bool migrateVQ5v4ToVQ6v5(QDomDocument& document)
{
    const QDomNodeList presets = document.elementsByTagName(key(PresetXml::kPreset));
    if (presets.count() == 1 && presets.at(0).isElement()) {
        QDomElement preset = presets.at(0).toElement();
        if (!setVersion(preset, 5))
            return false;
    }
    const QString masterLuminance = CorrectionEngineKeys::kHSLMasterLuminance.qString();
    const QDomNodeList params = document.elementsByTagName(key(PresetXml::kParam));
    for (int i = 0; i < params.count(); ++i) {
        QDomElement param = params.at(i).toElement();
        if (param.attribute(key(PresetXml::kName)) == masterLuminance) {
            // Removing an element shifts the live node list, so the loop ends here instead of
            // going on with an outdated index. Only the first master luminance parameter is taken
            // out.
            param.parentNode().removeChild(param);
            break;
        }
    }
    if (!HSLParametersUtils::convertHSLparamsFrom6To8ColorChannels(document)) {
        LOG_E("HSL parameters conversion is failed!");
        return false;
    }
    return true;
}

// With mark false this is only a check that the preset has a name attribute; the name stays as it
// is and the result is still true.
bool markPresetNameWithVersion(QDomDocument& document, QDomElement& preset, int productVersion, bool mark)
{
    const QString nameKey = key(PresetXml::kName);
    if (document.isNull() || preset.isNull() || !preset.hasAttribute(nameKey))
        return false;
    if (mark)
        preset.setAttribute(nameKey, markedName(preset.attribute(nameKey), productVersion));
    return true;
}

// --- Whole files ---

bool migratePresetToCurrentVersion(const QString& sourcePath, const QString& destinationPath, int sourceProductVersion,
                                   bool markName)
{
    QDomDocument document;
    if (!readDocument(sourcePath, document))
        return false;
    QDomElement preset = singlePreset(document);
    ASSERT_X_RETURN_VALUE(!preset.isNull(), "Bug!!!", false);
    ASSERT_X_RETURN_VALUE(hasVersion(preset), "Bug!!!", false);

    const int version = preset.attribute(key(PresetXml::kVersion)).toInt();
    // A preset already in the current format skips every step, including the name mark, even when
    // markName is true.
    if (version == kCurrentPresetVersion)
        return writeDocument(document, destinationPath);
    ASSERT_X_RETURN_VALUE(version >= 1 && version < kCurrentPresetVersion, "Bug!!!", false);

    // The conditions are cumulative, so a file enters at its own version and runs through all
    // later steps. Version 3, for example, skips the first two, goes 3 to 4 and 4 to 5, and then
    // gets the current version number. The order matters because each step builds on the format
    // the one before it leaves.
    bool ok = true;
    if (ok && version <= 1)
        ok = migrateV1ToV2(document, preset);
    if (ok && version <= 2)
        ok = migrateV2ToV3(document, preset);
    if (ok && version <= 3)
        ok = migrateV3ToV4(document, preset);
    if (ok && version <= 4)
        ok = migrateVQ5v4ToVQ6v5(document);
    ok = ok && setVersion(preset, kCurrentPresetVersion);
    ok = ok && markPresetNameWithVersion(document, preset, sourceProductVersion, markName);

    const QByteArray text = document.toByteArray(kSerialisationIndent);
    ASSERT_X_RETURN_VALUE(ok && !text.isEmpty(), "Bug!!!", false);
    // The serialised text must parse again before the destination is touched, so a document that
    // cannot be read back never replaces a file there.
    QDomDocument reparsed;
    ASSERT_X_RETURN_VALUE(reparsed.setContent(text), "Bug!!!", false);
    return writeDocument(reparsed, destinationPath);
}

// Works on text in memory and does not look at the version number: a single preset with a version
// attribute is set to 4 whatever it had before. Text without exactly one preset is only serialised
// anew.
QString transformVQ5V3ToVQ5V4(const QString& presetXml)
{
    ASSERT_X_RETURN_VALUE(!presetXml.isEmpty(), "Empty preset content!!!", QString());
    QDomDocument document;
    document.setContent(presetXml);
    QDomElement preset = singlePreset(document);
    if (!preset.isNull())
        migrateV3ToV4(document, preset);
    return QString::fromUtf8(document.toByteArray(kSerialisationIndent));
}

QString transformfrom_VQ5V4_To_VQ6V5(const QString& presetXml)
{
    ASSERT_X_RETURN_VALUE(!presetXml.isEmpty(), "Empty preset content!!!", QString());
    QDomDocument document;
    document.setContent(presetXml);
    migrateVQ5v4ToVQ6v5(document);
    return QString::fromUtf8(document.toByteArray(kSerialisationIndent));
}

// True means the file is at version 5 or later, either from the start or after this upgrade.
// Versions other than 3 and 4 below that are left alone. The steps change only the document in
// memory, so a failed one leaves the file as it was.
bool upgradeUserPresetInPlace(const QString& filePath)
{
    QDomDocument document;
    if (!readDocument(filePath, document)) {
        LOG_W("The preset " << filePath << " cannot be read; it is kept as it is");
        return false;
    }
    QDomElement preset = singlePreset(document);
    const int version = preset.attribute(key(PresetXml::kVersion)).toInt();
    if (version >= 5)
        return true;
    if (version != 3 && version != 4) {
        LOG_W("The preset " << filePath << " has the version " << version << " and is kept as it is");
        return false;
    }

    // The backup must exist before the file is touched.
    CPresetUtils::backupPresetFile(filePath);
    // The expected backup name uses the file name up to its first dot, so "Dusk.v2.preset" is
    // looked for as "Dusk.preset" in the legacy folder. It has to agree with the name
    // backupPresetFile gives the copy, or the upgrade is refused.
    const QString backup = CPresetUtils::joinPath(
        CPresetUtils::joinPath(QOV_ztnv7::CStorageLocation::getPresetDir(), key(PresetXml::kLegacyPresetsFolder)),
        QFileInfo(filePath).fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".preset"));
    if (!QFileInfo::exists(backup)) {
        LOG_W("No backup of " << filePath << " could be made; it is kept as it is");
        return false;
    }

    bool ok = version != 3 || migrateV3ToV4(document, preset);
    ok = ok && migrateVQ5v4ToVQ6v5(document);
    if (!ok) {
        LOG_W("The preset " << filePath << " cannot be upgraded; it is kept as it is");
        return false;
    }
    return writeDocument(document, filePath);
}

// --- HSL ---

namespace HSLParametersUtils {

namespace {

// Guards g_conversion, which setConversion writes and the six-to-eight conversion reads.
QMutex g_conversionLock;
Conversion g_conversion;

const QString& orangeLabel()
{
    static const QString label = QStringLiteral("Orange");
    return label;
}

const QString& purpleLabel()
{
    static const QString label = QStringLiteral("Purple");
    return label;
}

QString parameterName(const QString& label, const char* component)
{
    return QLatin1String(HslPresetNames::kPrefix) + label + QLatin1String(component);
}

// The position in this list is the index into the three-value arrays of the conversion. The same
// texts end the parameter names and serve as keys in a slice dictionary, so both sides have to use
// this list.
const char* const kComponents[] = {HslPresetNames::kLuminance, HslPresetNames::kHue, HslPresetNames::kSaturation};

// Gathers the parameters whose names contain the HSL prefix as numbers. One without a value
// attribute is left out, while a value that is not a number counts as 0.
void collectHslParameters(const QDomDocument& document, Qov::Dictionary& parameters)
{
    const QDomNodeList params = document.elementsByTagName(key(PresetXml::kParam));
    for (int i = 0; i < params.count(); ++i) {
        const QDomElement param = params.at(i).toElement();
        const QString name = param.attribute(key(PresetXml::kName));
        if (!name.contains(QLatin1String(HslPresetNames::kPrefix)) || !param.hasAttribute(key(PresetXml::kValue)))
            continue;
        bool ok = false;
        const double value = param.attribute(key(PresetXml::kValue)).toDouble(&ok);
        parameters.SetValueForKey(name.toStdString(), Qov::Value(ok ? value : 0.0));
    }
}

// Creates the three parameters of a channel with the value 0, because updateHslParameter only
// changes parameters that exist and never adds one.
void addHslChannelParameters(QDomDocument& document, const QString& label)
{
    QDomElement preset = document.elementsByTagName(key(PresetXml::kPreset)).at(0).toElement();
    if (preset.isNull())
        return;
    for (const char* component : {HslPresetNames::kLuminance, HslPresetNames::kHue, HslPresetNames::kSaturation}) {
        QDomElement param = document.createElement(key(PresetXml::kParam));
        param.setAttribute(key(PresetXml::kName), parameterName(label, component));
        param.setAttribute(key(PresetXml::kValue), QStringLiteral("0"));
        preset.appendChild(param);
    }
}

void updateHslParameter(const QDomNodeList& params, const Qov::Dictionary& slice, const QString& label,
                        const char* component)
{
    const Qov::Value& value = slice.GetValueForKey(component);
    if (!value.IsValid())
        return;
    const QString name = parameterName(label, component);
    // Six significant digits are kept, so 12.3456789 is stored as 12.3457.
    const QString text = QString::number(value.AsDouble(), 'g', 6);
    for (int i = 0; i < params.count(); ++i) {
        QDomElement param = params.at(i).toElement();
        if (param.attribute(key(PresetXml::kName)) == name) {
            param.setAttribute(key(PresetXml::kValue), text);
            return;
        }
    }
    LOG_D("Update parameter " << name << " is failed");
}

// A missing or non-numeric entry counts as 0, so a preset that sets only some channels can still
// be converted.
double numberOf(const Qov::Dictionary& parameters, const QString& name)
{
    bool ok = false;
    const double value = parameters.GetValueForKey(name.toStdString()).AsDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

// Replaces the function that conversions started from now on use; an empty one brings back the
// built-in conversion. A replacement has to leave the hue slices in the dictionary, since these
// are what gets written back to the document.
void setConversion(Conversion conversion)
{
    QMutexLocker locker(&g_conversionLock);
    g_conversion = std::move(conversion);
}

// The order is part of the contract: the built-in conversion reads the first six labels from the
// old parameters, and the slices are written in this order.
const QStringList& hslChannelLabels()
{
    static const QStringList labels = [] {
        QStringList result;
        for (std::string_view name : HslPresetNames::kSliceNames)
            result.append(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        return result;
    }();
    return labels;
}

// Builds eight hue slices from the flat six-channel parameters. The two new channels are the mean
// of their neighbours, component by component: a Red luminance of 10 and a Yellow luminance of 20
// give Orange 15. The flat parameters stay in the dictionary beside the slices.
void convertHslParameters2004To2019(Qov::Dictionary& parameters)
{
    QHash<QString, std::array<double, 3>> channels;
    const QStringList& labels = hslChannelLabels();
    for (int i = 0; i < 6; ++i) {
        // The reference is used only within this pass, because adding the next channel to the hash
        // may move the stored arrays.
        std::array<double, 3>& values = channels[labels.at(i)];
        for (int c = 0; c < 3; ++c)
            values[c] = numberOf(parameters, parameterName(labels.at(i), kComponents[c]));
    }
    const auto mean = [&channels](const char* a, const char* b) {
        std::array<double, 3> result{};
        for (int c = 0; c < 3; ++c)
            result[c] = (channels[QLatin1String(a)][c] + channels[QLatin1String(b)][c]) / 2.0;
        return result;
    };
    // Both means are taken after the loop has filled the source channels; a channel absent from
    // the hash would enter the mean as zeros.
    channels[orangeLabel()] = mean("Red", "Yellow");
    channels[purpleLabel()] = mean("Blue", "Magenta");

    Qov::ValueArray slices;
    for (const QString& label : labels) {
        Qov::Dictionary slice;
        slice.SetValueForKey(CorrectionEngineKeys::kLabel.qString().toStdString(), Qov::Value(label.toStdString()));
        for (int c = 0; c < 3; ++c)
            slice.SetValueForKey(kComponents[c], Qov::Value(channels[label][c]));
        slices.Append(Qov::Value(slice));
    }
    parameters.SetValueForKey(CorrectionEngineKeys::kHSLHueSlices.qString().toStdString(), Qov::Value(slices));
}

bool convertHSLparamsFrom6To8ColorChannels(QDomDocument& document)
{
    if (document.toByteArray(kSerialisationIndent).isEmpty()) {
        LOG_D("Preset value for conversion is empty!");
        return false;
    }
    Qov::Dictionary parameters;
    collectHslParameters(document, parameters);
    const std::string active = CorrectionEngineKeys::kHSLActive.qString().toStdString();
    const std::vector<std::string> keys = parameters.GetKeys();
    // A preset that does not say whether HSL is active counts as active for the conversion. This
    // entry stays in the dictionary: only slice values are written back to the document.
    if (std::find(keys.cbegin(), keys.cend(), active) == keys.cend())
        parameters.SetValueForKey(active, Qov::Value("true"));

    // The function is copied under the lock and called after its release, so a long conversion
    // does not block setConversion and may even call it without a deadlock.
    Conversion conversion;
    {
        QMutexLocker locker(&g_conversionLock);
        conversion = g_conversion;
    }
    if (conversion)
        conversion(parameters);
    else
        convertHslParameters2004To2019(parameters);
    updateHSLDataInDomDocument(document, parameters);
    return true;
}

void updateHSLDataInDomDocument(QDomDocument& document, const Qov::Dictionary& converted)
{
    const Qov::ValueArray slices =
        converted.GetValueForKey(CorrectionEngineKeys::kHSLHueSlices.qString().toStdString()).AsValueArray();
    // The node list is live: parameters that addHslChannelParameters appends during the loop
    // appear in it, so updateHslParameter finds them without a new query.
    const QDomNodeList params = document.elementsByTagName(key(PresetXml::kParam));
    const std::string labelKey = CorrectionEngineKeys::kLabel.qString().toStdString();
    for (const Qov::Value& value : slices) {
        const Qov::Dictionary slice = value.AsDictionary();
        const QString label = QString::fromStdString(slice.GetValueForKey(labelKey).AsString());
        // A slice with an unknown label is passed over, so a replaced conversion cannot bring
        // other channels into the preset.
        if (!hslChannelLabels().contains(label))
            continue;
        // Only these two channels are new in the eight-channel form, so their parameters are
        // created before the values are set. The others are expected to be there already; a
        // missing one is logged and skipped.
        if (label == orangeLabel() || label == purpleLabel())
            addHslChannelParameters(document, label);
        for (const char* component : kComponents)
            updateHslParameter(params, slice, label, component);
    }
}

} // namespace HSLParametersUtils

// --- Earlier product generations ---

namespace {

// Designer presets whose identifiers changed after generation 4.
const QHash<QString, QString>& oldFavoriteIdMap()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("{401d1085-beaf-411f-80b2-a4a32346d430}"), QStringLiteral("Arkadia")},
        {QStringLiteral("{eee64836-e4ca-4233-94fe-cc5426b9c308}"), QStringLiteral("Delta")},
        {QStringLiteral("{f917e676-0b4d-4aeb-8417-0d83c4a9db34}"), QStringLiteral("Glamour")},
        {QStringLiteral("{2639ee7d-876d-4e28-8e77-bf908905e2fa}"), QStringLiteral("NewSelenium")},
        {QStringLiteral("{1c9c746b-f511-4d9a-b0e8-141020114c4e}"), QStringLiteral("Photo70s")},
        {QStringLiteral("{035edf42-2a78-49b8-b947-4187d043fe31}"), QStringLiteral("PureGold")},
    };
    return map;
}

const char kV4ProductFolder[] = "Qov Tintora 4";
const char kV4PresetsFolder[] = "presets";
const char kV4FavoritesFile[] = "favorites.xml";
const char kV4Favorite[] = "favorite";

} // namespace

QString legacyV4PresetFolder()
{
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return QString();
    return CPresetUtils::joinPath(CPresetUtils::joinPath(documents.first(), key(kV4ProductFolder)),
                                  key(kV4PresetsFolder));
}

// Returns the newest earlier version whose folder exists, with its number, or an empty folder when
// there is none. Version 4 has a location of its own; later ones are found by changing the number
// in the current path.
PreviousVersionFolder findPreviousVersionFolder(const QString& v4Folder, const QString& currentFolder)
{
    PreviousVersionFolder result;
    // An empty path would name the working folder; it is no folder of ours.
    if (!v4Folder.isEmpty() && QFileInfo(v4Folder).isDir())
        result = {v4Folder, 4};

    const QString productFolder = QOV_ztnv7::kProductNameQ;
    static const QRegularExpression digits(QStringLiteral("([0-9]+)"));
    const QRegularExpressionMatch match = digits.match(productFolder);
    bool ok = false;
    const int current = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    // Without a number in the product name, or when the current path does not contain that name,
    // no later folder can be derived and only the version 4 result remains.
    if (!ok || !currentFolder.contains(productFolder))
        return result;
    // Counting upwards lets a later folder replace an earlier find. If the current number were 7,
    // folders 5 and 6 would be tried, and 6 would win if both exist.
    for (int i = 5; i < current; ++i) {
        QString candidateName = productFolder;
        candidateName.replace(match.capturedStart(1), match.capturedLength(1), QString::number(i));
        QString candidatePath = currentFolder;
        candidatePath.replace(productFolder, candidateName);
        if (QFileInfo(candidatePath).isDir())
            result = {candidatePath, i};
    }
    return result;
}

// Migrates the named files one by one; a failure is logged and the rest still go on. True means
// that every file was taken over, which also holds for an empty list.
bool copyOldVersionPresets(const QString& oldFolder, const QStringList& names, int oldVersion,
                           const QString& destinationFolder)
{
    if (oldFolder.isEmpty() || destinationFolder.isEmpty())
        return false;
    int copied = 0;
    for (const QString& name : names) {
        const QFileInfo info(name);
        const QString suffix = info.suffix();
        // The file name gets the same kind of mark as the preset's own name: "Dusk.preset" from
        // version 5 is written as "Dusk (VQ5).preset".
        QString base = markedName(info.completeBaseName(), oldVersion);
        QString destination = CPresetUtils::joinPath(destinationFolder, base + QLatin1Char('.') + suffix);
        // The user's own files are never overwritten.
        while (QFileInfo::exists(destination)) {
            base = CPresetUtils::nextUniquePresetName(base);
            destination = CPresetUtils::joinPath(destinationFolder, base + QLatin1Char('.') + suffix);
        }
        if (migratePresetToCurrentVersion(CPresetUtils::joinPath(oldFolder, name), destination, oldVersion, true))
            ++copied;
        else
            LOG_W("The preset " << name << " of version " << oldVersion << " could not be taken over");
    }
    return copied == names.size();
}

// Adds the old favourites to the current ones and saves them, but returns only the old
// identifiers. When none are found, the current favourites file is not rewritten.
QStringList readOldFavorites(const QString& path, int version)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    if (version == 4) {
        QXmlStreamReader reader(&file);
        while (!reader.atEnd() && !reader.hasError()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String(kV4Favorite))
                continue;
            // Only text directly after the opening tag counts as an identifier, so an empty
            // favourite element adds nothing.
            if (reader.readNext() == QXmlStreamReader::Characters) {
                const QString id = reader.text().toString();
                // An identifier missing from the map is kept unchanged.
                ids.append(oldFavoriteIdMap().value(id, id));
            }
        }
    } else {
        // loadFavorites takes the path and not this open file, so the file is closed first.
        file.close();
        ids = CPresetUtils::loadFavorites(path);
    }
    if (ids.isEmpty())
        return ids;
    // Favourites marked in this version stay; the old ones are added after them.
    QStringList merged = CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath());
    for (const QString& id : std::as_const(ids)) {
        if (!merged.contains(id))
            merged.append(id);
    }
    CPresetUtils::saveFavorites(merged);
    return ids;
}

QStringList migrateOldFavoritePresetsToCurrentVersion()
{
    // The search starts from the favourites location, not the preset folder, so the version found
    // here can differ from the one the presets come from.
    const PreviousVersionFolder found = findPreviousVersionFolder(legacyV4PresetFolder(),
                                                                  QOV_ztnv7::CStorageLocation::favoritePresetPath());
    if (found.folder.isEmpty())
        return {};
    const QString path = found.version == 4 ? CPresetUtils::joinPath(found.folder, key(kV4FavoritesFile))
                                            : CPresetUtils::joinPath(found.folder, key(FavoritesXml::kFileName));
    ASSERT_X_RETURN_VALUE(QFileInfo::exists(path), "Bug!!!", {});
    return readOldFavorites(path, found.version);
}

// Runs until the migrated flag is set, and then does nothing. The flag comes last, so an
// interrupted run starts again next time; presets already copied are not overwritten then, but
// copied again under a new name.
void migratePreviousVersionPresets()
{
    if (QOV_ztnv7::arePresetsMigrated())
        return;
    const QString presetFolder = QOV_ztnv7::CStorageLocation::getPresetDir();
    const PreviousVersionFolder found = findPreviousVersionFolder(legacyV4PresetFolder(), presetFolder);
    if (!found.folder.isEmpty())
        copyOldVersionPresets(found.folder, CPresetUtils::presetFilesInDir(found.folder, false), found.version,
                              presetFolder);
    // This runs even when no old preset folder was found, since the favourites have a search of
    // their own.
    migrateOldFavoritePresetsToCurrentVersion();
    QOV_ztnv7::setPresetsMigrated();
}

} // namespace PresetConverter
