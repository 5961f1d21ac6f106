#pragma once

// The main program's side of the record exchanged with the photo-editing
// host: typed entries by key. The record file and its pixel file are read and
// written by the inter-process exchange; this side answers the questions the
// application asks of it.

#include <QHash>
#include <QString>
#include <QVariant>

namespace QOV_ztnv7 {

class PhotoshopClientDataStructure
{
public:
    enum ValueType
    {
        TypeInt32,
        TypeDouble,
        TypeString,
        TypeByteArray,
    };
    struct Entry
    {
        ValueType type = TypeString;
        QVariant value;
    };

    void setValue(const QString& key, ValueType type, const QVariant& value) { m_entries.insert(key, {type, value}); }
    bool contains(const QString& key) const { return m_entries.contains(key); }
    void clear() { m_entries.clear(); }
    // The entry's text, or `defaultValue` when absent.
    QString stringValue(const QString& key, const QString& defaultValue = QString()) const;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }

    // Whether the program shows its window: true unless "showUI" holds a
    // 32-bit integer other than 0.
    bool isUIRequested() const;

private:
    QHash<QString, Entry> m_entries;
    QString m_filePath;
};

} // namespace QOV_ztnv7
