/*
 * Gathers start-up steps that are mostly independent of each other; what they share is static
 * state, namely the future behind appIconImages() and the folder cached in getQtPluginsDir().
 * readApplicationIconInBackground() fills the future, and qovAppIcon() takes the images out and
 * empties it, so one call profits from each background read. No lock guards that future, so
 * starting, using and finishing the read belong on one thread. Style sheets are read as text and
 * joined in order, with an unreadable sheet counting as empty. Missing fonts and icon sizes are
 * likewise passed over without stopping the start.
 */
#include "sharedUtils.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/language/languageManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <link.h>

#include <cstring>
#include <future>
#include <system_error>

namespace QOV_ztnv7 {

namespace {

// Where Debian's font packages install the fonts we embed, for builds made
// without them.
const struct
{
    // Tried first; the installed path is used only when this resource is not in the build.
    const char* resource;
    const char* installed;
} kApplicationFonts[] = {
    {":/fonts/Roboto-Light.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf"},
    {":/fonts/Roboto-Medium.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf"},
    {":/fonts/Roboto-Regular.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
    {":/fonts/Roboto-Bold.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"},
    {":/fonts/Quicksand-Light.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf"},
    {":/fonts/Quicksand-Regular.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf"},
    {":/fonts/OpenSans-Light.ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf"},
};

// Families the style sheets and forms ask for under other names than the
// fonts we ship carry: the one-word names of the Roboto faces, and the time
// machine's captions' "Maven Pro", which no Debian package holds (Quicksand,
// a geometric sans with the same soft curves under the same licence, stands
// in for it).
const struct
{
    const char* asked;
    const char* shipped;
} kFamilySubstitutes[] = {
    {"RobotoRegular", "Roboto"},
    {"RobotoLight", "Roboto Light"},
    {"RobotoMedium", "Roboto Medium"},
    {"Maven Pro", "Quicksand"},
};

// Each size stands for one file: 16 leads to ":/icons/app_icon/logo_16.png". A new size needs a
// matching image, or it is simply left out of the icon.
const int kAppIconSizes[] = {16, 32, 48, 64, 128, 256, 512, 1024};

// Compared with the whole base name of each loaded library, so it has to equal the file name on
// disk exactly, case included.
const char* const kConnectorLibraryName = "libPhotoshopPlugin-connectorztnv7.so";

// Returns an empty text on failure, which lets setCustomStyleSheet() append the result without
// checking each sheet.
QString readStyleSheetFile(const QString& path)
{
    if (!QFileInfo(path).isReadable())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Path of the loaded connector library, or empty when it is not loaded.
QString loadedLibraryPath(const char* fileName)
{
    struct Search
    {
        const char* name;
        QString path;
    } search{fileName, QString()};
    // The callback runs once per loaded object, and a non-zero return ends the walk. It has no
    // captures because a C function pointer is required, so the name and the result travel through
    // the data pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            // The main program is normally listed with an empty name, so it can never be the
            // match.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* base = slash ? slash + 1 : info->dlpi_name;
            if (std::strcmp(base, s->name) != 0)
                return 0;
            s->path = QString::fromLocal8Bit(info->dlpi_name);
            return 1;
        },
        &search);
    return search.path;
}

} // namespace

void waitWithProcessingEvents(int milliseconds)
{
    QEventLoop loop;
    // The loop is the timer's receiver, and the timeout is delivered inside exec() below, so even
    // a wait of 0 passes through the event loop once.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<QString> argsToStringList(int argc, char** argv)
{
    QList<QString> result;
    // Testing argv in the condition makes a null array give an empty list, whatever argc says.
    for (int i = 0; i < argc && argv; ++i)
        result << QString::fromUtf8(argv[i]);
    return result;
}

void addApplicationFonts()
{
    for (const auto& font : kApplicationFonts) {
        QString path = QString::fromLatin1(font.resource);
        if (!QFile::exists(path)) {
            if (!font.installed || !QFile::exists(QString::fromLatin1(font.installed)))
                continue;
            path = QString::fromLatin1(font.installed);
        }
        QFontDatabase::addApplicationFont(path);
    }
    // Registered whether or not the fonts above were found, since a substitution only maps one
    // family name to another.
    for (const auto& substitute : kFamilySubstitutes)
        QFont::insertSubstitution(QString::fromLatin1(substitute.asked), QString::fromLatin1(substitute.shipped));
}

// The order matters: with selectors of equal weight, the later rule wins in a Qt style sheet. The
// language sheet, ":/qss/extra-de.qss" for "de", can therefore override the general ones, and the
// essential sheet can override them all.
QStringList baseStyleSheetPaths(const QString& languageAbbreviation, bool skipEssential)
{
    QStringList paths = {
        QStringLiteral(":/qss/win.qss"),
        QStringLiteral(":/qss/menu.qss"),
        QStringLiteral(":/qss/toolBar.qss"),
        QStringLiteral(":/qss/previewArea.qss"),
        QStringLiteral(":/qss/sideBar.qss"),
        QStringLiteral(":/qss/combobox.qss"),
        QStringLiteral(":/qss/slider.qss"),
        QStringLiteral(":/qss/tools.qss"),
        QStringLiteral(":/qss/dialogs.qss"),
        QStringLiteral(":/qss/timeMachine.qss"),
        QStringLiteral(":/qss/extra-%1.qss").arg(languageAbbreviation),
    };
    if (!skipEssential)
        paths << QStringLiteral(":/qss/essintial.qss");
    return paths;
}

void setCustomStyleSheet(QWidget* widget, const QFlags<QssLoadOption>& options, const QString& extraFilePath)
{
    const QCoreApplication* app = QCoreApplication::instance();
    ASSERT_BARE(app && QThread::currentThread() == app->thread());
    if (!widget)
        return;

    // Sheets are joined with nothing between them, so each file has to end outside a rule or a
    // comment, or it would swallow the start of the next.
    QString text = readStyleSheetFile(QStringLiteral(":/qss/custom.qss"));
    if (options.testFlag(LoadBaseStyleSheets)) {
        const QString language = Singleton<CLanguageManager>::instance().currentLanguageAbbrv();
        for (const QString& path : baseStyleSheetPaths(language, options.testFlag(SkipEssentialStyleSheet)))
            text += readStyleSheetFile(path);
    }
    if (options.testFlag(LoadFaultRelayStyleSheet))
        text += readStyleSheetFile(QStringLiteral(":/qss/fault_relay.qss"));
    if (options.testFlag(LoadPrintingStyleSheet))
        text += readStyleSheetFile(QStringLiteral(":/qss/printing.qss"));
    if (!extraFilePath.isEmpty())
        text += readStyleSheetFile(extraFilePath);

    // Checked before the widget's own sheet is added, so a call for which no file could be read
    // does not set the widget's old text again.
    ASSERT_X_RETURN(!text.isEmpty(), "setup of QSS: wrong input parameters");
    if (options.testFlag(KeepWidgetStyleSheet))
        text += widget->styleSheet();
    widget->setStyleSheet(text);
}

namespace {

QString appIconPath(int size)
{
    return QStringLiteral(":/icons/app_icon/logo_%1.png").arg(size);
}

// The icon's images, read by readApplicationIconInBackground() for the next qovAppIcon().
std::shared_future<QList<QImage>>& appIconImages()
{
    static std::shared_future<QList<QImage>> images;
    return images;
}

} // namespace

void readApplicationIconInBackground()
{
    // Reads QImage rather than QPixmap because pixmaps belong to the GUI thread; qovAppIcon()
    // converts them there.
    const auto read = [] {
        QList<QImage> images;
        for (int size : kAppIconSizes) {
            QImage image(appIconPath(size));
            if (!image.isNull())
                images << image;
        }
        return images;
    };
    // Without a thread to be had, the icons are read when they are first asked for.
    try {
        appIconImages() = std::async(std::launch::async, read).share();
    } catch (const std::system_error&) {
        // A deferred call runs inside get(), on the thread that asks, so qovAppIcon() needs no
        // separate path for this case.
        appIconImages() = std::async(std::launch::deferred, read).share();
    }
}

void finishApplicationIconRead()
{
    // The last future of an asynchronous call waits for it as it goes.
    appIconImages() = {};
}

QIcon qovAppIcon()
{
    QIcon icon;
    if (appIconImages().valid()) {
        // Used once: later calls read the files again rather than keep the images.
        const QList<QImage> images = appIconImages().get();
        // The list above is a copy because get() on a shared future returns a reference into the
        // state released here.
        appIconImages() = {};
        for (const QImage& image : images)
            icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
        return icon;
    }
    // Reached when no background read was started or its images were already used or dropped.
    for (int size : kAppIconSizes) {
        const QString path = appIconPath(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

bool setupApplicationIcon()
{
    const bool guiApplication = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    ASSERT(guiApplication);
    if (!guiApplication)
        return false;
    // A null icon means that not one size could be found, and the current window icon then stays.
    const QIcon icon = qovAppIcon();
    if (icon.isNull())
        return false;
    QGuiApplication::setWindowIcon(icon);
    return true;
}

QString getQtPluginsDir(bool fromConnectorLibrary)
{
    // An empty value counts as not computed yet, so a failed lookup is tried again on the next
    // call.
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    if (!fromConnectorLibrary) {
        cached = QCoreApplication::applicationDirPath();
        return cached;
    }
    QString file = loadedLibraryPath(kConnectorLibraryName);
    if (file.isEmpty())
        file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (file.isEmpty())
        return cached;
    const QString folder = QFileInfo(file).canonicalPath();
    // A library in /opt/host/bin gives /opt/host/ here: the folder is canonical, so symbolic links
    // are resolved before going up one level.
    cached = QDir::cleanPath(folder + QStringLiteral("/..")) + QLatin1Char('/');
    return cached;
}

} // namespace QOV_ztnv7
