/*
 * Lets an optional ini file beside the program override an animation's duration and easing curve.
 * The lookup has two steps: the object's section and the animation key give a profile name, and
 * the profile's section gives the numbers. applyToAnimation drives it: the duration goes straight
 * to the animation, while the curve is built up in a local copy and set last. Without a file, a
 * section or a profile, the default curve is set and the duration left alone.
 */
#include "AnimationParameters.h"

#include <keys/interfaceConstants.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QFileInfo>
#include <QMetaEnum>
#include <QVariantAnimation>

namespace {

constexpr char kFileName[] = "AnimationParameters.ini";
// Easing types 0..44 have names in the file; the spline and custom types
// that follow cannot be chosen there.
constexpr int kNamedEasingTypes = 45;

QString profileKey(const QString& profile, const char* key)
{
    return QString::fromLatin1(AnimationParameterKeys::kKeyFormat).arg(profile, QString::fromLatin1(key));
}

// Sets one number of the curve from the profile, unless it is already equal.
template <typename Getter, typename Setter>
void applyNumber(const CAnimationParameters& parameters, const QString& profile, const char* key, QEasingCurve& curve,
                 Getter get, Setter set)
{
    // A missing key returns before conversion; converted, it would read as 0 and overwrite the
    // curve's own value.
    const QVariant stored = parameters.value(profileKey(profile, key));
    if (!stored.isValid())
        return;
    const qreal number = stored.toReal(); // text that is not a number gives 0
    if (!qFuzzyCompare(number, (curve.*get)()))
        (curve.*set)(number);
}

} // namespace

CAnimationParameters::CAnimationParameters(const QString& objectName)
    : m_objectName(objectName)
{
    const QString path = QOV_ztnv7::CStorageLocation::getExecutableDir() + QLatin1Char('/')
                         + QString::fromLatin1(kFileName);
    // Tested first, so an absent file leaves m_settings null, which value() and isValid() treat as
    // having no overrides.
    if (QFileInfo(path).isReadable())
        m_settings = std::make_unique<QOV_ztnv7::CSettings>(path, QSettings::IniFormat);
}

CAnimationParameters::~CAnimationParameters() = default;

bool CAnimationParameters::isValid() const
{
    // Only a file that failed to parse is refused; an access error still counts as valid.
    return m_settings && m_settings->status() != QSettings::FormatError;
}

QVariant CAnimationParameters::value(const QString& name, const QString& key, const QVariant& defaultValue) const
{
    if (name.isEmpty() || key.isEmpty())
        return {};
    return value(QString::fromLatin1(AnimationParameterKeys::kKeyFormat).arg(name, key), defaultValue);
}

QVariant CAnimationParameters::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings ? m_settings->value(key, defaultValue) : defaultValue;
}

const QHash<QString, QEasingCurve::Type>& CAnimationParameters::easingTypeByName()
{
    // Built on the first call and kept, so applyEasingType may compare iterators from two calls:
    // both come from one table. Value 1 is stored under "InQuad".
    static const QHash<QString, QEasingCurve::Type> table = [] {
        QHash<QString, QEasingCurve::Type> names;
        const QMetaEnum types = QMetaEnum::fromType<QEasingCurve::Type>();
        for (int value = 0; value < kNamedEasingTypes; ++value)
            names.insert(QString::fromLatin1(types.valueToKey(value)), static_cast<QEasingCurve::Type>(value));
        return names;
    }();
    return table;
}

void CAnimationParameters::applyDuration(const QString& profile, QVariantAnimation* animation) const
{
    // Missing, non-numeric, zero or negative entries all leave the duration: 400 replaces 250,
    // while abc converts to 0 and is ignored.
    const int duration = value(profileKey(profile, AnimationParameterKeys::kDuration)).toInt();
    if (duration > 0 && duration != animation->duration())
        animation->setDuration(duration);
}

void CAnimationParameters::applyEasingType(const QString& profile, QEasingCurve& curve) const
{
    const QString name = value(profileKey(profile, AnimationParameterKeys::kType)).toString();
    // An unknown or missing name finds no entry, so the curve keeps its type.
    const auto type = easingTypeByName().constFind(name);
    if (type != easingTypeByName().cend() && type.value() != curve.type())
        curve.setType(type.value());
}

void CAnimationParameters::applyAmplitude(const QString& profile, QEasingCurve& curve) const
{
    applyNumber(*this, profile, AnimationParameterKeys::kAmplitude, curve, &QEasingCurve::amplitude,
                &QEasingCurve::setAmplitude);
}

void CAnimationParameters::applyOvershoot(const QString& profile, QEasingCurve& curve) const
{
    applyNumber(*this, profile, AnimationParameterKeys::kOvershoot, curve, &QEasingCurve::overshoot,
                &QEasingCurve::setOvershoot);
}

void CAnimationParameters::applyPeriod(const QString& profile, QEasingCurve& curve) const
{
    applyNumber(*this, profile, AnimationParameterKeys::kPeriod, curve, &QEasingCurve::period,
                &QEasingCurve::setPeriod);
}

void CAnimationParameters::applyToAnimation(const QString& name, QVariantAnimation* animation,
                                            const QEasingCurve& defaultCurve, const QString& animationKey) const
{
    if (!animation)
        return;
    QString profile;
    // With the name "panel" and the key "animation" the result might be "slow"; the numbers are
    // then read from the section "slow".
    if (!name.isEmpty() && !animationKey.isEmpty() && isValid())
        profile = value(name, animationKey, QString()).toString();
    // The curve is set even without a profile, because the default may differ from the one the
    // animation has.
    if (profile.isEmpty()) {
        animation->setEasingCurve(defaultCurve);
        return;
    }
    QEasingCurve curve = defaultCurve;
    applyDuration(profile, animation);
    // The type first: changing it afterwards would drop the numbers below.
    applyEasingType(profile, curve);
    applyAmplitude(profile, curve);
    applyOvershoot(profile, curve);
    applyPeriod(profile, curve);
    animation->setEasingCurve(curve);
}

void CAnimationParameters::applyToAnimation(QVariantAnimation* animation, const QString& animationKey) const
{
    if (!animation)
        return;
    // Passing the animation's own curve as the default makes a missing profile leave it unchanged.
    applyToAnimation(m_objectName, animation, animation->easingCurve(),
                     animationKey.isEmpty() ? QString::fromLatin1(AnimationParameterKeys::kAnimation) : animationKey);
}
