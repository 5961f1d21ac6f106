#pragma once

// Set-up helpers the programs call while they start: resources, fonts,
// style sheets, the application icon, the Qt plug-in folder, the command
// line and a wait that keeps events flowing. GUI thread.

#include <utilsDll/libraryResources.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QFlags>
#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

namespace QOV_ztnv7 {

// Which resource style sheets setCustomStyleSheet() puts together, after
// ":/qss/custom.qss" which always comes first.
enum QssLoadOption
{
    LoadBaseStyleSheets = 0x1,      // the base sheets, in their fixed order
    KeepWidgetStyleSheet = 0x2,     // the widget's own sheet at the very end
    SkipEssentialStyleSheet = 0x4,  // base sheets without essintial.qss
    LoadFaultRelayStyleSheet = 0x8, // ":/qss/fault_relay.qss"
    LoadPrintingStyleSheet = 0x10,  // ":/qss/printing.qss"
};
Q_DECLARE_FLAGS(QssLoadOptions, QssLoadOption)

// Runs a local event loop for that many milliseconds. Calls may nest.
UTILSWIDGETS_EXPORT void waitWithProcessingEvents(int milliseconds);

// One text per argument, decoded as UTF-8.
UTILSWIDGETS_EXPORT QList<QString> argsToStringList(int argc, char** argv);

// initQtResources() and cleanupQtResources(): utilsDll/libraryResources.h.

// Adds the application fonts to Qt's font database; a font that is missing
// is skipped.
UTILSWIDGETS_EXPORT void addApplicationFonts();

// Builds the widget's style sheet: custom.qss, then what the options ask
// for, then the extra file (a resource or a path on disk), then the widget's
// former sheet when KeepWidgetStyleSheet is set. A sheet that cannot be read
// adds nothing; when the result is empty the widget is left unchanged.
UTILSWIDGETS_EXPORT void setCustomStyleSheet(QWidget* widget, const QFlags<QssLoadOption>& options,
                                             const QString& extraFilePath = QString());

// The application icon in its eight sizes.
UTILSWIDGETS_EXPORT QIcon qovAppIcon();
// Starts reading the icon's images on a thread of their own, so that
// qovAppIcon() only waits for what is left; for a program's start, once its
// application object is made (Qt looks up its image plugins while it reads,
// which must not overlap with that object being made or destroyed).
UTILSWIDGETS_EXPORT void readApplicationIconInBackground();
// Waits for a read still running and drops its images; before the
// application object goes.
UTILSWIDGETS_EXPORT void finishApplicationIconRead();
// Makes qovAppIcon() the application's window icon; false without a GUI
// application or without icon images.
UTILSWIDGETS_EXPORT bool setupApplicationIcon();

// Folder for Qt plug-ins, computed once per process: the program's folder
// (no trailing '/'), or, when asked from the host connector library, the
// parent of that library's folder (or of the program's when the library is
// not loaded), ending in '/'. The first value stays.
UTILSWIDGETS_EXPORT QString getQtPluginsDir(bool fromConnectorLibrary);

// The base sheets in the order they are appended for a language
// abbreviation; the essential sheet is included unless skipped.
UTILSWIDGETS_EXPORT QStringList baseStyleSheetPaths(const QString& languageAbbreviation, bool skipEssential);

} // namespace QOV_ztnv7

Q_DECLARE_OPERATORS_FOR_FLAGS(QOV_ztnv7::QssLoadOptions)
