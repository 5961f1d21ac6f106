#pragma once

// SOAP values: the value base, simple (scalar) values and structs.

#include <utilsWidgets/soap/qtSoapQName.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QString>
#include <QVariant>

namespace QOV_ztnv7 {

// Base of every SOAP value. Failed lookups return shared invalid values
// (isValid() false); callers test isValid() on what they get.
class UTILSWIDGETS_EXPORT QtSoapType
{
public:
    enum Type
    {
        Duration,
        DateTime,
        Time,
        Date,
        GYearMonth,
        GYear,
        GMonthDay,
        GDay,
        GMonth,
        Boolean,
        Base64Binary,
        HexBinary,
        Float,
        Double,
        AnyURI,
        QName,
        NOTATION,
        String,
        NormalizedString,
        Token,
        Language,
        Name,
        NMTOKEN,
        NCName,
        ID,
        IDREF,
        ENTITY,
        Decimal,
        Integer,
        NonPositiveInteger,
        NegativeInteger,
        Long,
        Int,
        Short,
        Byte,
        NonNegativeInteger,
        UnsignedLong,
        PositiveInteger,
        UnsignedInt,
        UnsignedShort,
        UnsignedByte,
        Array,
        Struct,
        Other
    };

    QtSoapType();
    QtSoapType(const QtSoapQName& name, Type type = Other);
    QtSoapType(const QtSoapType& other);
    QtSoapType& operator=(const QtSoapType& other);
    virtual ~QtSoapType();

    virtual void clear();
    // Reads the value from an element; false with errorString() set on failure.
    virtual bool parse(QDomNode node);
    virtual bool isValid() const;
    virtual qsizetype count() const;
    virtual QVariant value() const;

    virtual const QtSoapType& operator[](const QString& key) const;
    virtual const QtSoapType& operator[](const QtSoapQName& key) const;
    virtual const QtSoapType& operator[](int pos) const;
    virtual QtSoapType& operator[](const QString& key);
    virtual QtSoapType& operator[](const QtSoapQName& key);
    virtual QtSoapType& operator[](int pos);

    virtual QDomElement toDomElement(QDomDocument document) const;

    virtual Type type() const;
    virtual QString id() const;
    virtual QString href() const;
    virtual QString typeName() const;
    virtual QtSoapQName name() const;

    virtual QString toString() const;
    virtual int toInt() const;
    virtual bool toBool() const;

    void setName(const QtSoapQName& name);
    void setId(const QString& id);
    void setHref(const QString& href);
    QString errorString() const;

    static QString typeToName(Type type);
    static Type nameToType(const QString& name);

protected:
    Type m_type = Other;
    QString m_errorString;
    QString m_id;
    QtSoapQName m_name;
    QString m_href;
};

// One scalar held as a QVariant. Integer kinds wider than 32 bits keep their
// full range (qlonglong / qulonglong).
class UTILSWIDGETS_EXPORT QtSoapSimpleType : public QtSoapType
{
public:
    QtSoapSimpleType();
    explicit QtSoapSimpleType(const QtSoapQName& name);
    QtSoapSimpleType(const QtSoapQName& name, int value);
    // `dummy` only tells this constructor from the integer one.
    QtSoapSimpleType(const QtSoapQName& name, bool value, int dummy);
    QtSoapSimpleType(const QtSoapQName& name, const QString& value);
    QtSoapSimpleType(const QtSoapSimpleType& other);
    QtSoapSimpleType& operator=(const QtSoapSimpleType& other);
    ~QtSoapSimpleType() override;

    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    QVariant value() const override;
    QDomElement toDomElement(QDomDocument document) const override;
    QString toString() const override;
    int toInt() const override;
    bool toBool() const override;

protected:
    QVariant m_value;
};

// An ordered list of named children. Copies share the children.
class UTILSWIDGETS_EXPORT QtSoapStruct : public QtSoapType
{
public:
    QtSoapStruct();
    explicit QtSoapStruct(const QtSoapQName& name);
    QtSoapStruct(const QtSoapStruct& other);
    QtSoapStruct& operator=(const QtSoapStruct& other);
    ~QtSoapStruct() override;

    // Appends; the struct takes ownership. Duplicate names are allowed.
    void insert(QtSoapType* item);

    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    qsizetype count() const override;

    // The first item whose name matches `key` (see soapNameMatches).
    QtSoapType& at(const QtSoapQName& key);
    const QtSoapType& at(const QtSoapQName& key) const;

    const QtSoapType& operator[](const QString& key) const override;
    const QtSoapType& operator[](const QtSoapQName& key) const override;
    const QtSoapType& operator[](int pos) const override;
    QtSoapType& operator[](const QString& key) override;
    QtSoapType& operator[](const QtSoapQName& key) override;
    QtSoapType& operator[](int pos) override;

    QDomElement toDomElement(QDomDocument document) const override;

protected:
    friend class QtSoapStructIterator;
    QList<QtSmartPtr<QtSoapType>> m_items;
};

// Walks a struct's items in order. The struct must outlive it unchanged.
class UTILSWIDGETS_EXPORT QtSoapStructIterator
{
public:
    explicit QtSoapStructIterator(QtSoapStruct& soapStruct);

    QtSoapQName key() const;
    QtSoapType* data();
    const QtSoapType* current() const;
    void operator++();
    bool operator==(const QtSoapStructIterator& other) const;
    bool operator!=(const QtSoapStructIterator& other) const;

private:
    QList<QtSmartPtr<QtSoapType>>::iterator m_it;
    QList<QtSmartPtr<QtSoapType>>::iterator m_end;
};

} // namespace QOV_ztnv7
