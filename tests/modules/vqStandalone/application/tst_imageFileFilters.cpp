/*
 * Checks the text handling behind the file dialogs and behind passing launch arguments to a
 * running instance. The first two slots tie extension sets, filter strings and lookups to one
 * another. The other three are table driven: Qt Test runs the slot ending in _data first, then
 * calls its partner once per row, which reads the row with QFETCH. The last table also ties the
 * two message functions together, because what one builds the other must split into the same
 * number of paths.
 */
#include <qovTestSupport.h>

#include <correctionEngine/imageExtensions.h>
#include <vqStandalone/application/imageFileFilters.h>
#include <vqStandalone/application/launchPaths.h>

#include <QDir>
#include <set>
#include <QFile>
#include <QTemporaryDir>

class CImageFileFiltersTest : public QObject
{
    Q_OBJECT
private slots:
    void extensionSetsComeFromTheCodecs();
    void filtersListTheirPatterns();
    void correctedSaveFileName_data();
    void correctedSaveFileName();
    void splitForwardedMessage_data();
    void splitForwardedMessage();
    void forwardedMessageNamesAbsolutePaths_data();
    void forwardedMessageNamesAbsolutePaths();
};

void CImageFileFiltersTest::extensionSetsComeFromTheCodecs()
{
    // Raw extensions are loadable but never exported; JPEG and TIFF export sets are apart.
    QVERIFY(!rawImageExtensions().isEmpty());
    for (const QString& raw : rawImageExtensions()) {
        QVERIFY2(loadableImageExtensions().contains(raw), qPrintable(raw));
        QVERIFY(!jpegExportExtensions().contains(raw) && !tiffExportExtensions().contains(raw));
    }
    QVERIFY(jpegExportExtensions().contains(QStringLiteral("jpg")));
    QVERIFY(tiffExportExtensions().contains(QStringLiteral("tif")));
    QVERIFY(!jpegExportExtensions().contains(QStringLiteral("tif")));

    // Everything that opens is exactly raw and non-raw together.
    std::set<std::string> joined(rawExtensionsForLoading().begin(), rawExtensionsForLoading().end());
    joined.insert(nonRawExtensionsForLoading().begin(), nonRawExtensionsForLoading().end());
    // Comparing sets ignores order and repeats, so only membership counts here; the next check
    // compares the sizes as well.
    QCOMPARE(std::set<std::string>(allExtensionsForLoading().begin(), allExtensionsForLoading().end()), joined);
    QCOMPARE(loadableImageExtensions().size(), qsizetype(allExtensionsForLoading().size()));
}

void CImageFileFiltersTest::filtersListTheirPatterns()
{
    // Each filter names its kind and lists "*.ext" patterns; the lookup by extension is exact.
    QCOMPARE(extensionPatterns({QStringLiteral("jpg"), QStringLiteral("jpeg")}), QStringLiteral("*.jpg *.jpeg"));
    QVERIFY(jpegSaveFilter().startsWith(QStringLiteral("JPEG Image files (*.jpg")));
    QVERIFY(tiffSaveFilter().startsWith(QStringLiteral("TIFF Image files (*.tif")));
    QCOMPARE(saveImageFilters(), jpegSaveFilter() + QStringLiteral(";;") + tiffSaveFilter());
    // first() needs a non-empty list, which extensionSetsComeFromTheCodecs checks.
    QVERIFY(openImageFilter().contains(QStringLiteral("*.") + rawImageExtensions().first()));
    QCOMPARE(saveFilterForExtension(QStringLiteral("tif")), tiffSaveFilter());
    // Capitals are not folded, so "TIF" does not find the TIFF filter and the result is the JPEG
    // one, not an empty string.
    QCOMPARE(saveFilterForExtension(QStringLiteral("TIF")), jpegSaveFilter());
}

void CImageFileFiltersTest::correctedSaveFileName_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    const QString raw = rawImageExtensions().first();
    QTest::newRow("raw gets the first JPEG extension") << "IMG_1." + raw << saveImageFilters() << "IMG_1.jpg";
    QTest::newRow("raw in capitals") << "IMG_1." + raw.toUpper() << saveImageFilters() << "IMG_1.jpg";
    // The combined filter begins with JPEG, yet a name that does not end in a raw extension keeps
    // its own.
    QTest::newRow("TIFF unchanged") << "IMG_1.tif" << saveImageFilters() << "IMG_1.tif";
    // With no "*." pattern there is no extension to take, so the raw one goes together with its
    // dot.
    QTest::newRow("filter without *.") << "IMG_1." + raw << "All files"
                                       << "IMG_1";
    QTest::newRow("empty name") << QString() << saveImageFilters() << QString();
    // Only the end of the name may change; replacing every match would rename the folder too.
    QTest::newRow("folder with the raw suffix kept")
        << "/p/x." + raw + "/IMG." + raw << tiffSaveFilter() << "/p/x." + raw + "/IMG.tif";
}

