/*
 * Reads the decades XML in one forward pass and appends each finished decade to the model. The
 * outer loop recognises the elements of a decade and hands its lists to CReader, which moves the
 * same stream on to the list's end tag, so the loop carries on right behind it. Order matters
 * throughout: attributes and text can be read only while their token is current. Texts are picked
 * for one language during reading, so the model holds no others.
 */
#include "timeMachineReader.h"

#include "timeMachineModel.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/language/languageManager.h>

#include <QFile>
#include <QXmlStreamReader>

namespace TimeMachineUtils {

namespace {

// The languages the file carries texts for, in the order they are tested.
const QStringList& textLanguages()
{
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja"),
                                          QStringLiteral("fr"), QStringLiteral("zh_CN")};
    return languages;
}

// Works on the caller's stream by reference and shares its position; the stream must outlive the
// reader.
class CReader
{
public:
    CReader(QXmlStreamReader& xml, const QString& language, const QDir& imagesDir)
        : m_xml(xml)
        , m_language(language)
        , m_imagesDir(imagesDir)
    {
    }

    // For "de" the attribute name_de wins and plain name is the fallback. It reads the current
    // token's attributes, so it must be called on a start tag.
    QString localizedName() const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString localized = QStringLiteral("name_") + m_language;
        if (!m_language.isEmpty() && attributes.hasAttribute(localized))
            return attributes.value(localized).toString();
        return attributes.value(QStringLiteral("name")).toString();
    }

    // Expects the start tag of listElement to be current and leaves the stream on the matching end
    // tag. On any other token it returns an empty list without moving. The names collected are the
    // localized ones, and for a decade they become the film ids in the model.
    QStringList filmList(const QString& listElement)
    {
        QStringList films;
        if (!m_xml.isStartElement() || m_xml.name() != listElement)
            return films;
        while (readOn() && !isEndOf(listElement)) {
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("film"))
                films.append(localizedName());
        }
        return films;
    }

    // Called with the start tag of "events" current; each event() call consumes its element up to
    // the end tag.
    QList<HistoricalEvent> events()
    {
        QList<HistoricalEvent> list;
        while (readOn() && !isEndOf(QStringLiteral("events"))) {
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("event"))
                list.append(event());
        }
        return list;
    }

private:
    // False at the end of the document or on an error, so the loops built on it also end when the
    // file is cut short.
    bool readOn()
    {
        m_xml.readNext();
        return !m_xml.atEnd() && !m_xml.hasError();
    }

    bool isEndOf(const QString& name) const { return m_xml.isEndElement() && m_xml.name() == name; }

    // The text of the element whose start tag is current; empty when the
    // next token is its end tag.
    QString nextText()
    {
        m_xml.readNext();
        return m_xml.isCharacters() ? m_xml.text().toString() : QString();
    }

    // Collects the children in whatever order they come; a missing one leaves its field empty, and
    // unknown elements are passed over.
    HistoricalEvent event()
    {
        HistoricalEvent result;
        while (readOn() && !isEndOf(QStringLiteral("event"))) {
            if (!m_xml.isStartElement())
                continue;
            const QString name = m_xml.name().toString();
            // For an empty element nextText() has already consumed that element's end tag. This
            // does no harm, as the loop stops only at the end tag of "event".
            if (name == QLatin1String("image"))
                result.imagePath = picturePath(nextText());
            else if (name == QLatin1String("thumbnail"))
                result.thumbnailPath = picturePath(nextText());
            else if (name == QLatin1String("copyright"))
                result.copyright = nextText();
            else if (name == QLatin1String("event_films"))
                result.films = filmList(name);
            else if (isTextOfLanguage(name, QStringLiteral("title_")))
                result.title = nextText();
            else if (isTextOfLanguage(name, QStringLiteral("description_")))
                result.description = nextText();
        }
        return result;
    }

    // With language "de", "title_de" matches and "title_ja" is passed over. A language outside
    // textLanguages() matches nothing, so titles and descriptions stay empty, while
    // localizedName() still falls back to the plain name.
    bool isTextOfLanguage(const QString& name, const QString& prefix) const
    {
        if (!name.startsWith(prefix))
            return false;
        const QString suffix = name.mid(prefix.size());
        return textLanguages().contains(suffix) && suffix == m_language;
    }

    // An empty name must stay empty: filePath() would turn it into the directory's path, and the
    // model takes an empty path to mean no picture.
    QString picturePath(const QString& fileName) const
    {
        return fileName.isEmpty() ? QString() : m_imagesDir.filePath(fileName);
    }

    QXmlStreamReader& m_xml;
    const QString m_language;
    const QDir m_imagesDir;
};

} // namespace

void fillTimeMachineDataModel(CTimeMachineModel* model)
{
    // The language is asked once per process: a change of the interface
    // language reaches the time machine at the next start. Before the user
    // ever chose one the manager knows none: the texts are the English ones.
    static const QString language = [] {
        const QString current = QOV_ztnv7::CLanguageManager::getInstance().currentLanguageAbbrv();
        return current.isEmpty() ? QStringLiteral("en") : current;
    }();
    fillTimeMachineDataModel(model, QString::fromLatin1(kDecadesFile), language,
                             QOV_ztnv7::CStorageLocation::getTimeMachineImagesDir());
}

// Appends to whatever the model already holds. If the file can't be opened, the model stays as it
// was.
void fillTimeMachineDataModel(CTimeMachineModel* model, const QString& path, const QString& language,
                              const QDir& imagesDir)
{
    ASSERT_X_RETURN(model, "No model to fill");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_E("Cannot read decade info file: " << path);
        return;
    }
    // The stream reads from the file as it goes, so the file is declared first and is destroyed
    // last.
    QXmlStreamReader xml(&file);
    CReader reader(xml, language, imagesDir);
    // These three gather one decade between its start and end tags.
    QString name;
    QStringList films;
    QList<HistoricalEvent> events;
    // atEnd() is also true after an error, so an error met inside the reader ends this loop too.
    // Decades appended before it stay in the model.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            break;
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("decade")) {
                name = reader.localizedName();
                // Without clearing, a decade lacking one of its lists would take over the previous
                // decade's.
                films.clear();
                events.clear();
            } else if (xml.name() == QLatin1String("decade_films")) {
                films = reader.filmList(QStringLiteral("decade_films"));
            } else if (xml.name() == QLatin1String("events")) {
                events = reader.events();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("decade")) {
            // A reader error inside the decade leaves it unfinished: it is dropped.
            if (xml.hasError())
                break;
            ASSERT_X(!name.isEmpty(), "Decade name is empty");
            ASSERT_X(!films.isEmpty(), "Decade films list is empty");
            ASSERT_X(!events.isEmpty(), "Decade historical events list is empty");
            model->appendDecade(name, films, events);
        }
    }
}

} // namespace TimeMachineUtils
