// Structural checks of preset files and the upgrades that bring the DOM tree
// of an older preset up to the parameters of the current version.

#include "presetUtils.h"
#include "presetFileText.h"

#include <keys/correctionEngineKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

#include <QDomDocument>
#include <QFile>

namespace CPresetUtils {

namespace {

// Lowest and highest "version" that checkPresetNodeAttributes accepts, both ends included. A
// preset with a higher number is refused until kCurrentVersion is raised.
constexpr int kLowestVersion = 1;
constexpr int kCurrentVersion = 6;

QString paramTag()
{
    return QString::fromLatin1(PresetXml::kParam);
}

QString nameKey()
{
    return QString::fromLatin1(PresetXml::kName);
}

QString valueKey()
{
    return QString::fromLatin1(PresetXml::kValue);
}

// The Param elements under `preset`, at any depth, in document order (a
// snapshot, so removing some keeps the walk intact).
QList<QDomElement> paramElements(const QDomElement& preset)
{
    // The list from elementsByTagName follows later changes of the tree, so the elements are
    // copied out of it. The copies are handles to the same nodes: setAttribute or removeChild on
    // one still changes the document.
    QList<QDomElement> result;
    const QDomNodeList nodes = preset.elementsByTagName(paramTag());
    for (int i = 0; i < nodes.count(); ++i)
        result.append(nodes.at(i).toElement());
    return result;
}

// Appends <Param name=... value=...> to `preset`; false for a null document.
bool appendParam(QDomDocument& document, QDomElement& preset, const QString& name, const QString& value)
{
    // Does not look for a Param that already has this name. A caller that replaces a value removes
    // the old Param first, as addAutoProtectColorSupport does; otherwise both stay in the tree.
    if (document.isNull() || preset.isNull())
        return false;
    QDomElement param = document.createElement(paramTag());
    param.setAttribute(nameKey(), name);
    param.setAttribute(valueKey(), value);
    preset.appendChild(param);
    return true;
}

// Reads a whole decimal number; empty text, other characters or a value outside int give 0. So
// "60" gives 60, while "" and "6x" give 0.
int toIntOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// --- Validation ---

int validatePreset(const QString& filePath, QString& version)
{
    // A file that is no regular file or is too large is refused (and named in
    // the log) before anything is read.
    QByteArray bytes;
    if (!PresetFileText::read(filePath, bytes))
        return PresetUnreadable;
    QDomDocument document;
    if (!document.setContent(bytes) || document.documentElement().isNull()) {
        ASSERT_BARE(false);
        return PresetNotXml;
    }
    // Counts Preset elements at any depth, so the preset may sit inside a wrapper element, but a
    // second one anywhere in the document is refused.
    const QDomNodeList presets = document.elementsByTagName(QString::fromLatin1(PresetXml::kPreset));
    if (presets.count() != 1) {
        ASSERT_BARE(false);
        return PresetNotOnePreset;
    }
    const QDomNode preset = presets.at(0);
    // The attributes are checked before the parameters and the first broken rule is the result. A
    // file with version 7 that also has a nameless Param therefore returns
    // PresetUnsupportedVersion.
    if (const int result = checkPresetNodeAttributes(preset, version); result != PresetValid)
        return result;
    return checkPresetNodeParams(preset);
}

int checkPresetNodeAttributes(const QDomNode& preset, QString& version)
{
    const QDomElement element = preset.toElement();
    // Returns before `version` is assigned, so the caller's text stays as it was.
    if (!preset.hasAttributes())
        return PresetValid;
    // attribute() gives an empty string for a missing attribute, so a missing name or id counts
    // the same as an empty one.
    if (element.attribute(nameKey()).isEmpty() || element.attribute(QString::fromLatin1(PresetXml::kId)).isEmpty()) {
        ASSERT_BARE(false);
        return PresetWithoutNameOrId;
    }
    // Stored before the range test, so the caller also receives the text of a version that is
    // refused. "1" and "6" pass; "0", "7", "6.0" and an empty text do not.
    version = element.attribute(QString::fromLatin1(PresetXml::kVersion));
    bool ok = false;
    const int number = version.toInt(&ok, 10);
    if (!version.isEmpty() && ok && number >= kLowestVersion && number <= kCurrentVersion)
        return PresetValid;
    return PresetUnsupportedVersion;
}

int checkPresetNodeParams(const QDomNode& preset)
{
    for (const QDomElement& param : paramElements(preset.toElement())) {
        // The name is tested first, so a Param lacking both name and value is reported as
        // PresetParamWithoutName.
        if (param.attribute(nameKey()).isEmpty()) {
            ASSERT_BARE(false);
            return PresetParamWithoutName;
        }
        // Tests for presence, not content: an empty value is legal and only a missing attribute is
        // refused.
        if (!param.hasAttribute(valueKey())) {
            ASSERT_BARE(false);
            return PresetParamWithoutValue;
        }
    }
    return PresetValid;
}

// --- Upgrades ---

void removeParamNodeByName(QDomElement& preset, const QString& name)
{
    for (QDomElement& param : paramElements(preset)) {
        // Without the hasAttribute test, an empty `name` would also match Params that have no name
        // at all. The removal goes through the Param's own parent because paramElements finds
        // Params at any depth, and removeChild works only on direct children.
        if (param.hasAttribute(nameKey()) && param.attribute(nameKey()).compare(name, Qt::CaseInsensitive) == 0)
            param.parentNode().removeChild(param);
    }
}

bool containsNotEmptyParamValue(const QDomElement& preset, const QString& name)
{
    for (const QDomElement& param : paramElements(preset)) {
        // With several Params of that name, one non-empty value is enough, even when an earlier
        // one is empty.
        if (param.attribute(nameKey()).compare(name, Qt::CaseInsensitive) == 0
            && !param.attribute(valueKey()).isEmpty())
            return true;
    }
    return false;
}

void addTagsToPreset(QDomDocument& document, QDomElement& preset, const QStringList& tags)
{
    // Leaves before a Tags element is made, so an empty list adds no empty element.
    if (tags.isEmpty())
        return;
    // Searches the whole document, not only `preset`, so existing Tags are reused wherever they
    // stand. The new tags are not compared with those already there.
    const QDomNodeList tagsElements = document.elementsByTagName(QString::fromLatin1(PresetXml::kTags));
    ASSERT_X_RETURN(tagsElements.count() < 2, "Bug!!!");
    QDomElement tagsElement;
    if (tagsElements.isEmpty()) {
        tagsElement = document.createElement(QString::fromLatin1(PresetXml::kTags));
        preset.appendChild(tagsElement);
    } else {
        tagsElement = tagsElements.at(0).toElement();
    }
    for (const QString& tag : tags) {
        QDomElement tagElement = document.createElement(QString::fromLatin1(PresetXml::kTag));
        tagElement.setAttribute(nameKey(), tag);
        tagsElement.appendChild(tagElement);
    }
}

void removeManualNoiseParams(QDomElement& preset)
{
    // Both names are lowered once and compared with lowered Param names, so one walk removes both
    // parameters in any spelling of case.
    const QString chrominance = CorrectionEngineKeys::kNoiseChrominance.qString().toLower();
    const QString active = CorrectionEngineKeys::kNoiseActive.qString().toLower();
    for (QDomElement& param : paramElements(preset)) {
        const QString name = param.attribute(nameKey()).toLower();
        if (name == chrominance || name == active)
            param.parentNode().removeChild(param);
    }
}

void replaceManualNoiseReductionToAuto(QDomDocument& document, QDomElement& preset)
{
    // Only the two manual parameters go; other noise parameters of the preset keep their values.
    removeManualNoiseParams(preset);
    ASSERT_X(appendParam(document, preset, CorrectionEngineKeys::kNoiseCustomActive.qString(), QStringLiteral("true")),
             "Bug!!!");
}

void addBlureSoftFocusSupport(QDomDocument& document, QDomElement& preset)
{
    ASSERT_X(appendParam(document, preset, CorrectionEngineKeys::kVignettedBlurMode.qString(),
                         CorrectionEngineKeys::kVignette.qString()),
             "Bug!!!");
}

void addDCVSupport(QDomDocument& document, QDomElement& preset)
{
    ASSERT_X(appendParam(document, preset, CorrectionEngineKeys::kDCVCustomActive.qString(), QStringLiteral("true")),
             "Bug!!!");
}

void addSplitToningSupport(QDomDocument& document, QDomElement& preset)
{
    ASSERT_X_RETURN(!document.isNull() && !preset.isNull(), "Bug!!!");
    // These defaults hold when the Params are absent: a style without an intensity Param counts as
    // full strength, 100. An intensity Param that is present but unreadable gives 0 instead.
    QString style;
    int intensity = 100;
    for (const QDomElement& param : paramElements(preset)) {
        const QString name = param.attribute(nameKey()).toLower();
        if (name == QLatin1String("colormodestyle"))
            style = param.attribute(valueKey());
        else if (name == QLatin1String("colormodestyleintensity"))
            intensity = toIntOrZero(param.attribute(valueKey()));
    }
    // The old Params may go only now, after the loop has copied their values. If they went first,
    // the toning would be written with an empty style.
    removeParamNodeByName(preset, QStringLiteral("ColorModeStyle"));
    removeParamNodeByName(preset, QStringLiteral("ColorModeStyleIntensity"));
    // Without a style there is nothing to tone, so 0 is written whatever the old intensity was.
    // The same 0 then makes scaleColorModeSaturation keep the saturation as it is.
    const int written = style.isEmpty() ? 0 : intensity;
    const QString writtenText = QString::number(written);
    appendParam(document, preset, CorrectionEngineKeys::kHighlightToningStyle.qString(), style);
    appendParam(document, preset, CorrectionEngineKeys::kLowlightToningStyle.qString(), style);
    appendParam(document, preset, CorrectionEngineKeys::kHighlightToningIntensity.qString(), writtenText);
    appendParam(document, preset, CorrectionEngineKeys::kLowlightToningIntensity.qString(), writtenText);
    // Takes the written intensity, not the one read. With a style at 60, a saturation of 20
    // becomes 40 * 120 / 100 - 100 = -52.
    scaleColorModeSaturation(preset, written);
}

void addAutoProtectColorSupport(QDomDocument& document, QDomElement& preset, const QString& value)
{
    // Tested before the removal, so a null document cannot cost the preset its old parameter
    // without a new one taking its place.
    ASSERT_X_RETURN(!document.isNull() && !preset.isNull(), "Bug!!!");
    const QString key = CorrectionEngineKeys::kColorIntentAutoActive.qString();
    removeParamNodeByName(preset, key);
    appendParam(document, preset, key, value);
}

bool isColorPreset(const QDomElement& preset)
{
    // One matching Param decides; a preset without a type Param counts as no colour preset.
    for (const QDomElement& param : paramElements(preset)) {
        if (param.attribute(nameKey()).toLower() == QLatin1String("presettype")
            && param.attribute(valueKey()).toLower() == QLatin1String("colorpreset"))
            return true;
    }
    return false;
}

void scaleColorModeSaturation(QDomElement& preset, int intensity)
{
    // Other presets keep their saturation, although addSplitToningSupport still gives them the
    // toning parameters.
    if (!isColorPreset(preset))
        return;
    // In 64 bits, so absurd values cannot overflow.
    const qint64 kept = 100 - qMin(intensity, 100);
    for (QDomElement& param : paramElements(preset)) {
        if (param.attribute(nameKey()).toLower() != QLatin1String(PresetXml::kLegacyColorModeSaturation))
            continue;
        // Unreadable text counts as saturation 0. The product is formed before the division so the
        // fraction is cut only once: kept 33 and saturation 1 give 3333 / 100 = 33, so -67.
        // Intensity 0 returns the saturation unchanged, and 100 or more gives -100.
        const qint64 saturation = toIntOrZero(param.attribute(valueKey()));
        param.setAttribute(valueKey(), QString::number(kept * (saturation + 100) / 100 - 100));
    }
}

} // namespace CPresetUtils
