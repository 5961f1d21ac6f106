#pragma once

// The per-image render state shared by the main thread (the document engine,
// the jobs pool, the geometry queries) and the processing thread (the
// tasks): the before and after parameter records, the orientations and
// whether a calibration module is applied. The render agent provider of the
// open image carries it.

#include <Qov/Dictionary.h>

#include <QReadWriteLock>
#include <QSize>

#include <atomic>

// The before or the after side of the open image. Every access goes through
// the lock.
struct RenderSide
{
    // Parameters of the last lo-res picture delivered for this side.
    Qov::Dictionary lastParameters;
    // That picture's size; (-1, -1) before the first one.
    QSize lastSize{-1, -1};
    // The side's current correction parameters.
    Qov::Dictionary parameters;
    mutable QReadWriteLock lock{QReadWriteLock::Recursive};

    Qov::Dictionary parametersCopy() const;
    void setParameters(const Qov::Dictionary& value);
};

class CProcessEngineRenderState
{
public:
    // imageOrientation: EXIF-style orientation read from the metadata, 1
    // when not read.
    explicit CProcessEngineRenderState(int imageOrientation = 1);
    virtual ~CProcessEngineRenderState();

    RenderSide& beforeSide() { return m_before; }
    RenderSide& afterSide() { return m_after; }
    const RenderSide& beforeSide() const { return m_before; }
    const RenderSide& afterSide() const { return m_after; }

    int imageOrientation() const { return m_imageOrientation; }
    // Written by the document engine when the image is rotated; any thread.
    int currentOrientation() const { return m_currentOrientation.load(); }
    void setCurrentOrientation(int orientation) { m_currentOrientation.store(orientation); }

    enum ECorrectionsSwitch
    {
        FollowCalibration,    // the lens corrections go on and off with the module
        KeepCorrectionsSwitch // a switch the after parameters hold stays as it is
    };
    bool calibrationApplied() const;
    // Stores the flag, then (never holding both locks) mirrors it as
    // "DCVCustomActive" in the after parameters, unless told to keep a
    // switch they hold.
    void setCalibrationApplied(bool applied, ECorrectionsSwitch corrections = FollowCalibration);

private:
    RenderSide m_before;
    RenderSide m_after;
    const int m_imageOrientation;
    std::atomic<int> m_currentOrientation{1};
    bool m_calibrationApplied = false;
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
};
