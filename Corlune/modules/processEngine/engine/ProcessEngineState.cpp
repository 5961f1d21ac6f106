/*
 * Turns the editing state of the open image into a byte array and back, and compares such arrays.
 * A blob is a QVariantHash written through QDataStream, in which each dictionary is stored as text
 * produced by the Lua serializer under a name. Restoring works in a fixed order: before
 * dictionary, horizon, after dictionary, snapshot table, rotation, and last the renders that the
 * step text or the reload flag ask for. The two comparisons read only the blobs and never touch
 * the open image.
 */
#include "ProcessEngineState.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"
#include "ProcessEngineParameters.h"
#include "ProcessEnginePreviews.h"
#include "ProcessEngineRotation.h"
#include "ProcessEngineSnapshots.h"

#include <processEngine/ProcessEngineJobsPool.h>

#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <Qov/LuaSerializer.h>

#include <QDataStream>
#include <QIODevice>
#include <QVariantHash>

#include <memory>
#include <optional>
#include <vector>

namespace {

// These strings are part of the blob format, so changing one makes existing blobs look as if the
// entry were missing. The first two serve twice: as the hash key and as the name inside the
// serialized text.
constexpr char kInitialKey[] = "initial";
constexpr char kResultKey[] = "result";
constexpr char kRotationKey[] = "currentImageRotation";
constexpr char kHorizonKey[] = "keystoningHorizon";
constexpr char kSnapshotKey[] = "snapshot";

// Any stream error discards whatever was read, so callers see a complete hash or an empty one. An
// empty byte array ends the same way, as an empty hash.
QVariantHash readBlob(const QByteArray& blob)
{
    QVariantHash hash;
    QDataStream stream(blob);
    stream >> hash;
    if (stream.status() != QDataStream::Ok)
        return QVariantHash();
    return hash;
}

// The dictionary written under name in the text; nullopt when absent or not
// a dictionary.
std::optional<Qov::Dictionary> readDictionary(Qov::LuaSerializer& serializer, const char* name, const QString& text)
{
    const std::string utf8 = text.toStdString();
    const std::unique_ptr<Qov::Value> value = serializer.Read(name, utf8);
    // A failed read and a value of another type give the same result, so callers have a single
    // failure case to handle.
    if (!value || value->Type() != Qov::ValueType::kDictionary)
        return std::nullopt;
    return value->AsDictionary();
}

// The name becomes part of the text, and readDictionary must be given the same one to find the
// dictionary again.
QString writeDictionary(const char* name, const Qov::Dictionary& dictionary)
{
    Qov::LuaSerializer serializer(0);
    std::string text;
    serializer.Write(name, Qov::Value(dictionary), text);
    return QString::fromStdString(text);
}

// The id is the map key, so every text can share the one fixed name that snapshotsFromVariantMap
// reads back.
QVariantMap snapshotsToVariantMap(const QHash<QUuid, Qov::Dictionary>& snapshots)
{
    QVariantMap map;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it)
        map.insert(it.key().toString(), writeDictionary("name", it.value()));
    return map;
}

QHash<QUuid, Qov::Dictionary> snapshotsFromVariantMap(const QVariantMap& map)
{
    QHash<QUuid, Qov::Dictionary> snapshots;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Qov::LuaSerializer serializer(0);
        // An entry whose text yields no dictionary is skipped, and the rest of the table is still
        // restored.
        if (const auto dictionary = readDictionary(serializer, "name", it.value().toString()))
            snapshots.insert(QUuid::fromString(it.key()), *dictionary);
    }
    return snapshots;
}

} // namespace

CProcessEngineState::CProcessEngineState(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                                         CProcessEnginePreviews& previews, CProcessEngineRotation& rotation,
                                         CProcessEngineParameters& parameters, CProcessEngineSnapshots& snapshots)
    : m_document(document)
    , m_queries(queries)
    , m_previews(previews)
    , m_rotation(rotation)
    , m_parameters(parameters)
    , m_snapshots(snapshots)
{
}

CProcessEngineJobsPool* CProcessEngineState::pool() const
{
    return m_document.pool();
}

// Without an image the result is an empty array. Read back, it has no keys, so
// isImageProcessingNeeded answers true for it and equal finds two of them equal.
QByteArray CProcessEngineState::serialize() const
{
    if (!pool())
        return QByteArray();
    QVariantHash hash;
    hash.insert(kInitialKey, writeDictionary(kInitialKey, pool()->beforeDictionary()));
    hash.insert(kResultKey, writeDictionary(kResultKey, pool()->afterDictionary()));
    hash.insert(kRotationKey, m_queries.currentImageRotation().toEngineString<QString>());
    hash.insert(kHorizonKey, m_queries.keystoningHorizon(false));
    hash.insert(kSnapshotKey, snapshotsToVariantMap(m_snapshots.table()));
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream << hash;
    return blob;
}

