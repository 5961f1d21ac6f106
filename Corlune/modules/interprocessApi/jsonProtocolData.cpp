/*
 * Converts a message between its in-memory form and the two-element JSON array sent over the link.
 * addKey checks a value's type before it enters the payload, and getKey checks it again when it is
 * taken out. fromByteArray looks only at the envelope and its header, so a payload value of an
 * unusable shape does not refuse the message; it surfaces later as an invalid QVariant from
 * getKey.
 */
#include "jsonProtocolData.h"

#include <loggerSupport/qovLog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace IPC {

namespace {

const QString kDataIdKey = QStringLiteral("_JsonDataId");
const QString kVersionKey = QStringLiteral("_JsonCommandVersion");
const QString kPriorityKey = QStringLiteral("_JsonCommandPriority");

// An empty optional means a refused type, which is distinct from JSON null, the result for an
// invalid QVariant.
std::optional<QJsonValue> toJson(const QVariant& value)
{
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    // Int is widened, so a value added as int 5 is read back by getKey as qlonglong 5.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    default:
        return std::nullopt;
    }
}

// Invalid for null and for every shape the protocol does not use.
QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toVariant(); // qlonglong for whole numbers, double otherwise
    case QJsonValue::Array: {
        QStringList texts;
        for (const QJsonValue& element : value.toArray()) {
            // One element that is not text voids the whole list instead of being skipped; an empty
            // array still gives a valid empty list.
            if (!element.isString())
                return QVariant();
            texts.append(element.toString());
        }
        return texts;
    }
    default:
        return QVariant();
    }
}

} // namespace

CJSonProtocolData::CJSonProtocolData(const QString& dataId, int priority, const QJsonObject& payload)
    : m_strDataId(dataId)
    , m_nPriority(priority)
    , m_strVersion(kProtocolVersion)
    , m_payload(payload)
{
    ASSERT_X(!dataId.isEmpty(), "empty data id");
}

QByteArray CJSonProtocolData::toByteArray() const
{
    QJsonObject header;
    header.insert(kDataIdKey, m_strDataId);
    header.insert(kVersionKey, m_strVersion);
    header.insert(kPriorityKey, m_nPriority);
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not affect the
    // bytes.
    return QJsonDocument(QJsonArray{header, m_payload}).toJson(QJsonDocument::Indented);
}

std::unique_ptr<CJSonProtocolData> CJSonProtocolData::fromByteArray(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return nullptr;
    const QJsonArray envelope = document.array();
    ASSERT_X_RETURN_VALUE(envelope.size() == 2, "invalid JSON data size", nullptr);
    // toObject gives an empty object when the first element is not one, so the key check below
    // refuses that case too.
    const QJsonObject header = envelope.first().toObject();
    ASSERT_X_RETURN_VALUE(header.contains(kDataIdKey) && header.contains(kVersionKey) && header.contains(kPriorityKey),
                          "invalid JSON data format", nullptr);
    ASSERT_X_RETURN_VALUE(header.value(kVersionKey).toString() == kProtocolVersion, "wrong protocol version", nullptr);
    const QString dataId = header.value(kDataIdKey).toString();
    if (dataId.isEmpty())
        return nullptr;
    // A priority that is not a whole number in int range falls back to 0, and a second element
    // that is not an object becomes an empty payload; neither refuses the message.
    return std::make_unique<CJSonProtocolData>(dataId, header.value(kPriorityKey).toInt(0), envelope.last().toObject());
}

bool CJSonProtocolData::addKey(const QString& key, const QVariant& value)
{
    ASSERT_X_RETURN_VALUE(!key.isEmpty(), "empty JSON key", false);
    const std::optional<QJsonValue> json = toJson(value);
    ASSERT_X_RETURN_VALUE(json.has_value(), "value type not used by the protocol: " << value.typeName(), false);
    // A key that is already there gets the new value.
    m_payload.insert(key, *json);
    return true;
}

void CJSonProtocolData::removeKey(const QString& key)
{
    m_payload.remove(key);
}

QVariant CJSonProtocolData::getKey(const QString& key, bool* present) const
{
    const auto found = m_payload.constFind(key);
    if (present)
        *present = found != m_payload.constEnd();
    return found == m_payload.constEnd() ? QVariant() : fromJson(*found);
}

bool CJSonProtocolData::hasKey(const QString& key) const
{
    return m_payload.contains(key);
}

int CJSonProtocolData::keyCount() const
{
    return static_cast<int>(m_payload.size());
}

QStringList CJSonProtocolData::keys() const
{
    return m_payload.keys();
}

void CJSonProtocolData::clear()
{
    m_payload = QJsonObject();
}

} // namespace IPC
