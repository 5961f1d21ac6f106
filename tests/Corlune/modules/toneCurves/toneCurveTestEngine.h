#pragma once

// A document engine for the curve tests: it keeps the value arrays it is
// sent, in order, and takes part in the undo history with no state.

#include <processEngine/IProcessEngine.h>

#include <QList>
#include <QPair>

#include <string>

class CCurveTestEngine : public IProcessEngine
{
public:
    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("engine"); }
    bool isPictureLoaded() const override { return pictureLoaded; }
    bool isImageProcessingNeeded(const QByteArray&, const QByteArray&) const override { return false; }
    void onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value) override
    {
        QList<double> numbers;
        for (int i = 0; i < value.Count(); ++i)
            numbers.append(value[i].AsDouble());
        sent.append({QString::fromStdString(key), numbers});
    }

    bool pictureLoaded = true;
    QList<QPair<QString, QList<double>>> sent;
};
