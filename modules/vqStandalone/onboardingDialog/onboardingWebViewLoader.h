#pragma once

// Makes the welcome pages' web view from its own library, loaded at the
// first call. The program does not link the web engine: linked, its
// libraries and the OpenGL context it sets up when the application starts
// cost every start time and memory, though most starts show no page.

#include <QStringList>

class QUrl;
class QWidget;

namespace OnboardingWebViewLoader {

// Where the library is looked for: the program's folder, then Qt's library
// paths (QT_PLUGIN_PATH among them), then the system's search.
QStringList libraryFolders();

// The view loading `page`, a child of `parent`; nullptr (the reason logged)
// when the library cannot be loaded from any of `folders` or lacks its entry.
QWidget* createView(QWidget* parent, const QUrl& page, const QStringList& folders = libraryFolders());

} // namespace OnboardingWebViewLoader
