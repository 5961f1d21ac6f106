#pragma once

// One reference to a loaded calibration module, released when the holder
// goes: a reader on another thread keeps the module alive however the
// manager changes its module meanwhile.

#include <Qov/CalibrationModule.h>

#include <utility>

class CalibrationModuleRef
{
public:
    CalibrationModuleRef() = default;
    // Takes over a reference the caller already holds.
    static CalibrationModuleRef adopt(Qov::CalibrationModule* module)
    {
        CalibrationModuleRef ref;
        ref.m_module = module;
        return ref;
    }
    // Adds a reference of its own.
    static CalibrationModuleRef retain(Qov::CalibrationModule* module)
    {
        if (module)
            module->Retain();
        return adopt(module);
    }
    CalibrationModuleRef(const CalibrationModuleRef& other)
        : m_module(other.m_module)
    {
        if (m_module)
            m_module->Retain();
    }
    CalibrationModuleRef(CalibrationModuleRef&& other) noexcept
        : m_module(std::exchange(other.m_module, nullptr))
    {
    }
    CalibrationModuleRef& operator=(CalibrationModuleRef other) noexcept
    {
        std::swap(m_module, other.m_module);
        return *this;
    }
    ~CalibrationModuleRef()
    {
        if (m_module)
            m_module->Release();
    }

    Qov::CalibrationModule* get() const { return m_module; }
    Qov::CalibrationModule* operator->() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }

private:
    Qov::CalibrationModule* m_module = nullptr;
};
