/*
 * Keeps the page factories in one map keyed by name: add() fills it during static initialisation,
 * and names() and create() read it later, so a page is built only on request.
 */
#include "galleryPages.h"

#include <QMap>
#include <QTimer>

namespace {

QMap<QString, GalleryPageFactory>& registry()
{
    // Constructed on first use, so it exists whichever file's initialiser runs first.
    static QMap<QString, GalleryPageFactory> pages;
    return pages;
}

} // namespace

CGalleryPage::CGalleryPage(QWidget* parent)
    : QWidget(parent)
{
}

void CGalleryPage::prepareScreenshot()
{
    QTimer::singleShot(0, this, [this] { emit readyForScreenshot(true); });
}

bool CGalleryPages::add(const QString& name, GalleryPageFactory factory)
{
    // A repeated name replaces the earlier factory.
    registry().insert(name, std::move(factory));
    return true;
}

QStringList CGalleryPages::names()
{
    return registry().keys();
}

CGalleryPage* CGalleryPages::create(const QString& name, const SGalleryOptions& options)
{
    const auto found = registry().constFind(name);
    return found == registry().constEnd() ? nullptr : (*found)(options);
}
