#pragma once

// State holders and a document engine for undo tests: plain byte states
// that record what the undo framework hands back.

#include <utilsWidgets/widgets/serializableImpl.h>
#include <interfaces/serializableInterface.h>
#include <processEngine/IProcessEngine.h>

#include <QList>
#include <QWidget>
#include <QPair>

namespace UndoTest {

class CFakeHolder : public ISerializableInterface
{
public:
    explicit CFakeHolder(QString name)
        : m_name(std::move(name))
    {
    }

    QByteArray serialize() const override { return state; }
    void deserialize(const QByteArray& bytes, bool reload, const QString& text) override
    {
        state = bytes;
        applied.append({bytes, reload});
        texts.append(text);
    }
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return m_name; }

    QByteArray state;
    QList<QPair<QByteArray, bool>> applied; // bytes and reload flag of every deserialize
    QStringList texts;

private:
    QString m_name;
};

class CFakeEngine : public IProcessEngine
{
public:
    QByteArray serialize() const override { return state; }
    void deserialize(const QByteArray& bytes, bool reload, const QString&) override
    {
        state = bytes;
        applied.append({bytes, reload});
    }
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("engine"); }
    bool isPictureLoaded() const override { return pictureLoaded; }
    bool isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const override
    {
        questions.append({oldState, newState});
        return processingNeeded;
    }

    QByteArray state = "e0";
    bool pictureLoaded = true;
    bool processingNeeded = false;
    QList<QPair<QByteArray, bool>> applied;
    mutable QList<QPair<QByteArray, QByteArray>> questions;
};

// A panel whose state for the undo history is the serialised states of the
// controls placed in it.
class CFakePanel : public QWidget, public SerializableUiImpl
{
public:
    QByteArray serializeExclusive() const override { return QByteArray(); }
    void deserializeExclusive(const QByteArray&) override {}
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }
};

} // namespace UndoTest
