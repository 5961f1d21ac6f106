#pragma once

// Chooses the value class for a parsed element by its type attribute, or by
// its shape when there is none, and parses the element with it.

#include <utilsWidgets/soap/qtSoapQName.h>
#include <utilsWidgets/soap/qtSoapType.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QDomNode>
#include <QHash>
#include <QList>
#include <QString>

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT QtSoapTypeConstructorBase
{
public:
    virtual ~QtSoapTypeConstructorBase() = default;
    // A new parsed value owned by the caller, or null with errorString() set.
    virtual QtSoapType* createObject(QDomNode node) = 0;
    virtual QString errorString() const = 0;
};

template <class T>
class QtSoapTypeConstructor : public QtSoapTypeConstructorBase
{
public:
    QtSoapType* createObject(QDomNode node) override
    {
        T* value = new T();
        if (value->parse(node))
            return value;
        m_errorString = value->errorString();
        delete value;
        return nullptr;
    }
    QString errorString() const override { return m_errorString; }

private:
    QString m_errorString;
};

class UTILSWIDGETS_EXPORT QtSoapTypeFactory
{
public:
    static QtSoapTypeFactory& instance();
    ~QtSoapTypeFactory();

    // False (and errorString() set) when the name is taken. The caller keeps
    // ownership of `handler`. Only lower-case names are ever looked up.
    bool registerHandler(const QString& name, QtSoapTypeConstructorBase* handler);

    // A parsed value, or a pointer holding null when none could be made.
    QtSmartPtr<QtSoapType> soapType(QDomNode node) const;

    QString errorString() const;

private:
    QtSoapTypeFactory();
    QtSoapTypeFactory(const QtSoapTypeFactory&) = delete;
    QtSoapTypeFactory& operator=(const QtSoapTypeFactory&) = delete;

    mutable QString m_errorString;
    QHash<QString, QtSoapTypeConstructorBase*> m_handlers;
    QList<QtSoapTypeConstructorBase*> m_ownConstructors;
};

} // namespace QOV_ztnv7
