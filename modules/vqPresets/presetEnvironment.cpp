#include "presetEnvironment.h"

#include <interfaces/IApplication.h>
#include <utilsDll/language/languageManager.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace PresetEnvironment {

namespace {

struct State
{
    QMutex mutex;
    bool languageKnown = false;
    QString language;
    IPresetInfoReceiver* receiver = nullptr;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

QString languageAbbreviation()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.languageKnown) {
        // The language manager belongs to the main thread; a reader running
        // elsewhere before anyone asked on the main thread uses English.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            s.language = Singleton<QOV_ztnv7::CLanguageManager>::instance().currentLanguageAbbrv();
        if (s.language.isEmpty())
            s.language = QStringLiteral("en");
        s.languageKnown = true;
    }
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
    static const bool photoshop = [] {
        const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
        return application && application->launchMode() == LaunchMode::Photoshop;
    }();
    return photoshop;
}

void setPresetInfoReceiver(IPresetInfoReceiver* receiver)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.receiver = receiver;
}

void addPresetInfo(const QString& id, const QString& name, const PresetIdCard& card, bool isCustom)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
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

} // namespace PresetEnvironment
