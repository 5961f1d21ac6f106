#pragma once

// Qualified names, the process-wide namespace-prefix registry and the shared
// owning pointer that SOAP values use for their children.

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QHash>
#include <QString>

namespace QOV_ztnv7 {

// A local name and a namespace URI; an empty URI means no namespace.
class UTILSWIDGETS_EXPORT QtSoapQName
{
public:
    QtSoapQName(const QString& name = QString(), const QString& uri = QString());

    // Sets the local name and drops the URI.
    QtSoapQName& operator=(const QString& name);

    QString name() const;
    QString uri() const;

private:
    QString m_name;
    QString m_uri;
};

// True when `candidate` matches `key`: local names equal ignoring case and,
// when the key has a URI, URIs equal ignoring case as well.
bool soapNameMatches(const QtSoapQName& key, const QtSoapQName& candidate);

// Namespace URI -> prefix, one per process. URIs are compared exactly.
// Not locked: used from one thread at a time (the main thread).
class UTILSWIDGETS_EXPORT QtSoapNamespaces
{
public:
    static QtSoapNamespaces& instance();

    // Sets the prefix of `uri`, replacing an earlier one.
    void registerNamespace(const QString& prefix, const QString& uri);
    // The registered prefix, or an empty string.
    QString prefixFor(const QString& uri);

private:
    QtSoapNamespaces() = default;
    QHash<QString, QString> m_prefixes;
};

// Shared owning pointer with a plain (non-atomic) count: a value and every
// pointer sharing it stay on one thread.
template <class T>
class QtSmartPtr
{
public:
    QtSmartPtr(T* pointer = nullptr)
        : m_block(new Block{1, pointer})
    {
    }
    QtSmartPtr(const QtSmartPtr& other)
        : m_block(other.m_block)
    {
        ++m_block->count;
    }
    QtSmartPtr& operator=(const QtSmartPtr& other)
    {
        Block* previous = m_block;
        m_block = other.m_block;
        ++m_block->count;
        release(previous);
        return *this;
    }
    ~QtSmartPtr() { release(m_block); }

    T* ptr() const { return m_block->pointer; }
    T* operator->() const { return m_block->pointer; }
    T& operator*() const { return *m_block->pointer; }
    operator T*() const { return m_block->pointer; }
    int useCount() const { return m_block->count; }

private:
    // The count and the value live in one block shared by every copy.
    struct Block
    {
        int count;
        T* pointer;
    };

    // Kept out of line: inlined into container destructors, GCC 12 reports a
    // use after free that cannot happen (the last owner frees the block).
    Q_NEVER_INLINE static void release(Block* block)
    {
        if (--block->count == 0) {
            delete block->pointer;
            delete block;
        }
    }

    Block* m_block;
};

} // namespace QOV_ztnv7