void CImageFileFiltersTest::correctedSaveFileName()
{
    // A proposed save name still ending in a raw extension takes the filter's first extension.
    QFETCH(QString, proposed);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    // The leading :: is needed, as the slot of the same name hides the free function inside the
    // class.
    QCOMPARE(::correctedSaveFileName(proposed, filter), expected);
}

void CImageFileFiltersTest::splitForwardedMessage_data()
{
    QTest::addColumn<QStringList>("files"); // created in the temporary folder
    QTest::addColumn<QString>("message");   // "@" stands for the folder
    QTest::addColumn<QStringList>("paths");
    // Neither file exists, so the comma cuts.
    QTest::newRow("plain split") << QStringList{} << "@/a.jpg,@/b.jpg" << QStringList{"@/a.jpg", "@/b.jpg"};
    QTest::newRow("existing path with commas")
        << QStringList{"a,b,c.jpg"} << "@/a,b,c.jpg,@/d.jpg" << QStringList{"@/a,b,c.jpg", "@/d.jpg"};
    // Both "a" and "a,b" exist, so stopping at the first match would wrongly give "@/a" and "b".
    QTest::newRow("longest existing join wins") << QStringList{"a", "a,b"} << "@/a,b" << QStringList{"@/a,b"};
    QTest::newRow("empty parts kept") << QStringList{} << "x,,y" << QStringList{"x", "", "y"};
    // An empty message gives one empty path, not an empty list.
    QTest::newRow("empty message") << QStringList{} << QString() << QStringList{QString()};
}

void CImageFileFiltersTest::splitForwardedMessage()
{
    // Paths that exist are not cut at the separator.
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QFETCH(QStringList, paths);
    QTemporaryDir dir;
    // The files stay empty, since only their existence matters to the split.
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList expected;
    for (const QString& path : paths)
        expected.append(QString(path).replace(QLatin1Char('@'), dir.path()));
    QCOMPARE(::splitForwardedMessage(QString(message).replace(QLatin1Char('@'), dir.path())), expected);
}

void CImageFileFiltersTest::forwardedMessageNamesAbsolutePaths_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // "@" stands for the launch's folder, "^" for its parent
    QTest::newRow("a name") << QStringList{"photo.jpg"} << "@/photo.jpg";
    // No "up" folder is created, so the path has to be resolved from its text alone.
    QTest::newRow("a relative path") << QStringList{"../up/./photo.jpg"} << "^/up/photo.jpg";
    QTest::newRow("a folder") << QStringList{"."} << "@";
    QTest::newRow("absolute paths stay") << QStringList{"/srv/a.jpg", "b.jpg"} << "/srv/a.jpg,@/b.jpg";
    // An empty argument must not turn into the launch folder; the leading comma keeps its place.
    QTest::newRow("empty arguments stay empty") << QStringList{"", "x.jpg"} << ",@/x.jpg";
    QTest::newRow("no arguments") << QStringList{} << QString();
}

void CImageFileFiltersTest::forwardedMessageNamesAbsolutePaths()
{
    // A launch from another folder hands the running instance what its own
    // arguments name in its own folder; the running one splits it back.
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The launch folder sits one level down, so that ".." still lands inside the temporary folder.
    const QString launchFolder = dir.filePath(QStringLiteral("launch"));
    QVERIFY(QDir().mkpath(launchFolder));
    const QString expected =
        QString(message).replace(QLatin1Char('@'), launchFolder).replace(QLatin1Char('^'), dir.path());
    const QString sent = ::forwardedMessage(arguments, launchFolder);
    QCOMPARE(sent, expected);
    // No arguments give an empty message, which splits into one empty path: 1 against 0, so that
    // row is left out. For "" and "x.jpg" the message has one comma and splits back into 2.
    if (!arguments.isEmpty())
        QCOMPARE(::splitForwardedMessage(sent).size(), arguments.size());
}

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the declaration, or
// its meta-object code is missing.
QOV_TEST_GUILESS_MAIN(CImageFileFiltersTest)
#include "tst_imageFileFilters.moc"
