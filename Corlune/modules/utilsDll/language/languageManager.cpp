/*
 * Finds the translations embedded in the program, keeps them as a table with one row per language,
 * and installs the translators for the language stored in the settings. The stored language number
 * links the parts: it is looked up in the table, and the row found gives the file path and the
 * abbreviation. loadLanguageForApp fills the table itself, but the other row lookups need
 * loadLanguages or createLanguageModel to have run. Changing the language only stores the number
 * and emits languageChanged; the installed translators stay as they are until loadLanguageForApp
 * runs.
 */
#include "languageManager.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTranslator>

template <>
QOV_ztnv7::CLanguageManager& Singleton<QOV_ztnv7::CLanguageManager>::instance()
{
    static QOV_ztnv7::CLanguageManager manager;
    return manager;
}

namespace QOV_ztnv7 {

const QString kAppLanguageKey = QStringLiteral("QovAppLanguage");

namespace {

// The trailing slash matters, because file names are appended to this text directly.
const QString kTranslationsFolder = QStringLiteral(":/translations/");
const char* const kContext = "CLanguageManager";

// The text between the last "qov_" and the last "." of a file name.
QString abbreviationOf(const QString& fileName)
{
    // The 4 is the length of "qov_". For "qov_de.qm" start is 4 and dot is 6, so mid(4, 2) gives
    // "de".
    const qsizetype start = fileName.lastIndexOf(QLatin1String("qov_")) + 4;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return fileName.mid(start, dot - start);
}

} // namespace

CLanguageManager::CLanguageManager() = default;
CLanguageManager::~CLanguageManager() = default;

CLanguageManager& CLanguageManager::getInstance()
{
    return Singleton<CLanguageManager>::instance();
}

// Each file is loaded into a temporary translator that is never installed, just to ask it for its
// own language name and number.
void CLanguageManager::loadLanguages()
{
    if (m_model.isFilled())
        return;

    QStringList names, numbers, paths, abbreviations;
    const QStringList files =
        QDir(kTranslationsFolder).entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        QTranslator translator;
        const QString path = kTranslationsFolder + file;
        if (!translator.load(path))
            continue;
        const QString name = translator.translate(kContext, "language name");
        const QString number = translator.translate(kContext, "language number");
        // The "*.qm" filter also lets through files without these two texts, such as Qt's own
        // translations; translate() gives an empty string for them. Skipping before the first
        // append keeps the four lists the same length.
        if (name.isEmpty() || number.isEmpty())
            continue;
        names << name;
        numbers << number;
        paths << path;
        abbreviations << abbreviationOf(file);
    }
    createLanguageModel(names, numbers, paths, abbreviations);
}

void CLanguageManager::createLanguageModel(const QStringList& names, const QStringList& numbers,
                                           const QStringList& paths, const QStringList& abbreviations)
{
    if (m_model.isFilled())
        return;
    // The lists are parallel, so one index must be valid in all four; at() does not accept an
    // index past the end.
    if (names.size() != numbers.size() || names.size() != paths.size() || names.size() != abbreviations.size())
        return;
    QList<QStringList> rows;
    rows.reserve(names.size());
    for (qsizetype row = 0; row < names.size(); ++row) {
        QStringList cells(CLanguageTable::kColumnCount);
        cells[NameColumn] = names.at(row);
        cells[NumberColumn] = numbers.at(row);
        cells[PathColumn] = paths.at(row);
        cells[AbbreviationColumn] = abbreviations.at(row);
        rows << cells;
    }
    m_model.setRows(rows);
}

