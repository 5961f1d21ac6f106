#pragma once

// The base of the engine-bound controls whose value is carried as a string
// (combo-box wrappers, two-state and check buttons, the toning colour picker).

#include <controlBase/uiControlInterface.h>
#include <utilsWidgets/widgets/serializableImpl.h>

#include <QAbstractScrollArea>
#include <QPointer>

class CFriendlyButton : public CCEUIControl<QWidget>, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit CFriendlyButton(QWidget* parent = nullptr);

    // Shows `value`; with emitSignals emits parameterChanged(key, value), without
    // it emits nothing. A subclass emits valueChangedManually when the user
    // changes the value.
    virtual void setValue(const QString& value, bool emitSignals) = 0;
    virtual QString getValue() const = 0;

    // setValue(default, true).
    void reset() override;

    // A second control of the same key that follows this one's changes
    // silently. Optional; nothing links friends by default.
    void setFriendlyButton(CFriendlyButton* friendButton);
    CFriendlyButton* friendlyButton() const { return m_friend; }

    const QString& defaultValue() const { return m_defaultValue; }

    // The panel's scroll area, which takes the wheel over an unfocused
    // control; null until the panel sets it.
    void setScrollArea(QAbstractScrollArea* scrollArea) { m_scrollArea = scrollArea; }
    QAbstractScrollArea* scrollArea() const { return m_scrollArea.data(); }

    // Value as QString, then requested visibility as bool.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

signals:
    void parameterChanged(CCEDualString parameter, QString val);
    void valueChangedManually(CCEDualString engineParameter);

public slots:
    void actualizeValue();

private slots:
    void onFriendlyButtonValueChanged(CCEDualString parameter, QString val);

protected:
    QString m_defaultValue;
    CFriendlyButton* m_friend = nullptr;
    QPointer<QAbstractScrollArea> m_scrollArea;
};
