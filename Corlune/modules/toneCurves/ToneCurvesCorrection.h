#pragma once

// The tone-curve adjustment: four curves (RGB, red, green, blue) whose
// anchors the user places in the curve editor. It sends them to the
// document engine as value arrays, reads and writes them as preset
// parameters, records the user's edits as undo steps and keeps its whole
// state as bytes for the undo history.

#include "ToneCurvesTypes.h"

#include <interfaces/serializableInterface.h>

#include <QHash>
#include <QObject>
#include <QPointF>

#include <memory>

class CToneCurvesSettings;
class IProcessEngine;
class ToneCurvesScene;
class QWidget;

using StringsMap = QHash<QString, QString>;

class CToneCurvesCorrection final : public QObject, public ISerializableInterface
{
    Q_OBJECT

public:
    CToneCurvesCorrection(IProcessEngine* engine, QObject* parent);
    ~CToneCurvesCorrection() override;

    ToneCurvesScene* scene() const;
    // The editor widget on this correction's scene.
    CToneCurvesSettings* createSettingsWidget(QWidget* parent);
    // The four channels' arrays as preset parameter texts.
    StringsMap engineParams() const;
    // The curves of a preset (overrides win); channels it lacks reset. Sends
    // nothing and records nothing: the caller applies the preset itself.
    void setFromPresetParams(const StringsMap& params, const StringsMap& overrides, const QString& presetId);

    // Every channel at the identity.
    bool isAtDefault() const;
    // The identifier of the preset applied last ("default" at first).
    QString presetId() const;
    int activeChannel() const;
    // 0 for an unknown channel.
    int anchorsCount(ToneCurvesChannel channel) const;
    double anchorXPos(ToneCurvesChannel channel, int nAnchorNdx) const;
    double anchorYPos(ToneCurvesChannel channel, int nAnchorNdx) const;

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool flag, const QString& text) override;
    bool equal(const QByteArray& a, const QByteArray& b) const override;
    QString id() const override;

    // Undo step codes: an operation ORed with a channel.
    static constexpr int kUndoReset = 0x1000;
    static constexpr int kUndoActivate = 0x2000;
    static constexpr int kUndoMove = 0x4000;
    static constexpr int kUndoAdd = 0x8000;
    static constexpr int kUndoRemove = 0x10000;
    // The text of an undo step (translated).
    static QString undoText(int code);
    static QString channelName(int channel);

signals:
    void channelDataChanged(ToneCurvesChannel channel);
    void anchorsStateAreReset();

public slots:
    void resetAnchorsNoParams();
    void resetAnchors(bool bWriteStateToUndoStack);
    void resetAnchors(ToneCurvesChannel channel, bool bWriteStateToUndoStack = true);
    void activateChannel(ToneCurvesChannel channel);
    bool setAnchorXPos(ToneCurvesChannel channel, int nAnchorNdx, double x);
    bool setAnchorYPos(ToneCurvesChannel channel, int nAnchorNdx, double y);
    bool setAnchorPos(ToneCurvesChannel channel, int nAnchorNdx, double x, double y);
    // The new anchor's index, or -1.
    int addNewAnchor(ToneCurvesChannel channel, QPointF pos);
    bool removeAnchor(ToneCurvesChannel channel, int nAnchorNdx);
    void restoreDefaultPosOf1stMPoint(ToneCurvesChannel channel);
    void restoreDefaultPosOfLastMPoint(ToneCurvesChannel channel);
    void sendDataToProcessEngine();

private slots:
    void onChannelDataChanged(ToneCurvesChannel channel);
    void onUserHasMovedAnchor(ToneCurvesChannel channel);
    void onNewPointWasAdded(ToneCurvesChannel channel);
    void onPointWasRemoved(ToneCurvesChannel channel);

private:
    void send(int mask);
    void writeStateToUndoStack(int code);
    bool moveAnchor(ToneCurvesChannel channel, int index, const QPointF& pos);

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
