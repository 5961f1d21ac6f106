/*
 * Records what a correction host does with a tool. Most commands append a short text to calls in
 * the order they arrive, setParams keeps the last parameters in received, and value goes through
 * writeState and readState of the base class. Tests change value, restore a state and then compare
 * value and calls.
 */
#pragma once

// A tool for host tests: it records what the host asks of it and keeps one
// integer of state.

#include <vqCorrection/BaseCorrection.h>

#include <QGraphicsRectItem>
#include <QStringList>
#include <QWidget>

namespace CorrectionTest {

class CFakeCorrection : public CBaseCorrection
{
public:
    explicit CFakeCorrection(const QUuid& uuid, QVariantHash params = {})
        : m_uuid(uuid)
        , m_params(std::move(params))
    {
    }

    QByteArray serialize() const override { return writeState({{QStringLiteral("value"), value}}); }
    void deserialize(const QByteArray& bytes, bool, const QString&) override
    {
        const QVariantMap own = readState(bytes);
        // The present value is the default, so a state without this key leaves it alone.
        value = own.value(QStringLiteral("value"), value).toInt();
        calls << QStringLiteral("deserialize");
    }
    void setRotation(int orientation) override { calls << QStringLiteral("rotation %1").arg(orientation); }
    void activate() override { calls << QStringLiteral("activate"); }
    // The flag is written as a digit: "apply 0" for a plain apply, "apply 1" after a reset.
    void apply(bool afterReset) override { calls << QStringLiteral("apply %1").arg(afterReset); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    void reset() override { calls << QStringLiteral("reset"); }
    void preview() override { calls << QStringLiteral("preview"); }
    QString iconPath() const override { return QString(); }
    QUuid uuid() const override { return m_uuid; }
    QWidget* toolPanel() override { return &pane; }
    QGraphicsItem* itemsGroup() override { return &items; }
    void setScene(QGraphicsScene*) override {}
    void resetBeforeOpen() override { calls << QStringLiteral("resetBeforeOpen"); }
    QVariantHash getParams() const override { return m_params; }
    void setParams(const QVariantHash& params) override { received = params; }
    void sendParamsToProcessEngine() override { calls << QStringLiteral("send"); }

    void askReset() { emit requestToReset(); }

    int value = 0;
    QStringList calls;
    QVariantHash received;
    // A member, so it must not be deleted by a parent widget: the tool has to go, or the pane be
    // detached, before the container is destroyed.
    QWidget pane;
    QGraphicsRectItem items;

private:
    QUuid m_uuid;
    QVariantHash m_params;
};

} // namespace CorrectionTest
