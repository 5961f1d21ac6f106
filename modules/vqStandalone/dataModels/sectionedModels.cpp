/*
 * Turns film lists into models for tree combo boxes. The two film model functions pass translated
 * titles and lists to appendSections, which makes the header rows, their children and one column
 * model per list. TrademarkedFilmModel changes names only as they are read for display, so the
 * stored items keep the plain text.
 */
#include "sectionedModels.h"

#include "catalogueTables.h"

#include <QCoreApplication>

namespace CTintoraModels {

namespace {

const QColor kEntryBackground(31, 31, 31, 255);

QString title(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

} // namespace

QStandardItemModel* createColumnModel(const NameIdList& entries, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const auto& [name, id] : entries) {
        auto* choice = new QStandardItem(name);
        choice->setData(id, kIdRole);
        choice->setEditable(false);
        auto* shadow = new QStandardItem(name);
        shadow->setEditable(false);
        shadow->setSelectable(false);
        // The model takes ownership of both items. Three entries give two rows by three columns.
        model->appendColumn({choice, shadow});
    }
    return model;
}

// What the identifier role holds depends on the row: an entry has its identifier, a header with
// entries has a QObject pointer to its column model, and a header without a list has nothing. That
// last header skips the rest of the loop and so stays selectable, being itself the choice.
void appendSections(QStandardItemModel* model, const SectionList& sections, QObject* parent)
{
    for (const SSection& section : sections) {
        auto* header = new QStandardItem(section.title);
        model->appendRow(header);
        if (!section.entries)
            continue;
        for (const auto& [name, id] : *section.entries) {
            auto* entry = new QStandardItem(name);
            entry->setEditable(false);
            entry->setData(id, kIdRole);
            entry->setBackground(QBrush(kEntryBackground));
            header->appendRow(entry);
        }
        // Without a parent the columns go with the model, so they are never lost.
        QObject* columns = createColumnModel(*section.entries, parent ? parent : model);
        header->setData(QVariant::fromValue(columns), kIdRole);
        header->setSelectable(false);
    }
}

const QString& asShotTitle()
{
    // Translated at the first call and then kept, so a translator installed later does not change
    // it.
    static const QString text = title(Tables::Titles::asShot);
    return text;
}

const QString& defaultBlackAndWhiteTitle()
{
    static const QString text = title(Tables::Titles::defaultBW);
    return text;
}

TrademarkedFilmModel* colorFilmModel(QObject* parent)
{
    auto* model = new TrademarkedFilmModel(parent);
    appendSections(model,
                   {{asShotTitle(), std::nullopt},
                    {title(Tables::Titles::digital), digitalFilms()},
                    {title(Tables::Titles::cinematic), cinematicFilms()},
                    {title(Tables::Titles::positive), positiveFilms()},
                    {title(Tables::Titles::negative), negativeFilms()}},
                   parent);
    return model;
}

TrademarkedFilmModel* blackAndWhiteFilmModel(QObject* parent)
{
    auto* model = new TrademarkedFilmModel(parent);
    appendSections(
        model,
        {{defaultBlackAndWhiteTitle(), std::nullopt}, {title(Tables::Titles::blackAndWhite), blackAndWhiteFilms()}},
        parent);
    return model;
}

} // namespace CTintoraModels

TrademarkedFilmModel::~TrademarkedFilmModel() = default;

QVariant TrademarkedFilmModel::data(const QModelIndex& index, int role) const
{
    QVariant value = QStandardItemModel::data(index, role);
    if (role != Qt::DisplayRole || !value.isValid())
        return value;
    static const QString maker = QStringLiteral("Fujifilm");
    static const QString marked = QStringLiteral("Fujifilm\u2122");
    static const QString twice = QStringLiteral("Fujifilm\u2122\u2122");
    QString text = value.toString();
    // A name stored without the sign gains it here. A name that already has it now has two, which
    // the next replacement reduces to one, so both forms display alike.
    text.replace(maker, marked);
    text.replace(twice, marked);
    return text;
}
