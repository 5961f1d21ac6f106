#pragma once

// Loads the real connector library from an install folder of the test's own
// (the library and, as "ztnv7", the stub main program side by side), with
// the exchange folder in a temporary folder of the test, and runs it.

#include <connector/PhotoshopConnectorInterface.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

class CConnectorHarness
{
public:
    // Without a stub the folder has no main program.
    explicit CConnectorHarness(bool withStub = true);
    ~CConnectorHarness();

    bool isLoaded() const { return m_library != nullptr; }
    const QovPhotoshopPlugin::SConnectorFunctions& functions() const { return m_functions; }
    QString installFolder() const { return m_install.path(); }
    // $TMPDIR of the runs, and (as a regular expression) the form of the
    // private folder each run makes in it.
    QString temporaryFolder() const { return m_temp.path(); }
    QString exchangeFolderPattern() const;
    // The exchange folders the runs left behind.
    QStringList leftovers() const;
    QString reportPath() const { return m_temp.path() + "/stub-report.txt"; }
    // The stub's report of its last start, one entry a line.
    QStringList stubReport() const;

private:
    QByteArray m_savedTemporaryFolder = qgetenv("TMPDIR"); // made before the folders below
    QTemporaryDir m_install;
    QTemporaryDir m_temp;
    void* m_library = nullptr;
    QovPhotoshopPlugin::SConnectorFunctions m_functions;
};

// The connector's log, from a given byte offset on.
QString connectorLogPath();
qint64 connectorLogSize();
QStringList connectorLogTextsSince(qint64 offset);
