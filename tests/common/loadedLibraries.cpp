#include "loadedLibraries.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace QovTest {

QByteArray loaderList(const QString& program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAll();
}

QStringList librariesIn(const QByteArray& list, const QList<QByteArray>& libraries)
{
    QStringList found;
    for (const QByteArray& line : list.split('\n')) {
        for (const QByteArray& library : libraries) {
            if (line.contains(library))
                found << QString::fromLocal8Bit(line.trimmed());
        }
    }
    return found;
}

QStringList windowLibrariesIn(const QByteArray& list)
{
    QList<QByteArray> windowOnly{"libQt6Svg", "libUtilsWidgetsztnv7"};
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer build's type checks name QWidget's type information (a pointer the
    // application interface hands out), which loads Qt Widgets, and with it Qt Gui, although
    // nothing of either runs.
    windowOnly << "libQt6Widgets" << "libQt6Gui";
#endif
    return librariesIn(list, windowOnly);
}

} // namespace QovTest
