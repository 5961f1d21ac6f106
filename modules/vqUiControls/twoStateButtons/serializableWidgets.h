#pragma once

#include <utilsWidgets/widgets/serializableImpl.h>

#include <QToolButton>
#include <QWidget>

// A plain container whose saved state is the visibility last set on it
// (false until set).
class CSerializableWidget : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit CSerializableWidget(QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    bool isRequestedVisible() const { return m_requestedVisible; }

    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

private:
    bool m_requestedVisible = false;
};

// A checkable tool button whose saved state is its check state; restoring
// a different state emits toggled().
class SerializableCheckToolButton : public QToolButton, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit SerializableCheckToolButton(QWidget* parent = nullptr);

    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }
};
