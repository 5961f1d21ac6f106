#pragma once

// The history page's list of a decade's film-history events: per event a
// picture, a title, a shortened description and a button per matching film.

#include <QListWidget>
#include <QModelIndex>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;

// Maps a film identifier to the film's display name.
using FilmNameFunction = std::function<QString(const QString& filmId)>;

namespace HistoryEventRoles {
constexpr int kTitle = Qt::UserRole + 1;
constexpr int kDescription = Qt::UserRole + 2;
constexpr int kThumbnail = Qt::UserRole + 5;
constexpr int kFilmIds = Qt::UserRole + 6;
} // namespace HistoryEventRoles

// The widget of one event.
class HistoryEventWidgetItem : public QWidget
{
    Q_OBJECT
public:
    HistoryEventWidgetItem(const QModelIndex& index, const FilmNameFunction& filmName, bool isLast, QWidget* parent);
    ~HistoryEventWidgetItem() override;

    // A film button shows at most this width of its name, unless it is the odd last one.
    static constexpr int kFilmButtonTextWidth = 90;

signals:
    void itemClicked(const QModelIndex& index);
    void filmClicked(const QString& filmId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillContent(const FilmNameFunction& filmName);
    void fitPicture();

    struct SData;
    std::unique_ptr<SData> m_data;
};

class HistoryEventWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit HistoryEventWidget(QWidget* parent = nullptr);
    ~HistoryEventWidget() override;

    // Replaces the list with the events of `events`, one row each. The model must
    // outlive the items.
    void setEvents(const QAbstractItemModel* events, const FilmNameFunction& filmName);

signals:
    void historyItemClicked(const QModelIndex& index);
    void filmClicked(const QString& filmId);
};
