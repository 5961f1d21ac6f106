/*
 * Connects the curve scene with the processing engine, the undo stack, presets and saved state.
 * The layers hold the only copy of the points, and every output is built from their positions().
 * Changes in the scene arrive as signals whose handlers send the curves, write an undo step or do
 * both; the public editing calls change a layer and then use the same handlers or
 * writeStateToUndoStack(). An undo step has to be written after the layer has changed, because it
 * records the points as they are at that moment.
 */
#include "ToneCurvesCorrection.h"

#include "ToneCurvesAreaLayer.h"
#include "ToneCurvesScene.h"
#include "ToneCurvesSettings.h"
#include "ToneCurvesValueArray.h"

#include <correctionEngine/presetDictionary.h>
#include <keys/interfaceConstants.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

class CToneCurvesCorrection::pimpl
{
public:
    // Not owned, and may be null: send() then does nothing.
    IProcessEngine* engine = nullptr;
    std::unique_ptr<ToneCurvesScene> scene = std::make_unique<ToneCurvesScene>();
    // The preset last applied; setFromPresetParams() goes back to the RGB channel only when this
    // changes.
    QString presetId = QStringLiteral("default");
};

namespace {

// Splits an undo code: the upper 20 bits name the operation and the low 12 the channel. A channel
// part of 0 stands for all channels, used with kUndoReset.
constexpr int kOperationMask = 0xFFFFF000;

bool touched(const ToneCurvesScene& scene)
{
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        if (!scene.layer(channel)->isDefault())
            return true;
    }
    return false;
}

} // namespace

CToneCurvesCorrection::CToneCurvesCorrection(IProcessEngine* engine, QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<pimpl>())
{
    m_d->engine = engine;
    ToneCurvesScene* scene = m_d->scene.get();
    // The two move signals share the work: this one sends the curve to the engine, the next only
    // writes the undo step and relies on the points having been sent already.
    connect(scene, &ToneCurvesScene::userMoveAnchor, this,
            [this](ToneCurvesChannel channel, int) { onChannelDataChanged(channel); });
    connect(scene, &ToneCurvesScene::userHasMovedAnchor, this,
            [this](ToneCurvesChannel channel, int) { onUserHasMovedAnchor(channel); });
    connect(scene, &ToneCurvesScene::beginAddNewPoint, this, &CToneCurvesCorrection::onChannelDataChanged);
    // A discarded draft changes the curve again, so the engine has to get the points without it.
    connect(scene, &ToneCurvesScene::discardDraftAnchor, this, &CToneCurvesCorrection::onChannelDataChanged);
    connect(scene, &ToneCurvesScene::endAddNewPoint, this, &CToneCurvesCorrection::onNewPointWasAdded);
    connect(scene, &ToneCurvesScene::pointWasRemoved, this, &CToneCurvesCorrection::onPointWasRemoved);
}

CToneCurvesCorrection::~CToneCurvesCorrection() = default;

ToneCurvesScene* CToneCurvesCorrection::scene() const
{
    return m_d->scene.get();
}

CToneCurvesSettings* CToneCurvesCorrection::createSettingsWidget(QWidget* parent)
{
    // The widget works on the scene owned here, so every widget made by this method edits the same
    // curves.
    auto* settings = new CToneCurvesSettings(m_d->scene.get(), parent);
    connect(settings, &CToneCurvesSettings::channelActivationRequired, this, &CToneCurvesCorrection::activateChannel);
    connect(settings, &CToneCurvesSettings::resetButtonClicked, this, &CToneCurvesCorrection::resetAnchorsNoParams);
    return settings;
}

QString CToneCurvesCorrection::channelName(int channel)
{
    switch (channel) {
    case RGB:
        // The context string is part of the key under which Qt looks up a translation; changing it
        // or the text loses the existing translations.
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "RGB");
    case Red:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Red");
    case Green:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Green");
    case Blue:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Blue");
    default:
        return {};
    }
}

QString CToneCurvesCorrection::undoText(int code)
{
    const int channel = code & ~kOperationMask;
    const QString name = channelName(channel);
    switch (code & kOperationMask) {
    case kUndoReset:
        return channel == 0 ? QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Reset all channels")
                            : QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Reset %1 channel").arg(name);
    case kUndoActivate:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Activate %1 channel").arg(name);
    case kUndoMove:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "%1 tone curve moved").arg(name);
    case kUndoAdd:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Add new point to %1 tone curve").arg(name);
    case kUndoRemove:
        return QCoreApplication::translate("CToneCurvesCorrection::pimpl", "Remove point from %1 tone curve").arg(name);
    default:
        return {};
    }
}

