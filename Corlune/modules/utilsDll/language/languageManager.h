#pragma once

// The interface language. The languages on offer are the product
// translation files in the ":/translations/" resource folder ("qov_<abbr>.qm",
// each naming itself with "language name" and "language number" in the
// context "CLanguageManager"). The chosen language is kept as a Windows
// language id (LCID) under "QovAppLanguage"; a change is stored at once and
// takes effect at the next start. Main thread only.

#include "languageTable.h"

#include <utilsDll/tasks/singleton.h>
#include <utilsDll/utilsDllExport.h>

#include <QObject>

class QAbstractItemModel;

namespace QOV_ztnv7 {

class CLanguageManager;

} // namespace QOV_ztnv7

template <>
UTILSDLL_EXPORT QOV_ztnv7::CLanguageManager& Singleton<QOV_ztnv7::CLanguageManager>::instance();

namespace QOV_ztnv7 {

UTILSDLL_EXPORT extern const QString kAppLanguageKey; // "QovAppLanguage"
inline constexpr quint32 kEnglishLanguageId = 1033;
inline constexpr quint32 kNoLanguageLoaded = 0xFFFFFFFFu;

class UTILSDLL_EXPORT CLanguageManager : public QObject, public Singleton<CLanguageManager>
{
    Q_OBJECT
    friend class Singleton<CLanguageManager>;

public:
    // Model columns.
    enum Column
    {
        NameColumn = 0,
        NumberColumn = 1,
        PathColumn = 2,
        AbbreviationColumn = 3,
    };

    static CLanguageManager& getInstance();

    // Builds the model if needed and installs the product translation and
    // Qt's own translation of the stored language, and makes it the default
    // locale. Does nothing when no file offers the stored language.
    void loadLanguageForApp();
    // Builds the model once from the translation files.
    void loadLanguages();

    QAbstractItemModel* model();

    // Index of the stored language's row, or -1.
    int currentLanguageIndex() const;
    int getLanguageIndexFromId(int id) const;
    // Abbreviation of the stored language's row ("de", "zh_CN"); empty when
    // no row matches.
    QString currentLanguageAbbrv() const;
    // Code of the stored language for web services: "de", "fr", "ja",
    // "zh-CN", otherwise "en". Independent of the model.
    QString settingsAbbrv() const;
    // Column count of the model: 4 once built, 0 before.
    int langCount() const;
    // The language installed by loadLanguageForApp(); kNoLanguageLoaded
    // before.
    quint32 loadedLanguageID() const;

signals:
    void languageChanged();

public slots:
    // Stores the language of a model row for the next start. False when it
    // is already the stored one or the row does not exist.
    bool changeLanguage(int row);
    // Stores English unless it is already stored.
    void resetToEnglish();

private:
    CLanguageManager();
    ~CLanguageManager() override;

    quint32 currentLanguageNumber() const;
    void setCurrentLanguageNumber(quint32 id);
    void createLanguageModel(const QStringList& names, const QStringList& numbers, const QStringList& paths,
                             const QStringList& abbreviations);
    int rowOfLanguage(quint32 id) const;

    CLanguageTable m_model;
    quint32 m_loadedLanguageId = kNoLanguageLoaded;
};

} // namespace QOV_ztnv7
