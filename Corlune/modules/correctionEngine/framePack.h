#pragma once

#include <QHash>
#include <QString>

// The engine's frame catalogue (Resources/Frames.lua): which frames exist
// and whether each may lie outside the picture.
class CFramePack
{
public:
    // Reads a frame pack file; false (and an empty pack) when it is missing
    // or does not parse. Entries without a file or with a bad slice are
    // skipped, as the engine skips them.
    bool load(const QString& path);
    bool contains(const QString& frameId) const { return m_canBeOutside.contains(frameId); }
    // Whether the frame may be placed outside the picture; false for an
    // unknown frame.
    bool canBeOutside(const QString& frameId) const { return m_canBeOutside.value(frameId, false); }
    int count() const { return static_cast<int>(m_canBeOutside.size()); }

private:
    QHash<QString, bool> m_canBeOutside;
};

// The process-wide frame pack, loaded from the program's resources on first
// use.
const CFramePack& framePack();
// Whether the frame `frameId` may lie outside the picture; false for an
// empty or unknown name.
bool frameCanBeOutside(const QString& frameId);
