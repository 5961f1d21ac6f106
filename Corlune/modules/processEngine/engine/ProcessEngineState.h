#pragma once

// The document state of the open image as one blob, for undo: both sides'
// parameters, the orientation, the horizon and the snapshots. Restoring a
// blob writes them back, waits for the rotation it needs and re-renders what
// changed. The parameters also come as Lua text without their default values,
// for tools and tests. Main thread.

#include <QByteArray>
#include <QString>

class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CProcessEngineParameters;
class CProcessEnginePreviews;
class CProcessEngineRotation;
class CProcessEngineSnapshots;

class CProcessEngineState final
{
public:
    CProcessEngineState(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                        CProcessEnginePreviews& previews, CProcessEngineRotation& rotation,
                        CProcessEngineParameters& parameters, CProcessEngineSnapshots& snapshots);

    // Empty without an image.
    QByteArray serialize() const;
    // stepText names the undo step; a snapshot step re-renders the before
    // side. reload re-renders the after side.
    void deserialize(const QByteArray& data, bool reload, const QString& stepText);
    // The blobs hold equal before and after parameters.
    bool equal(const QByteArray& first, const QByteArray& second) const;
    // The after parameters or the orientation differ (or a blob is not one).
    bool isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const;

    // Empty without an image.
    QString beforeDictionaryText() const;
    QString afterDictionaryText() const;

private:
    CProcessEngineJobsPool* pool() const;

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    CProcessEnginePreviews& m_previews;
    CProcessEngineRotation& m_rotation;
    CProcessEngineParameters& m_parameters;
    CProcessEngineSnapshots& m_snapshots;
};
