#pragma once

#include <QFlags>
#include <QMetaType>

// Which of the window's correction buttons are shown while a tool is current.
enum CorrectionFlag
{
    HasApply = 1,
    HasReset = 2,
    HasPreview = 4,
};
Q_DECLARE_FLAGS(CorrectionFlags, CorrectionFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(CorrectionFlags)
Q_DECLARE_METATYPE(CorrectionFlags)
