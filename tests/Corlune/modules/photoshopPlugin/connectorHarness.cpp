/*
 * Builds a throwaway install folder of symbolic links, points the environment at a temporary
 * folder and loads the connector from there, undoing this in the destructor. A failed load or
 * binding leaves only a null handle, so isLoaded() has to be checked before the functions are
 * called. The environment is shared by the whole process, and the stub inherits it when a run
 * starts it. After a run, the report and log helpers turn the files it wrote into lines to
 * compare.
 */
#include "connectorHarness.h"

#include <qovBuildTree.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <dlfcn.h>
#include <unistd.h>

CConnectorHarness::CConnectorHarness(bool withStub)
{
    const QString library = m_install.path() + "/PhotoshopPlugin-connectorztnv7.so";
    QFile::link(QovBuildTree::qPath(QOV_CONNECTOR_LIBRARY), library);
    if (withStub)
        QFile::link(QovBuildTree::qPath(QOV_STUB_ZTNV7), m_install.path() + "/ztnv7");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    qputenv("QOV_STUB_REPORT", QFile::encodeName(reportPath()));
    // The connector logs only where the main program made its data folder.
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Qov_Labs/Qov Tintora 7");
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
    m_library = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    std::string missing;
    if (m_library != nullptr && !QovPhotoshopPlugin::bindConnectorFunctions(m_library, m_functions, missing)) {
        ::dlclose(m_library);
        m_library = nullptr;
    }
}

CConnectorHarness::~CConnectorHarness()
{
    // The application's code lives in the library, so it is deleted before dlclose.
    if (m_library != nullptr) {
        m_functions.deletePhotoshopPluginApplication();
        ::dlclose(m_library);
    }
    qunsetenv("QOV_STUB_MODE");
    if (m_savedTemporaryFolder.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTemporaryFolder);
}

QString CConnectorHarness::exchangeFolderPattern() const
{
    return QRegularExpression::escape(m_temp.path() + "/qov-photoshop-" + QString::number(::getuid()) + "-")
           + "[A-Za-z0-9]{6}";
}

QStringList CConnectorHarness::leftovers() const
{
    // The stub's report lies in the same folder but does not match this pattern.
    return QDir(m_temp.path())
        .entryList({QStringLiteral("qov-photoshop-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QStringList CConnectorHarness::stubReport() const
{
    QFile file(reportPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    // Removed once read: a second call without a new run returns an empty list.
    file.remove();
    return lines;
}

QString connectorLogPath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Qov_Labs/Qov Tintora 7/Logs/PhotoshopPluginLog-Connector.log";
}

qint64 connectorLogSize()
{
    // A missing log counts as 0 bytes.
    return QFileInfo(connectorLogPath()).size();
}

QStringList connectorLogTextsSince(qint64 offset)
{
    QFile file(connectorLogPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    QStringList texts;
    // "123: exitCode = 0" becomes "exitCode = 0".
    static const QRegularExpression stamp("^\\d+: ");
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        texts << QString(line).remove(stamp);
    return texts;
}
