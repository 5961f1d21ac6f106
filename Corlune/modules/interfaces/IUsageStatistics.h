#pragma once

// The usage statistics as the rest of the program reports to them: the
// application's statistics handler implements this and the application hands
// it out (IApplication::usageStatistics), so the window, the settings panel,
// the batch run and the host launches say what happened without knowing
// where the events go. Each call sends nothing without the user's consent.
// Main thread.

#include <QSize>
#include <QString>

namespace Qov {
class Dictionary;
}

namespace QOV_ztnv7 {
class PhotoshopDataStructure;
}

// One written picture, as the image-saved event describes it.
struct SSavedImageFacts
{
    QString inputFormat;  // the source's format label: "RAW", "TIFF", "JPG" or "Unknown"
    QString outputFormat; // the written format's label
    QSize sourceSize;
    QString presetName; // empty: none
    QString bodyMaker;
    QString bodyModel;
    QString lens;

    // The label of a file format (a Qov::FileFormat number: -1 unknown,
    // 0 JPEG, 1 TIFF, any other a raw format).
    static QString formatLabel(int fileFormat)
    {
        switch (fileFormat) {
        case -1:
            return QStringLiteral("Unknown");
        case 0:
            return QStringLiteral("JPG");
        case 1:
            return QStringLiteral("TIFF");
        default:
            return QStringLiteral("RAW");
        }
    }
};

class IUsageStatistics
{
public:
    virtual ~IUsageStatistics() = default;

    // A feature of the settings panel was used; the name is the event's.
    virtual void featureUsed(const QString& /*eventName*/) {}
    // A picture was written with these settings (a save, or one file of a
    // host's batch).
    virtual void imageSaved(const SSavedImageFacts& /*facts*/, const Qov::Dictionary& /*settings*/) {}
    // The photo host took the rendered picture of its record back.
    virtual void imageHandedToHost(const QOV_ztnv7::PhotoshopDataStructure& /*record*/,
                                   const Qov::Dictionary& /*settings*/, const QString& /*presetName*/)
    {
    }
    // A batch run ended; presetName is the preset's name or, for a user
    // preset, its braced identifier.
    virtual void batchDone(bool /*aborted*/, qsizetype /*items*/, qsizetype /*processed*/, qsizetype /*errors*/,
                           const QString& /*presetName*/)
    {
    }
    // A session of the program began, or ended after that many seconds from
    // the program's start: for a run without a window, whose first showing
    // and whose quit report them otherwise (the catalogue host's batch modes).
    virtual void sessionStarted() {}
    virtual void sessionEnded(qint64 /*secondsSinceStart*/) {}
    // Gives the events under way a bounded time to leave: for a run that
    // ends without an event loop (the catalogue host's batch modes).
    virtual void finishPendingEvents() {}
};
