#pragma once

// One SOAP 1.1 message: an envelope with an optional header and a body that
// holds a method call, a method response or a fault.

#include <utilsWidgets/soap/qtSoapArray.h>
#include <utilsWidgets/soap/qtSoapType.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT QtSoapMessage
{
public:
    enum FaultCode
    {
        VersionMismatch,
        MustUnderstand,
        Client,
        Server,
        Other
    };

    QtSoapMessage();
    QtSoapMessage(const QtSoapMessage& other);
    // Copies the envelope and error text; keeps this message's kind.
    QtSoapMessage& operator=(const QtSoapMessage& other);
    ~QtSoapMessage();

    // Parses a reply. False when it is not XML or not a SOAP envelope; the
    // reason is then added to this message as a VersionMismatch fault.
    bool setContent(const QByteArray& buffer);
    bool setContent(QDomDocument& document);

    void addBodyItem(QtSoapType* item);
    void addHeaderItem(QtSoapType* item);

    void setMethod(const QtSoapQName& name);
    void setMethod(const QString& name, const QString& uri = QString());
    // Appends to the method struct; warns and deletes the value without one.
    // The message owns every value handed to it.
    void addMethodArgument(QtSoapType* argument);
    void addMethodArgument(const QString& name, const QString& uri, const QString& value);
    void addMethodArgument(const QString& name, const QString& uri, bool value, int dummy);
    void addMethodArgument(const QString& name, const QString& uri, int value);

    const QtSoapType& method() const;
    const QtSoapType& returnValue() const;

    void setFaultCode(FaultCode code);
    void setFaultString(const QString& text);
    void addFaultDetail(QtSoapType* detail);

    bool isFault() const;
    FaultCode faultCode() const;
    const QtSoapType& faultString() const;
    const QtSoapType& faultDetail() const;

    QString toXmlString(int indent = 0) const;
    void clear();
    QString errorString() const;

protected:
    enum MessageType
    {
        Fault,
        MethodRequest,
        OtherType
    };

    QtSoapStruct& body() const;
    QtSoapStruct& header() const;
    bool isValidSoapMessage(const QDomDocument& candidate);

private:
    void init();
    // Clears the message unless it is being built as `kind` already.
    void switchKind(MessageType kind);
    QtSoapStruct* faultStruct(bool create);
    void addStructureFault(const QString& reason);

    MessageType m_type = OtherType;
    mutable QtSoapStruct m_envelope;
    QString m_errorString;
};

} // namespace QOV_ztnv7
