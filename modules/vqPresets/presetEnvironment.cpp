/*
 * Holds what the preset readers ask of the program in one shared state, guarded by one lock: the
 * language, the launch mode and the receiver of identity cards. The first two are worked out on
 * the first question and then kept; a setter called earlier spares that step, and one called later
 * replaces the kept value. Cards are not stored here but passed straight on to the installed
 * receiver.
 */
#include "presetEnvironment.h"

#include <interfaces/IApplication.h>
#include <utilsDll/language/languageManager.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>

namespace PresetEnvironment {

namespace {

enum class EPhotoshopMode
{
    Unknown,
    Off,
    On,
};

struct State
{
    // Recursive, so that a receiver may ask for the language while it is
    // being called.
    QRecursiveMutex mutex;
    bool languageKnown = false;
    QString language;
    EPhotoshopMode photoshopMode = EPhotoshopMode::Unknown;
    IPresetInfoReceiver* receiver = nullptr;
};

State& state()
{
    // C++ builds a function-local static once even when threads race here, so the mutex itself
    // needs no guard.
    static State instance;
    return instance;
}

} // namespace

QString languageAbbreviation()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.languageKnown)
        return s.language;
    // The language manager belongs to the main thread. A reader running
    // elsewhere before the main thread asked uses English for this call and
    // asks again next time.
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so that case also
    // answers "en" and leaves languageKnown false.
    if (!app || QThread::currentThread() != app->thread())
        return QStringLiteral("en");
    s.language = Singleton<QOV_ztnv7::CLanguageManager>::instance().currentLanguageAbbrv();
    if (s.language.isEmpty())
        s.language = QStringLiteral("en");
    s.languageKnown = true;
    return s.language;
}

void setLanguageAbbreviation(const QString& abbreviation)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.language = abbreviation.isEmpty() ? QStringLiteral("en") : abbreviation;
    s.languageKnown = true;
}

bool isPhotoshopMode()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.photoshopMode == EPhotoshopMode::Unknown) {
        // The cast gives null for a missing application object as well as for one of another type;
        // either way Off is stored and later calls do not look again.
        const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
        s.photoshopMode = application && application->launchMode() == LaunchMode::Photoshop ? EPhotoshopMode::On
                                                                                            : EPhotoshopMode::Off;
    }
    return s.photoshopMode == EPhotoshopMode::On;
}

void setPhotoshopMode(bool photoshop)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.photoshopMode = photoshop ? EPhotoshopMode::On : EPhotoshopMode::Off;
}

void setPresetInfoReceiver(IPresetInfoReceiver* receiver)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Receivers are called under this same lock, so once this returns no other thread is still
    // inside the old one.
    s.receiver = receiver;
}

void addPresetInfo(const QString& id, const QString& name, const PresetIdCard& card, bool isCustom)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // The lock stays held during the call: a receiver that waits here for a thread needing this
    // state would deadlock.
    if (s.receiver)
        s.receiver->addPresetInfo(id, name, card, isCustom);
}

void updatePresetInfo(const QString& id, const QString& name, const PresetIdCard& card)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.receiver)
        s.receiver->updatePresetInfo(id, name, card);
}

void removePresetInfo(const QString& id)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.receiver)
        s.receiver->removePresetInfo(id);
}

} // namespace PresetEnvironment
