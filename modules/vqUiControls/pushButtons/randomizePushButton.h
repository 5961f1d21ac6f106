#pragma once

#include <pushButtons/ceSettingsPushButton.h>

#include <QList>
#include <QPointer>
#include <QRandomGenerator>

// A settings button that on each click steps its value through a list (the
// frame's "Rotate": 0, 4, 3, 1) or, without a list, draws a random number.
class CRandomizePushButton : public CCESettingsPushButton
{
    Q_OBJECT
public:
    explicit CRandomizePushButton(QWidget* parent = nullptr);

    // A current value missing from `values` is logged; the list is kept.
    void setValueList(const QList<int>& values);
    const QList<int>& valueList() const { return m_valueList; }
    // Stores the value silently and passes it to the linked twin.
    void setCurrentValue(int value);
    int currentValue() const { return m_currentValue; }
    // A second button of the same key (the other tab's) that follows this
    // one's values; optional.
    void setLinkedTwin(CRandomizePushButton* twin) { m_twin = twin; }
    CRandomizePushButton* linkedTwin() const { return m_twin.data(); }

    void actualizeValue() override;
    Qov::Value getCEValue() const override;

    // The settings button's state as a byte array, then the current value.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;

signals:
    void parameterChanged(CCEDualString parameter, int value);

public slots:
    void onButtonClicked();

private:
    int m_currentValue = 0;
    QRandomGenerator m_randomGenerator;
    QList<int> m_valueList;
    QPointer<CRandomizePushButton> m_twin;
};