void CToneCurvesCorrection::writeStateToUndoStack(int code)
{
    const int channel = code & ~kOperationMask;
    const int operation = code & kOperationMask;
    const QString text = undoText(code);
    CUndoController& undo = CUndoController::instance();
    // These two steps have no single channel's points to attach, so they are created from the text
    // alone. All others carry the whole curve of their channel under its key, not just the point
    // that changed.
    if (operation == kUndoActivate || (operation == kUndoReset && channel == 0)) {
        undo.createUndoCommand(text);
        return;
    }
    CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    const Qov::ValueArray array = layer ? toneCurveValueArray(layer->positions()) : Qov::ValueArray();
    undo.pushUndoCommand(new CCECustomUndoCommand(text, toneCurveChannelKey(channel), Qov::Value(array)));
}

void CToneCurvesCorrection::send(int mask)
{
    // Nothing is queued: a change made while no picture is loaded reaches the engine only with a
    // later send.
    if (!m_d->engine || !m_d->engine->isPictureLoaded())
        return;
    // Decides between two ways of sending. While some channel differs from the identity, only
    // channels whose bits are all in the mask are sent. Once all are back at the identity, the
    // mask is ignored and every channel is sent: undoing the last change on Green sends the
    // identity for the other channels too.
    const bool anyTouched = touched(*m_d->scene);
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        if (anyTouched && (channel & mask) != channel)
            continue;
        const Qov::ValueArray array = anyTouched ? toneCurveValueArray(m_d->scene->layer(channel)->positions())
                                                 : toneCurveValueArray(identityToneCurvePoints());
        m_d->engine->onCEPropertyValueArrayChanged(toneCurveChannelKey(channel).stdString(), array);
    }
}

void CToneCurvesCorrection::sendDataToProcessEngine()
{
    send(kAllToneCurvesChannels);
}

StringsMap CToneCurvesCorrection::engineParams() const
{
    // Channels still at the identity are written as well, so the result describes the complete
    // state.
    Qov::Dictionary dictionary;
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        dictionary.SetValueForKey(toneCurveChannelKey(channel).stdString(),
                                  Qov::Value(toneCurveValueArray(m_d->scene->layer(channel)->positions())));
    }
    return CPresetDictionary::convertDictionaryToPresetParams(dictionary, nullptr);
}

void CToneCurvesCorrection::setFromPresetParams(const StringsMap& params, const StringsMap& overrides,
                                                const QString& presetId)
{
    // Only the curve keys are picked out; parameters that belong to other tools are left alone.
    StringsMap fromPreset;
    StringsMap fromOverrides;
    if (!params.isEmpty() || !overrides.isEmpty()) {
        for (ToneCurvesChannel channel : kToneCurvesChannels) {
            const QString key = toneCurveChannelKey(channel).qString();
            if (params.contains(key))
                fromPreset.insert(key, params.value(key));
            if (overrides.contains(key))
                fromOverrides.insert(key, overrides.value(key));
        }
    }
    const Qov::Dictionary dictionary = CPresetDictionary::convertPresetParamsToDictionary(fromPreset, fromOverrides);
    const std::vector<std::string> keys = dictionary.GetKeys();
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        const std::string key = toneCurveChannelKey(channel).stdString();
        // Stays empty when the preset has no such key, which leads to the reset below.
        Qov::ValueArray array;
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            array = dictionary.GetValueForKey(key).AsValueArray();
        CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
        // A preset without a usable curve puts the channel back to the identity, so nothing of the
        // previous preset's curve remains. This method makes no send of its own;
        // sendDataToProcessEngine() does that.
        const ToneCurvesPoints points = array.Count() < 2 ? ToneCurvesPoints() : toneCurvePointsFromValueArray(array);
        if (points.isEmpty())
            layer->resetAnchors();
        else
            layer->setAnchors(points);
    }
    // Applying the same preset again keeps the channel the user is working on. The scene is called
    // directly, because activateChannel() of this class would write an undo step.
    if (presetId != m_d->presetId) {
        m_d->presetId = presetId;
        m_d->scene->activateChannel(RGB);
    }
}

bool CToneCurvesCorrection::isAtDefault() const
{
    return !touched(*m_d->scene);
}

QString CToneCurvesCorrection::presetId() const
{
    return m_d->presetId;
}

int CToneCurvesCorrection::activeChannel() const
{
    return m_d->scene->activeChannel();
}

int CToneCurvesCorrection::anchorsCount(ToneCurvesChannel channel) const
{
    const CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    return layer ? layer->anchorsCount() : 0;
}

