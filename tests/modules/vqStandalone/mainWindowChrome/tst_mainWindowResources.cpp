/*
 * Checks that the pictures the main window needs are present in the embedded resources and can be
 * drawn. One test scans the window's sources for icon paths and looks each up, another walks the
 * resource tree and loads every SVG and PNG, and the last two ask the tool bar buttons and toggle
 * icons for a picture in several icon modes. The tests share no state, so their order does not
 * matter.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <mainWindow/TopToolBarAreas.h>
#include <mainWindow/toggleButtonIcons.h>

#include <linkButtons/vq5ToolButton.h>

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {

// Every ":/..." or ":icons/..." text in the window's sources, with the file it is in.
QList<std::pair<QString, QString>> resourceNamesInSources()
{
    // Matches quoted paths below icons that end in .svg or .png. Excluding % leaves out templates
    // such as ":/icons/cursors/%1.png", which name no resource until they are filled in.
    static const QRegularExpression literal(QStringLiteral("\"(:/?icons/[^\"%<>]+\\.(?:svg|png))\""));
    QList<std::pair<QString, QString>> names;
    QDirIterator files(QovBuildTree::qPath(MAIN_WINDOW_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // The loop header has no step because match.next() in the body advances the iterator. A
        // path used several times is listed each time, with the file it occurs in.
        for (auto match = literal.globalMatch(text); match.hasNext();)
            names.append({match.next().captured(1), QFileInfo(path).fileName()});
    }
    return names;
}

} // namespace

class CMainWindowResourcesTest : public QObject
{
    Q_OBJECT
private slots:
    void namesInSourcesExist();
    void embeddedPicturesLoad();
    void toolBarButtonsHaveEveryPicture_data();
    void toolBarButtonsHaveEveryPicture();
    void toggleIconsHaveEveryPicture();
};

void CMainWindowResourcesTest::namesInSourcesExist()
{
    const auto names = resourceNamesInSources();
    // With a wrong source directory the list would be empty and the loop below would pass without
    // checking anything.
    QVERIFY2(!names.isEmpty(), qPrintable("no resource names found in " + QovBuildTree::qPath(MAIN_WINDOW_SOURCE_DIR)));
    for (const auto& [name, file] : names)
        QVERIFY2(QFile::exists(name), qPrintable(name + QStringLiteral(" used in ") + file));
}

void CMainWindowResourcesTest::embeddedPicturesLoad()
{
    int pictures = 0;
    QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".svg"))) {
            QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
            ++pictures;
        } else if (path.endsWith(QLatin1String(".png"))) {
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
            ++pictures;
        }
    }
    // An empty resource tree would otherwise pass, since the loop would have had nothing to load.
    QVERIFY(pictures > 0);
    // The view cursors are rendered from SVG by the build.
    for (const char* cursor : {"draging", "hand", "zoom-in", "zoom-out"})
        QCOMPARE(QPixmap(QStringLiteral(":/icons/cursors/%1.png").arg(QLatin1String(cursor))).size(), QSize(32, 32));
}

void CMainWindowResourcesTest::toolBarButtonsHaveEveryPicture_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::newRow("stand-alone") << LaunchMode::Standalone;
    QTest::newRow("photoshop") << LaunchMode::Photoshop;
}

void CMainWindowResourcesTest::toolBarButtonsHaveEveryPicture()
{
    QFETCH(LaunchMode, mode);
    QWidget window;
    for (const char* name :
         {"actionSave", "actionSaveAs", "actionCreatePreset", "actionChangeView", "actionFit", "actionZoom_Default",
          "actionCrop", "actionRotateRight", "actionHorizon", "actionActionOpenPrevFile", "actionReturnToFileBrowser",
          "actionActionOpenNextFile", "actionShowHideAllPanels", "actionNavigator", "actionShowHideHistogram"}) {
        // The actions must exist, under these names, before build() is called, because the buttons
        // are bound to actions of the window it is given.
        auto* action = new QAction(&window);
        action->setObjectName(QString::fromLatin1(name));
    }
    QWidget bar(&window);
    CTopToolBarAreas::build({&window, &bar, mode});
    const auto buttons = bar.findChildren<CVQ5ToolButton*>();
    // A lower bound that keeps the loop from passing on an empty bar; the exact buttons for each
    // mode are compared in the tool bar's own test.
    QVERIFY(buttons.size() >= 6);
    for (CVQ5ToolButton* button : buttons) {
        for (QIcon::Mode iconMode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
            QVERIFY2(!button->icon().pixmap(QSize(44, 44), iconMode).isNull(),
                     qPrintable(button->defaultAction()->objectName()));
        }
    }
}

void CMainWindowResourcesTest::toggleIconsHaveEveryPicture()
{
    for (const char* base : {"histo", "navigation", "sidebar"}) {
        for (bool checked : {false, true}) {
            // Three bases, two checked states and four modes give 24 pictures to check.
            const QIcon icon = toggleButtonIcon(QString::fromLatin1(base), checked);
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected}) {
                const QImage picture = icon.pixmap(QSize(44, 44), mode).toImage();
                QVERIFY2(!picture.isNull(), base);
                // Not blank: the glyph is drawn.
                bool drawn = false;
                // Both loops stop at the first pixel that is not fully transparent. A pixmap can
                // have the right size and still be entirely transparent, so the null check alone
                // would not notice a missing glyph.
                for (int y = 0; y < picture.height() && !drawn; ++y) {
                    for (int x = 0; x < picture.width() && !drawn; ++x)
                        drawn = qAlpha(picture.pixel(x, y)) > 0;
                }
                QVERIFY2(drawn, base);
            }
        }
    }
}

QOV_TEST_MAIN(CMainWindowResourcesTest)
#include "tst_mainWindowResources.moc"
