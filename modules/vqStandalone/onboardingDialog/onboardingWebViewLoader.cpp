#include "onboardingWebViewLoader.h"

#include <onboardingWebView/onboardingWebViewEntry.h>

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QUrl>

// Qt's own setter of the application-wide shared context (exported by Qt Gui,
// declared only in a private header; the web engine declares it the same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

QOpenGLContext* s_shareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == s_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete s_shareContext;
    s_shareContext = nullptr;
}

// The web engine shares its pictures with the window through the
// application's shared OpenGL context. Linked into the program, the engine
// makes that context while the application starts; loaded later it does
// not, so it is made here, the way the engine makes it, before the library
// loads.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    s_shareContext = new QOpenGLContext;
    s_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!s_shareContext->create())
        LOG_W("No OpenGL context for the welcome pages; the web engine draws without one");
    qAddPostRoutine(deleteShareContext);
    qt_gl_set_global_share_context(s_shareContext);
}

// The entry of the library in one of `folders`, or by the system's search;
// nullptr with the reasons logged.
OnboardingWebViewEntry::CreateFunction resolveEntry(const QStringList& folders)
{
    const QString fileName = QStringLiteral("lib%1.so").arg(QLatin1String(OnboardingWebViewEntry::kLibraryName));
    QStringList candidates;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path))
            candidates << path;
    }
    if (candidates.isEmpty())
        candidates << fileName;
    QStringList failures;
    for (const QString& candidate : candidates) {
        QLibrary library(candidate);
        const auto entry =
            reinterpret_cast<OnboardingWebViewEntry::CreateFunction>(library.resolve(OnboardingWebViewEntry::kCreateFunction));
        if (entry)
            return entry;
        failures << library.errorString();
    }
    LOG_E("The welcome pages' web view cannot be loaded: " << failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

QStringList OnboardingWebViewLoader::libraryFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QWidget* OnboardingWebViewLoader::createView(QWidget* parent, const QUrl& page, const QStringList& folders)
{
    ensureShareContext();
    const OnboardingWebViewEntry::CreateFunction entry = resolveEntry(folders);
    return entry ? entry(parent, page) : nullptr;
}
