/*
 * Answers where a node stands in the tree from its parent link and child list; nothing is cached,
 * so a rename or move needs no update of stored paths or rows.
 */
#include "FolderNode.h"

QString SFolderNode::path() const
{
    if (kind == EKind::Root)
        return {};
    if (isVolume() || !parent)
        return name;
    const QString above = parent->path();
    // The system root already ends in a separator: "/" and "home" give "/home", while "/home" and
    // "a" give "/home/a".
    return above.endsWith('/') ? above + name : above + '/' + name;
}

int SFolderNode::row() const
{
    if (!parent)
        return -1;
    const auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    }
    return -1;
}

const SFolderNode* SFolderNode::volume() const
{
    const SFolderNode* node = this;
    while (node && !node->isVolume())
        node = node->parent;
    return node;
}

SFolderNode* SFolderNode::child(const QString& childName) const
{
    for (const auto& node : children) {
        if (node->name == childName)
            return node.get();
    }
    return nullptr;
}
