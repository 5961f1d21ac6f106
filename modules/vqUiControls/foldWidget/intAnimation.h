#pragma once

#include <QVariantAnimation>

// A variant animation whose value is used only through valueChanged().
class CIntAnimation : public QVariantAnimation
{
public:
    explicit CIntAnimation(QObject* parent = nullptr)
        : QVariantAnimation(parent)
    {
    }

protected:
    void updateCurrentValue(const QVariant&) override {}
};
