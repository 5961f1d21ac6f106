#pragma once

// CFavoritePresets: the user's favourite presets as the film strip keeps
// them. Every change is written to the favourites file at once (atomically),
// so favourites survive a crash or a killed program.

#include <QObject>
#include <QString>
#include <QStringList>

class CFavoritePresets : public QObject
{
    Q_OBJECT
public:
    // Reads the favourites file.
    explicit CFavoritePresets(QObject* parent = nullptr);

    const QStringList& ids() const { return m_ids; }
    bool contains(const QString& id) const { return m_ids.contains(id); }

    // Marks or unmarks `id` and saves when the list changed; false when the
    // file could not be written (the list changes anyway, and the next
    // change tries again).
    bool setFavorite(const QString& id, bool favorite);
    // Replaces the whole list (a new order, for example) and saves it.
    bool setIds(const QStringList& ids);

signals:
    void changed();

private:
    bool save();

    QStringList m_ids;
};
