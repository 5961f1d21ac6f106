#pragma once

// The pages of the controls gallery. A page is a widget made by a factory
// that its own file registers at start-up; it says when it is ready to be
// photographed (popups open, previews rendered).

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

struct SGalleryOptions
{
    QString photoPath; // --photo: a photograph for pages that show the engine at work
};

class CGalleryPage : public QWidget
{
    Q_OBJECT
public:
    explicit CGalleryPage(QWidget* parent = nullptr);

    // Called once the page is on screen. The default is ready at once; a page
    // that opens popups or waits for a render overrides it and emits
    // readyForScreenshot itself, with false when it could not get there.
    virtual void prepareScreenshot();

signals:
    void readyForScreenshot(bool ok);
};

using GalleryPageFactory = std::function<CGalleryPage*(const SGalleryOptions&)>;

class CGalleryPages
{
public:
    // Returns true so that a page file can register from a static initialiser:
    //   const bool registered = CGalleryPages::add("shell", &makeShellPage);
    static bool add(const QString& name, GalleryPageFactory factory);
    static QStringList names();
    // Null for an unknown name.
    static CGalleryPage* create(const QString& name, const SGalleryOptions& options);
};
