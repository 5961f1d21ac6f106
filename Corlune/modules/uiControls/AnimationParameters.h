#pragma once

#include <QEasingCurve>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QVariantAnimation;

namespace QOV_ztnv7 {
class CSettings;
}

// Optional overrides of widget animations from "AnimationParameters.ini" in
// the program's folder. Section <object name>, key <animation key> (default
// "animation") names a profile; section <profile> holds duration (ms, used
// when > 0), type (an easing name such as "OutBounce", exact case),
// amplitude, overshoot and period. Without the file every animation keeps
// the values its widget gave it. The file is only read.
class CAnimationParameters
{
public:
    explicit CAnimationParameters(const QString& objectName);
    ~CAnimationParameters();

    // The settings exist and the file parsed.
    bool isValid() const;

    // "<name>/<key>", or the default without settings; invalid for an empty
    // name or key.
    QVariant value(const QString& name, const QString& key, const QVariant& defaultValue = QVariant()) const;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;

    void applyToAnimation(const QString& name, QVariantAnimation* animation, const QEasingCurve& defaultCurve,
                          const QString& animationKey) const;
    // With the construction's object name, the animation's own curve as the
    // default and the key "animation" unless given.
    void applyToAnimation(QVariantAnimation* animation, const QString& animationKey = QString()) const;

    void applyDuration(const QString& profile, QVariantAnimation* animation) const;
    void applyEasingType(const QString& profile, QEasingCurve& curve) const;
    void applyAmplitude(const QString& profile, QEasingCurve& curve) const;
    void applyOvershoot(const QString& profile, QEasingCurve& curve) const;
    void applyPeriod(const QString& profile, QEasingCurve& curve) const;

    // The 45 named easing types, by exact name.
    static const QHash<QString, QEasingCurve::Type>& easingTypeByName();

private:
    QString m_objectName;
    std::unique_ptr<QOV_ztnv7::CSettings> m_settings;
};
