#pragma once

// CFilmModelBuilder feeds the film model with the items the preset readers
// find: the catalogue and the installed packs in the calling thread, the
// user's preset files on a pool worker. Each new item leaves as
// filmDataReady, queued to the model when sent from the worker; an id is
// sent once, and never when the model holds it already.

#include <vqPresets/presetsBaseReader.h>

#include <utilsDll/tasks/runnableItem.h>

#include <QPointer>
#include <QSet>
#include <QString>

class FilmModel;

class CFilmModelBuilder : public CQRunnableItem, public FilmItemReaderCallBack
{
    Q_OBJECT
public:
    explicit CFilmModelBuilder(FilmModel* model);
    ~CFilmModelBuilder() override;

    // The catalogue, then the installed packs, in the calling thread.
    void readCatalogue();
    void readPresetPacks();

    // Reader callbacks.
    bool accept(const QString& id) override;
    bool stop() override;
    void filmItemReaded(const FilmItem& item) override;

signals:
    void filmDataReady(const FilmItem& item);

protected:
    // The user's preset files; on the first launch old files are upgraded
    // in place (backed up first) before they are read.
    void runItem() override;

private:
    void readUserPresetFile(const QString& path);

    QPointer<FilmModel> m_model;
    QSet<QString> m_emittedIds;
};
