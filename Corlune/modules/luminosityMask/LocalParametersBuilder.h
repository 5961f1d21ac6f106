#pragma once

// Turns the list of masks into the engine's local parameters, sends them to
// the document engine and records the change as one undo step. Made on the
// stack for one change: build, then (optionally) record.

#include "LuminosityMaskItem.h"

#include <Qov/ValueArray.h>

#include <QDateTime>
#include <QList>

#include <cstdint>

class IProcessEngine;

class LocalParametersBuilder
{
public:
    // The kind of change; it names the undo step, and the continuous kinds
    // (sliders, the range) merge while they follow each other quickly.
    enum UndoType : int
    {
        LocalMasksEnabled = 0,
        MaskOpacity = 1,
        MaskRange = 2,
        MaskContrast = 3,
        MaskMicroContrast = 4,
        MaskCount = 5,
        MaskInverted = 6,
        MaskReset = 7,
        MaskEnabled = 8,
        MaskStroke = 9,
        MaskExposure = 10,
        MaskHighlights = 11,
        MaskMidtones = 12,
        MaskShadows = 13,
        MaskBlacks = 14,
        MaskTemperature = 15,
        MaskTint = 16,
    };

    LocalParametersBuilder(bool masksOn, QList<LuminosityMaskItem> masks);

    // One entry per active mask, in list order; empty when masks are off or
    // there are none. Also computes the hash.
    Qov::ValueArray build();
    // Sends the list ("LocalParameters", "LocalParametersActive").
    LocalParametersBuilder& buildIntoEgine(IProcessEngine* engine);
    // The undo step of the change just sent. `when` stamps a continuous
    // change (its merge window starts there).
    void makeUndoCommand(UndoType type, const QDateTime& when = QDateTime::currentDateTime());
    // A step of its own, never merged with the one before: a whole drag,
    // whose moves were sent without steps.
    void makeSeparateUndoCommand(UndoType type);

    // Of the masks that take effect (opacity above 0): equal lists, equal hash.
    uint32_t hash() const { return m_hash; }
    // The step's key and (untranslated) text; empty for an unknown type.
    static const char* undoKey(int type);
    static const char* undoText(int type);
    static bool isContinuous(int type);

private:
    bool m_masksOn;
    QList<LuminosityMaskItem> m_masks;
    IProcessEngine* m_engine = nullptr;
    uint32_t m_hash = 0;
};
