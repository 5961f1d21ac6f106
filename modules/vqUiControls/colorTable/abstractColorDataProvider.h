#pragma once

#include <colorTable/colorData.h>

#include <QObject>

// The source of the toning colour the panel's controls currently show. The
// colour table and the toning colour picker hold it by std::shared_ptr and
// follow colorDataChanged(); the settings panel implements it.
class AbstractColorDataProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ColorData colorData() const = 0;

signals:
    void colorDataChanged();
};
