#pragma once

// The shared libraries a program loads, as the dynamic loader itself lists
// them (LD_TRACE_LOADED_OBJECTS: the list is printed instead of running the
// program), for tests that a windowless program loads nothing only windows
// and downloads need.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QovTest {

// The loader's list for `program`, one library a line; empty when it cannot be started.
QByteArray loaderList(const QString& program);

// The lines of `list` that name one of `libraries` (file name starts such as "libQt6Network").
QStringList librariesIn(const QByteArray& list, const QList<QByteArray>& libraries);
// The lines of `list` that name a library only windows need: Qt Gui, Qt Widgets, Qt SVG or the
// program's widget library.
QStringList windowLibrariesIn(const QByteArray& list);

} // namespace QovTest
