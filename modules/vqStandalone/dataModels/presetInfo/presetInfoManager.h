#pragma once

// The preset information store: a title and an HTML description per preset
// identifier, in the interface language, for the built-in films (read once
// from ":/presets/presetInfo.xml") and for user presets (built from their
// identity cards). One instance, Singleton<CPresetInfoManager>::instance().
//
// The preset readers hand in user presets' cards from the film-model
// builder's worker thread through PresetEnvironment's receiver; those calls
// are queued to the store's thread, which alone touches the table.

#include <utilsDll/tasks/singleton.h>
#include <vqPresets/presetEnvironment.h>

#include <QObject>
#include <QSharedPointer>

class QStandardItemModel;

class CPresetInfoManager : public QObject,
                           public Singleton<CPresetInfoManager>,
                           public PresetEnvironment::IPresetInfoReceiver
{
    Q_OBJECT
public:
    // Reads `path` and answers in `language` (an abbreviation: "en", "fr", "ja", "de", "zh_CN").
    // The program's instance reads the built-in file in the interface language.
    CPresetInfoManager(const QString& path, const QString& language);
    ~CPresetInfoManager() override;

    static const QString& builtInFilePath();

    QString presetTitle(const QString& id) const;
    QString presetDescription(const QString& id) const;
    bool hasTitle(const QString& id) const;
    bool hasDescription(const QString& id) const;
    bool hasPresetInfo(const QString& id) const;
    bool isCustomPreset(const QString& id) const;

    // Adds a row for a user preset unless the identifier has one. From another
    // thread the call is queued to the store's thread.
    void addPresetInfo(const QString& id, const QString& title, const PresetIdCard& card, bool isCustom) override;
    // Replaces title and description of the identifier's row and emits changed.
    void updatePresetInfo(const QString& id, const QString& title, const PresetIdCard& card) override;
    void remove(const QString& id);
    void removePresetInfo(const QString& id) override { remove(id); }

signals:
    void changed(const QString& id);

private:
    friend class Singleton<CPresetInfoManager>;
    CPresetInfoManager();

    QString localized(const QString& id, int englishRole, int localRole) const;
    // Runs `step` now on the store's thread, or queued there from another.
    template <class Step>
    void onOwnThread(Step step);

    QSharedPointer<QStandardItemModel> m_spTable;
    QString m_language;
    bool m_isReceiver = false; // the program's instance, which the preset readers reach
};
