#pragma once

// Base of lazily created single objects:
//
//   class CUndoController : public QObject, public Singleton<CUndoController> { ... };
//   CUndoController::instance().undo();
//
// The object is built by the first instance() call with T's default
// constructor (concurrent first callers wait for that construction and get
// the same object; a constructor that throws leaves nothing built and the
// next call tries again) and destroyed at exit. T makes Singleton<T> a
// friend when its constructor is not public.
//
// A singleton that must be one object across modules (the library's own)
// declares an exported explicit specialisation of instance() in its header
// and defines it in the library.

template <class T>
class Singleton
{
public:
    static T& instance()
    {
        static T object;
        return object;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;
};
