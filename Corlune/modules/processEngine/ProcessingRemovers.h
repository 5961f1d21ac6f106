#pragma once

// Predicates with which the jobs pool drops work that a newer request makes
// useless. Both ignore the client's userData.

#include <processEngine/BaseTask.h>

#include <QStringList>

#include <optional>

// Selects image tasks by kind: one bit per kind (see bitForType). Mask 0
// selects only tasks of other types; mask 127 every image kind and nothing
// else.
class CImageProcessingRemover : public ITasksListPredicate
{
public:
    static constexpr int kAllImageKinds = 127;

    explicit CImageProcessingRemover(int mask);
    bool isTopTask(CBaseTask* task, const QVariant& userData) const override;

    // The kind bit of a task type; nullopt for types without one.
    static std::optional<int> bitForType(int type);
    // The kinds a new task of this type supersedes; nullopt when it
    // supersedes nothing.
    static std::optional<int> supersededBy(int type);

private:
    int m_mask;
};

// Selects queued preset thumbnails (type 800), never the one of the preset
// "default" nor priority thumbnails; with ids, only those presets' ones.
class ThumbnailProcessingRemover : public ITasksListPredicate
{
public:
    explicit ThumbnailProcessingRemover(const QStringList& presetIds = QStringList());
    bool isTopTask(CBaseTask* task, const QVariant& userData) const override;

private:
    QStringList m_presetIds;
};