double CToneCurvesCorrection::anchorXPos(ToneCurvesChannel channel, int nAnchorNdx) const
{
    const CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    // 0.0 is also a valid coordinate, so a caller who must tell the two apart has to check
    // anchorsCount() first.
    if (!layer || nAnchorNdx < 0 || nAnchorNdx >= layer->anchorsCount())
        return 0.0;
    return layer->positions().at(nAnchorNdx).x();
}

double CToneCurvesCorrection::anchorYPos(ToneCurvesChannel channel, int nAnchorNdx) const
{
    const CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    if (!layer || nAnchorNdx < 0 || nAnchorNdx >= layer->anchorsCount())
        return 0.0;
    return layer->positions().at(nAnchorNdx).y();
}

void CToneCurvesCorrection::resetAnchorsNoParams()
{
    resetAnchors(true);
}

void CToneCurvesCorrection::resetAnchors(bool bWriteStateToUndoStack)
{
    // When the scene reports no reset, nothing is sent, signalled or added to the undo stack.
    if (!m_d->scene->resetAll())
        return;
    sendDataToProcessEngine();
    emit anchorsStateAreReset();
    if (bWriteStateToUndoStack)
        writeStateToUndoStack(kUndoReset);
}

void CToneCurvesCorrection::resetAnchors(ToneCurvesChannel channel, bool bWriteStateToUndoStack)
{
    if (!m_d->scene->resetChannel(channel))
        return;
    sendDataToProcessEngine();
    if (bWriteStateToUndoStack)
        writeStateToUndoStack(kUndoReset | channel);
    emit anchorsStateAreReset();
}

void CToneCurvesCorrection::activateChannel(ToneCurvesChannel channel)
{
    // Activating the channel that is already active is meant to leave no undo step; the scene's
    // answer decides.
    if (m_d->scene->activateChannel(channel))
        writeStateToUndoStack(kUndoActivate | channel);
}

bool CToneCurvesCorrection::moveAnchor(ToneCurvesChannel channel, int index, const QPointF& pos)
{
    CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    if (!layer || index < 0 || index >= layer->anchorsCount())
        return false;
    // Releasing the draft can shorten the list, which is why the index is checked a second time
    // below.
    layer->releaseDraftAnchor(true);
    if (index >= layer->anchorsCount() || !layer->moveAnchor(index, pos))
        return false;
    // Reached only if the anchor really changed place, so a move clamped back to its start leaves
    // no undo step.
    writeStateToUndoStack(kUndoMove | channel);
    return true;
}

bool CToneCurvesCorrection::setAnchorXPos(ToneCurvesChannel channel, int nAnchorNdx, double x)
{
    // The other coordinate is read back and passed on unchanged. For a bad index it reads as 0.0,
    // which does no harm since moveAnchor() refuses that index.
    return moveAnchor(channel, nAnchorNdx, QPointF(x, anchorYPos(channel, nAnchorNdx)));
}

bool CToneCurvesCorrection::setAnchorYPos(ToneCurvesChannel channel, int nAnchorNdx, double y)
{
    return moveAnchor(channel, nAnchorNdx, QPointF(anchorXPos(channel, nAnchorNdx), y));
}

bool CToneCurvesCorrection::setAnchorPos(ToneCurvesChannel channel, int nAnchorNdx, double x, double y)
{
    return moveAnchor(channel, nAnchorNdx, QPointF(x, y));
}

int CToneCurvesCorrection::addNewAnchor(ToneCurvesChannel channel, QPointF pos)
{
    CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    // All refusals come before the layer is touched. A point must not hit an existing anchor, must
    // lie within 0 to 255 with the edges included, and must keep half a handle from its
    // neighbours: with anchors at 0 and 255 only, x = 5 is refused because room starts at 8.5.
    if (!layer || layer->anchorAt(pos) || !QRectF(0, 0, 255, 255).contains(pos)
        || !layer->canInsertNewPoint(layer->mapFromScene(pos)) || layer->anchorsCount() >= kMaxToneCurveAnchors)
        return -1;
    CToneCurvesAnchorItem* item = layer->addAnchor(pos, false);
    if (!item)
        return -1;
    // Emitted in the scene's name, so a point added by code takes the same path as one added in
    // the editor: these signals lead to onChannelDataChanged() and onNewPointWasAdded(), which
    // send the curve and write the undo step.
    emit m_d->scene->beginAddNewPoint(channel);
    emit m_d->scene->endAddNewPoint(channel);
    // The layer sorts by x, so the index is known only after the insertion: a point at 100 between
    // 0 and 255 gets 1.
    return layer->indexOf(item);
}

