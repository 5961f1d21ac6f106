#pragma once

// A value guarded by a recursive read/write lock: reads take the read lock,
// assignments the write lock.

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

template <typename T>
struct ThreadSafeVariable
{
    ThreadSafeVariable() = default;
    explicit ThreadSafeVariable(const T& value)
        : m_value(value)
    {
    }
    // Copies the value without locking the source; the copy gets a lock of
    // its own.
    ThreadSafeVariable(const ThreadSafeVariable& other)
        : m_value(other.m_value)
    {
    }
    ThreadSafeVariable& operator=(const ThreadSafeVariable& other)
    {
        if (this != &other)
            *this = other.value();
        return *this;
    }

    ThreadSafeVariable& operator=(const T& value)
    {
        QWriteLocker lock(&m_lock);
        m_value = value;
        return *this;
    }

    T value() const
    {
        QReadLocker lock(&m_lock);
        return m_value;
    }
    operator T() const { return value(); }

private:
    T m_value{};
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
};
