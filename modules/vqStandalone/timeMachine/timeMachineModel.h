#pragma once

// The time machine's decades: per decade a display name, the ids of its films
// and its historical events. One row per decade; each row carries two
// sub-models (films, events) that the film strip, the history panel and the
// event overlay read through the roles below.

#include <QAbstractListModel>
#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QStringList>

namespace TimeMachineRoles {
// Decade rows.
constexpr int kDecadeName = Qt::UserRole + 1;        // QString
constexpr int kDecadeFilmCount = Qt::UserRole + 2;   // int
constexpr int kDecadeFilmsModel = Qt::UserRole + 3;  // QStandardItemModel*
constexpr int kDecadeEventsModel = Qt::UserRole + 4; // QStandardItemModel*
// Items of a films sub-model.
constexpr int kFilmId = Qt::UserRole + 1; // QString
// Items of an events sub-model.
constexpr int kEventTitle = Qt::UserRole + 1;       // QString
constexpr int kEventDescription = Qt::UserRole + 2; // QString
constexpr int kEventCopyright = Qt::UserRole + 3;   // QString
constexpr int kEventImage = Qt::UserRole + 4;       // QPixmap
constexpr int kEventThumbnail = Qt::UserRole + 5;   // QPixmap
constexpr int kEventFilms = Qt::UserRole + 6;       // QStringList
} // namespace TimeMachineRoles

// One event as read. The pictures are files, decoded only when a view first
// asks for them (the strip is built long before anyone opens an event).
struct HistoricalEvent
{
    QString title;
    QString description;
    QString copyright;
    QString imagePath;
    QString thumbnailPath;
    QStringList films;
};

// One decade; copies share the sub-models.
struct DecadeInfo
{
    DecadeInfo();

    void addFilm(const QString& filmId);
    void addEvent(const HistoricalEvent& event);

    QString name;
    QSharedPointer<QStandardItemModel> films;
    QSharedPointer<QStandardItemModel> events;
};

class CTimeMachineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    CTimeMachineModel();
    ~CTimeMachineModel() override;

    // Reads the program's own decades file (see timeMachineReader.h).
    void fill();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // No row-insertion notice: the model is filled before a view sees it.
    void appendDecade(const QString& name, const QStringList& films, const QList<HistoricalEvent>& events);
    // The decade of a valid index of this model, else null.
    const DecadeInfo* decadeAt(const QModelIndex& index) const;
    // The first decade with a film whose id starts with `filmId`, ignoring
    // case (so a base film also finds its variants); invalid when none.
    QModelIndex indexOfFilm(const QString& filmId) const;

private:
    QList<DecadeInfo> m_decades;
};
