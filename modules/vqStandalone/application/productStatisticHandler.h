#pragma once

// The product's statistics handler: the image-saved event also names the
// frame, light leak and texture of the saved settings, by their catalogue
// names.

#include <onlineServices/statisticHandler.h>

class CProductStatisticHandler final : public QOV_ztnv7::CStatisticHandler
{
public:
    using CStatisticHandler::CStatisticHandler;

    // "None" for an unset key, "" for an identifier no catalogue entry has.
    static QOV_ztnv7::StatisticPairs catalogueProperties(const Qov::Dictionary& settings);

protected:
    QOV_ztnv7::StatisticPairs productImageSavedProperties(const Qov::Dictionary& settings) const override
    {
        return catalogueProperties(settings);
    }
};