void CLanguageManager::loadLanguageForApp()
{
    loadLanguages();
    const quint32 language = currentLanguageNumber();
    const int row = rowOfLanguage(language);
    if (row < 0) {
        LOG_W("No translation for language " << language);
        return;
    }

    // The application object must exist by now: it becomes the parent that deletes the
    // translators, and installTranslator needs it.
    QCoreApplication* app = QCoreApplication::instance();
    auto* translator = new QTranslator(app);
    const QString path = m_model.text(row, PathColumn);
    if (!translator->load(path))
        LOG_E("Cannot load translation " << path);
    QCoreApplication::installTranslator(translator);

    const QString abbreviation = m_model.text(row, AbbreviationColumn);
    const QString qtTranslation = QStringLiteral(":/translations/qtbase_%1.qm").arg(abbreviation);
    if (QFile::exists(qtTranslation)) {
        auto* qtTranslator = new QTranslator(app);
        if (qtTranslator->load(qtTranslation))
            QCoreApplication::installTranslator(qtTranslator);
    }
    // Parts of the program embed their own texts of the language as "<part>_<abbreviation>.qm"
    // (the catalogue's names, for one).
    const QStringList parts =
        QDir(kTranslationsFolder).entryList({QStringLiteral("*_%1.qm").arg(abbreviation)}, QDir::Files, QDir::Name);
    for (const QString& part : parts) {
        // For "de" the pattern "*_de.qm" also matches "qov_de.qm" and "qtbase_de.qm", which were
        // dealt with above. Qt asks the translator installed last first, so a part's text wins
        // over the same entry in those two.
        if (part.startsWith(QLatin1String("qov_")) || part.startsWith(QLatin1String("qtbase_")))
            continue;
        auto* partTranslator = new QTranslator(app);
        if (partTranslator->load(kTranslationsFolder + part))
            QCoreApplication::installTranslator(partTranslator);
        else
            delete partTranslator;
    }

    m_loadedLanguageId = language;
    QLocale::setDefault(QLocale(abbreviation));
    LOG_I("Interface language: " << abbreviation << " (" << language << ")");
}

QAbstractItemModel* CLanguageManager::model()
{
    return &m_model;
}

int CLanguageManager::rowOfLanguage(quint32 id) const
{
    for (int row = 0; row < m_model.rowCount(); ++row) {
        bool ok = false;
        // toUInt gives 0 for text that is not a number, so without the ok check such a row would
        // match id 0.
        if (m_model.text(row, NumberColumn).toUInt(&ok) == id && ok)
            return row;
    }
    return -1;
}

int CLanguageManager::currentLanguageIndex() const
{
    return rowOfLanguage(currentLanguageNumber());
}

int CLanguageManager::getLanguageIndexFromId(int id) const
{
    // A negative id is refused before the cast, which would turn -1 into 4294967295.
    return id < 0 ? -1 : rowOfLanguage(quint32(id));
}

QString CLanguageManager::currentLanguageAbbrv() const
{
    const int row = currentLanguageIndex();
    return row < 0 ? QString() : m_model.text(row, AbbreviationColumn);
}

QString CLanguageManager::settingsAbbrv() const
{
    // Works from the stored number alone, so it needs no filled table; a language not listed here
    // gives "en" even when it has a row.
    switch (currentLanguageNumber()) {
    case 1031:
        return QStringLiteral("de");
    case 1036:
        return QStringLiteral("fr");
    case 1041:
        return QStringLiteral("ja");
    case 2052:
        return QStringLiteral("zh-CN");
    default:
        return QStringLiteral("en");
    }
}

int CLanguageManager::langCount() const
{
    return m_model.columnCount();
}

quint32 CLanguageManager::loadedLanguageID() const
{
    return m_loadedLanguageId;
}

bool CLanguageManager::changeLanguage(int row)
{
    bool ok = false;
    const quint32 language = m_model.text(row, NumberColumn).toUInt(&ok);
    if (!ok) {
        // Storing nothing keeps the current language; a stored 0 would leave
        // the next start without any translation.
        LOG_W("No language in row " << row);
        return false;
    }
    // Choosing the current language again also returns false, with nothing stored and no signal.
    if (language == currentLanguageNumber())
        return false;
    // Stored before the signal, so that a slot asking for the current language gets the new one.
    setCurrentLanguageNumber(language);
    emit languageChanged();
    return true;
}

void CLanguageManager::resetToEnglish()
{
    if (currentLanguageNumber() == kEnglishLanguageId)
        return;
    setCurrentLanguageNumber(kEnglishLanguageId);
    emit languageChanged();
}

quint32 CLanguageManager::currentLanguageNumber() const
{
    const QVariant stored = CSettings().value(kAppLanguageKey);
    bool ok = false;
    const quint32 language = stored.toUInt(&ok);
    // A missing or non-numeric setting falls back to English, while a stored 0 converts and is
    // returned as 0.
    return ok ? language : kEnglishLanguageId;
}

void CLanguageManager::setCurrentLanguageNumber(quint32 id)
{
    CSettings().setValue(kAppLanguageKey, id);
}

} // namespace QOV_ztnv7
