#pragma once

#include <utilsWidgets/widgets/serializableImpl.h>

#include <QPointer>
#include <QWidget>

class QToolButton;

// The light-leak palette's "Position" row: five exclusive buttons choosing
// the picture's edge the leak comes from. The value is one of "Random",
// "Left", "Top", "Right", "Bottom" (the engine's side strings).
class LightleakSideCtrl : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    static const QStringList& sides();

    explicit LightleakSideCtrl(QWidget* parent = nullptr);

    // Selects the side named by `value` (any letter case); with blockSignals
    // nothing is emitted. valueChanged comes once, and only when the side
    // changed; a name that is no side is logged and changes nothing.
    void setValue(const QString& value, bool blockSignals);
    QString value() const;
    QToolButton* sideButton(const QString& side) const;

    void setVisible(bool visible) override;
    bool isRequestedVisible() const { return m_requestedVisible; }

    // The side as QString, then the requested visibility as bool.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& data) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

signals:
    void valueChanged(const QString& side);

public slots:
    void randomToggled(bool checked);
    void leftSideToggled(bool checked);
    void topSideToggled(bool checked);
    void rightSideToggled(bool checked);
    void bottomsideToggled(bool checked);

private:
    void sideToggled(int side, bool checked);

    bool m_requestedVisible = true;
    QList<QToolButton*> m_buttons;
};

// Silences a control and all its tool buttons for one scope. Unblocking
// sets the flags to false whatever they were before.
class LightleakSignalsBlocker
{
public:
    explicit LightleakSignalsBlocker(QWidget* target);
    ~LightleakSignalsBlocker();
    LightleakSignalsBlocker(const LightleakSignalsBlocker&) = delete;
    LightleakSignalsBlocker& operator=(const LightleakSignalsBlocker&) = delete;

    void block(bool blocked);

private:
    QPointer<QWidget> m_target;
};
