#pragma once

#include "AbstractCorrection.h"

#include <QObject>
#include <QVariantMap>

class IProcessEngine;

// What every on-canvas tool shares: its engine, its connection to the host
// and the frame of its undo state (the tool's own keys beside the base's).
class CBaseCorrection : public QObject, public IAbstractCorrection
{
    Q_OBJECT
    Q_INTERFACES(IAbstractCorrection)

public:
    CBaseCorrection();
    ~CBaseCorrection() override;

    void preview() override {}
    void connectToHost(QObject* host, bool connect) override;
    void setProcessEngine(IProcessEngine* engine) override;
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return uuid().toString(); }

signals:
    // Asks the host to reset the current tool.
    void requestToReset();

protected:
    // A tool's state bytes: its own keys and the base's state.
    static QByteArray writeState(QVariantMap own);
    // The tool's own keys of a state; a state without the base's key is
    // logged and read all the same.
    static QVariantMap readState(const QByteArray& bytes);

    IProcessEngine* m_processEngine = nullptr;
};
