/*
 * Guards the parameter records and the calibration flag with read and write locks. Parameters go
 * out and come in as whole dictionaries, so a reader works on its own copy after the lock is
 * released.
 */
#include "RenderSide.h"

#include <keys/correctionEngineKeys.h>

#include <Qov/Value.h>

#include <QReadLocker>
#include <QWriteLocker>

Qov::Dictionary RenderSide::parametersCopy() const
{
    QReadLocker locker(&lock);
    return parameters;
}

void RenderSide::setParameters(const Qov::Dictionary& value)
{
    QWriteLocker locker(&lock);
    parameters = value;
}

CProcessEngineRenderState::CProcessEngineRenderState(int imageOrientation)
    : m_imageOrientation(imageOrientation)
{
}

CProcessEngineRenderState::~CProcessEngineRenderState() = default;

bool CProcessEngineRenderState::calibrationApplied() const
{
    QReadLocker locker(&m_lock);
    return m_calibrationApplied;
}

void CProcessEngineRenderState::setCalibrationApplied(bool applied, ECorrectionsSwitch corrections)
{
    {
        QWriteLocker locker(&m_lock);
        m_calibrationApplied = applied;
    }
    // The check and the write share one write lock, so no other thread can set the switch between
    // them. With KeepCorrectionsSwitch, a stored false stays false even when applied is true.
    QWriteLocker locker(&m_after.lock);
    if (corrections == KeepCorrectionsSwitch
        && m_after.parameters.GetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString()).IsValid())
        return;
    m_after.parameters.SetValueForKey(CorrectionEngineKeys::kDCVCustomActive.stdString(), Qov::Value(applied));
}