// Overwrites the state of the open image with the blob's. Where the asserts let execution go on, a
// dictionary that cannot be read is replaced by an empty one instead of leaving the current one in
// place.
void CProcessEngineState::deserialize(const QByteArray& data, bool reload, const QString& stepText)
{
    if (!pool())
        return;
    const QVariantHash hash = readBlob(data);
    ASSERT(hash.contains(kInitialKey));
    Qov::LuaSerializer serializer(0);
    pool()->setBeforeDictionary(
        readDictionary(serializer, kInitialKey, hash.value(kInitialKey).toString()).value_or(Qov::Dictionary()));

    ASSERT(hash.contains(kHorizonKey));
    m_parameters.setKeystoningHorizon(hash.value(kHorizonKey).toDouble(), false);

    ASSERT(hash.contains(kResultKey));
    // Taken before the after dictionary is replaced, because the comparison and the pending
    // dictionary below both need the old one.
    const Qov::Dictionary previous = pool()->afterDictionary();
    const Qov::Dictionary restored =
        readDictionary(serializer, kResultKey, hash.value(kResultKey).toString()).value_or(Qov::Dictionary());
    pool()->setAfterDictionary(restored);
    if (!(previous == restored)) {
        pool()->recalculateDefaultCropRect();
        const std::string previousTool = previous.GetValueForKey("ActiveCorrectionID").AsString();
        const std::string newTool = restored.GetValueForKey("ActiveCorrectionID").AsString();
        // Stepping from no active tool to tool A keeps the previous dictionary as the pending one;
        // stepping from A back to none empties it; staying on A leaves it alone. The assert states
        // that a step does not lead straight from one tool to another.
        if (previousTool != newTool) {
            if (!newTool.empty()) {
                pool()->setPendingDictionary(previous);
                ASSERT(previousTool.empty());
            } else {
                pool()->setPendingDictionary(Qov::Dictionary());
            }
        }
    }

    ASSERT(hash.contains(kSnapshotKey));
    m_snapshots.setTable(snapshotsFromVariantMap(hash.value(kSnapshotKey).toMap()));

    ASSERT(hash.contains(kRotationKey));
    const ImageOrientation target =
        ImageOrientation::fromEngineString(hash.value(kRotationKey).toString()).value_or(ImageOrientation());
    if (target != m_queries.currentImageRotation()) {
        // The waiter is connected before the rotation starts, so a completion signalled during the
        // call itself is not missed. Waiting begins only if the rotation reports that it started;
        // after that the after side is rendered in its new orientation.
        QOV_ztnv7::COperationCompletionWaiter waiter(true);
        if (!waiter.makeConnection(&m_rotation, &CProcessEngineRotation::rotationCompleted))
            LOG_E("cannot wait for the end of the rotation");
        if (m_rotation.rotateImageFromInitialState(target))
            waiter.startWaiting(-1);
        m_previews.reprocessSide(false, false);
    }

    // These steps change what the before side shows, so it needs a new size and render too. The
    // match is a case-sensitive substring: "Add snapshot 2" counts, "add snapshot" does not. One
    // match is enough, hence the break.
    for (const char* step : {"Add snapshot", "Apply snapshot", "Update snapshot"}) {
        if (stepText.contains(QLatin1String(step))) {
            m_rotation.announceBeforeSize();
            m_previews.reprocessSide(true, false);
            break;
        }
    }
    if (reload)
        m_previews.reprocessSide(false, false);
}

// Compares only the before and after dictionaries; blobs that differ just in rotation, horizon or
// snapshots count as equal.
bool CProcessEngineState::equal(const QByteArray& first, const QByteArray& second) const
{
    auto dictionariesOf = [](const QByteArray& blob) {
        std::vector<Qov::Dictionary> dictionaries;
        const QVariantHash hash = readBlob(blob);
        for (const char* key : {kInitialKey, kResultKey}) {
            if (!hash.contains(key))
                continue;
            Qov::LuaSerializer serializer(0);
            const auto dictionary = readDictionary(serializer, key, hash.value(key).toString());
            ASSERT(dictionary.has_value());
            if (dictionary)
                dictionaries.push_back(*dictionary);
        }
        return dictionaries;
    };
    const std::vector<Qov::Dictionary> a = dictionariesOf(first);
    const std::vector<Qov::Dictionary> b = dictionariesOf(second);
    // A blob with both dictionaries gives two entries and an empty blob none, so 2 against 0 is
    // already a difference. The check also keeps the index in the loop below valid for both
    // vectors.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

QString CProcessEngineState::beforeDictionaryText() const
{
    if (!pool())
        return QString();
    // Parameters at their defaults are left out, so the text lists what departs from them. It is
    // written under a name of its own, not one of the blob's keys.
    return writeDictionary("dictionary", pool()->removeDefaultParameters(pool()->beforeDictionary()));
}

QString CProcessEngineState::afterDictionaryText() const
{
    if (!pool())
        return QString();
    return writeDictionary("dictionary", pool()->removeDefaultParameters(pool()->afterDictionary()));
}

// Only the after dictionary and the rotation decide. The before dictionary has to be present but
// is not compared, and a change in horizon or snapshots alone gives false.
bool CProcessEngineState::isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const
{
    const QVariantHash oldHash = readBlob(oldState);
    const QVariantHash newHash = readBlob(newState);
    for (const QVariantHash* hash : {&oldHash, &newHash}) {
        // If either state is incomplete there is nothing reliable to compare, so the answer is to
        // process.
        if (!hash->contains(kInitialKey) || !hash->contains(kResultKey) || !hash->contains(kRotationKey))
            return true;
    }
    Qov::LuaSerializer serializer(0);
    const auto oldResult = readDictionary(serializer, kResultKey, oldHash.value(kResultKey).toString());
    ASSERT(oldResult.has_value());
    const auto newResult = readDictionary(serializer, kResultKey, newHash.value(kResultKey).toString());
    ASSERT(newResult.has_value());
    if (!(oldResult.value_or(Qov::Dictionary()) == newResult.value_or(Qov::Dictionary())))
        return true;
    // Rotations are compared as their stored text, without converting them to an orientation.
    return oldHash.value(kRotationKey).toString() != newHash.value(kRotationKey).toString();
}