bool CToneCurvesCorrection::removeAnchor(ToneCurvesChannel channel, int nAnchorNdx)
{
    CToneCurvesAreaLayer* layer = m_d->scene->layer(channel);
    if (!layer || nAnchorNdx < 0 || nAnchorNdx >= layer->anchorsCount())
        return false;
    // The anchor a drag is placing right now is the user's: refused.
    if (layer->draftAnchor() && layer->indexOf(layer->draftAnchor()) == nAnchorNdx)
        return false;
    layer->releaseDraftAnchor(true);
    // Refuses the two end anchors, and any index the draft's removal has put out of range.
    if (!layer->removeAnchorAt(nAnchorNdx))
        return false;
    // Called directly, because the layer emits no signal when an anchor is removed by index.
    onPointWasRemoved(channel);
    return true;
}

void CToneCurvesCorrection::restoreDefaultPosOf1stMPoint(ToneCurvesChannel channel)
{
    if (CToneCurvesAreaLayer* layer = m_d->scene->layer(channel))
        layer->restoreDefaultPosOf1stMPoint();
}

void CToneCurvesCorrection::restoreDefaultPosOfLastMPoint(ToneCurvesChannel channel)
{
    if (CToneCurvesAreaLayer* layer = m_d->scene->layer(channel))
        layer->restoreDefaultPosOfLastMPoint();
}

void CToneCurvesCorrection::onChannelDataChanged(ToneCurvesChannel channel)
{
    // Writes no undo step, since this also runs while a move or a new point is still in progress.
    send(channel);
    emit channelDataChanged(channel);
}

void CToneCurvesCorrection::onUserHasMovedAnchor(ToneCurvesChannel channel)
{
    // Only records the finished move; the points were sent while it was going on.
    writeStateToUndoStack(kUndoMove | channel);
}

void CToneCurvesCorrection::onNewPointWasAdded(ToneCurvesChannel channel)
{
    send(channel);
    writeStateToUndoStack(kUndoAdd | channel);
    emit channelDataChanged(channel);
}

void CToneCurvesCorrection::onPointWasRemoved(ToneCurvesChannel channel)
{
    sendDataToProcessEngine();
    writeStateToUndoStack(kUndoRemove | channel);
    emit channelDataChanged(channel);
}

QByteArray CToneCurvesCorrection::serialize() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The layout is the active channel, the number of channels, then for each its id, point count
    // and points, and last the preset id. deserialize() reads the same order and integer sizes, so
    // both have to change together.
    stream << qint32(m_d->scene->activeChannel()) << quint32(std::size(kToneCurvesChannels));
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        const ToneCurvesPoints& points = m_d->scene->layer(channel)->positions();
        stream << qint32(channel) << qint32(points.size());
        for (const QPointF& p : points)
            stream << p;
    }
    stream << m_d->presetId;
    return bytes;
}

void CToneCurvesCorrection::deserialize(const QByteArray& bytes, bool, const QString&)
{
    QDataStream stream(bytes);
    qint32 active = 0;
    quint32 count = 0;
    stream >> active >> count;
    QHash<int, ToneCurvesPoints> entries;
    // The counts come from the data, so both loops also stop at the first failed read; a count of
    // 1000 in a short array ends where the bytes do.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint32 channel = 0;
        qint32 n = 0;
        stream >> channel >> n;
        ToneCurvesPoints points;
        for (qint32 j = 0; j < n && stream.status() == QDataStream::Ok; ++j) {
            QPointF p;
            stream >> p;
            points.append(p);
        }
        entries.insert(channel, points);
    }
    // One failed read discards all the curves, so the layers keep their present anchors instead of
    // taking only some of the saved ones.
    if (stream.status() != QDataStream::Ok)
        entries.clear();
    QString presetId;
    stream >> presetId;
    // The hash has no fixed order, which does not matter as each layer is set on its own. Ids
    // without a layer are skipped, and setAnchors() completes a list of fewer than two points.
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (CToneCurvesAreaLayer* layer = m_d->scene->layer(it.key()))
            layer->setAnchors(it.value());
    }
    // State is restored without writing to the undo stack or sending to the engine from here.
    m_d->presetId = presetId;
    m_d->scene->activateChannel(ToneCurvesChannel(active));
}

bool CToneCurvesCorrection::equal(const QByteArray& a, const QByteArray& b) const
{
    // Comparing bytes works because serialize() writes the channels in a fixed order. The active
    // channel and preset id count too, so equal curves with different active channels are not
    // equal.
    return a == b;
}

QString CToneCurvesCorrection::id() const
{
    return QString::fromLatin1(InterfaceConstants::kToneCurveToolId);
}
