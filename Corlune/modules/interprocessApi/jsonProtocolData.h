#pragma once

// One message of the link: a header (kind, protocol version, priority) and a
// payload of named values, written as the JSON envelope
// [ {"_JsonCommandPriority", "_JsonCommandVersion", "_JsonDataId"}, {payload} ]
// in Qt's indented form. Only the value types the protocol uses travel: text,
// list of texts, whole number, flag, number, and null; anything else is
// refused on writing and on reading, so a peer cannot make us decode
// arbitrary types.

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace IPC {

// The protocol version both programs must speak: the program's version.
inline const QString kProtocolVersion = QStringLiteral("7.11.0.566");

class CJSonProtocolData
{
public:
    // An empty message, for containers; it has no kind.
    CJSonProtocolData()
        : m_strVersion(kProtocolVersion)
    {
    }
    explicit CJSonProtocolData(const QString& dataId, int priority = 0, const QJsonObject& payload = QJsonObject());

    const QString& getDataId() const { return m_strDataId; }
    int getPriority() const { return m_nPriority; }
    const QString& getVersion() const { return m_strVersion; }
    const QJsonObject& payload() const { return m_payload; }

    QByteArray toByteArray() const;
    // Null for bytes that are not an envelope of this protocol version.
    static std::unique_ptr<CJSonProtocolData> fromByteArray(const QByteArray& bytes);

    // False (nothing stored) for an empty key or a value of another type.
    bool addKey(const QString& key, const QVariant& value);
    void removeKey(const QString& key);
    // Invalid for a missing key, JSON null or a value of another type;
    // *present tells whether the key is there at all.
    QVariant getKey(const QString& key, bool* present = nullptr) const;
    bool hasKey(const QString& key) const;
    int keyCount() const;
    QStringList keys() const;
    void clear();

private:
    QString m_strDataId;
    int m_nPriority = 0;
    QString m_strVersion;
    QJsonObject m_payload;
};

} // namespace IPC

Q_DECLARE_METATYPE(IPC::CJSonProtocolData)
