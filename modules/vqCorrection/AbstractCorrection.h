#pragma once

#include <interfaces/serializableInterface.h>

#include <QUuid>
#include <QVariantHash>
#include <QtPlugin>

class IProcessEngine;
class QGraphicsItem;
class QGraphicsScene;
class QObject;
class QWidget;

// An on-canvas tool as the correction host drives it. The host owns the
// tools and deletes them through this interface.
class IAbstractCorrection : public ISerializableInterface
{
public:
    virtual ~IAbstractCorrection() = default;

    // The image's orientation code (1 to 8) after a turn.
    virtual void setRotation(int orientation) = 0;
    // The tool became current: its present values start an edit.
    virtual void activate() = 0;
    // Commits the edit; afterReset is true when a reset of all tools applies it.
    virtual void apply(bool afterReset) = 0;
    // Returns to the values the edit started from.
    virtual void cancel() = 0;
    virtual void reset() = 0;
    virtual void preview() = 0;
    // Resource path of the tool's icon.
    virtual QString iconPath() const = 0;
    virtual QUuid uuid() const = 0;
    // The pane shown in the tool bar while the tool is current, or null.
    virtual QWidget* toolPanel() = 0;
    // The item carrying the tool's scene items, or null.
    virtual QGraphicsItem* itemsGroup() = 0;
    virtual void setScene(QGraphicsScene* scene) = 0;
    virtual void connectToHost(QObject* host, bool connect) = 0;
    // The scene was emptied for a new image: build the items afresh.
    virtual void resetBeforeOpen() = 0;
    virtual void setProcessEngine(IProcessEngine* engine) = 0;
    // Preset parameters: engine key -> the value as Lua text.
    virtual QVariantHash getParams() const = 0;
    virtual void setParams(const QVariantHash& params) = 0;
    // Writes the tool's parameters into the engine again.
    virtual void sendParamsToProcessEngine() = 0;
};

#define IAbstractCorrection_iid "IAbstractCorrection"
Q_DECLARE_INTERFACE(IAbstractCorrection, IAbstractCorrection_iid)
