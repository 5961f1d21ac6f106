#pragma once

// Two-level item models for tree combo boxes: each section is a header row
// whose children are the entries of its list, and which carries in the
// identifier role a "column model" of its entries for the combo's popup.

#include "filmLists.h"

#include <QList>
#include <QStandardItemModel>

#include <optional>

namespace CTintoraModels {

// Every catalogue model keeps the value the engine receives here.
constexpr int kIdRole = Qt::UserRole + 1;

// A section: its title (already translated) and, unless it stands for one
// choice without an identifier, its entries.
struct SSection
{
    QString title;
    std::optional<NameIdList> entries;
};
using SectionList = QList<SSection>;

// The entries as a model of two rows and one column per entry: row 0 holds the
// name and identifier, row 1 the name again, not selectable.
QStandardItemModel* createColumnModel(const NameIdList& entries, QObject* parent);

// Appends one top-level row per section to `model`; column models get `parent`.
void appendSections(QStandardItemModel* model, const SectionList& sections, QObject* parent);

} // namespace CTintoraModels

// Shows the trademark sign after every "Fujifilm" of its display texts.
class TrademarkedFilmModel : public QStandardItemModel
{
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;
    ~TrademarkedFilmModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

namespace CTintoraModels {

// The film combos of the settings panel: colour and black-and-white renderings.
TrademarkedFilmModel* colorFilmModel(QObject* parent);
TrademarkedFilmModel* blackAndWhiteFilmModel(QObject* parent);

// Section titles translated once, at first use.
const QString& asShotTitle();
const QString& defaultBlackAndWhiteTitle();

} // namespace CTintoraModels
