// The saver program runs once per save and once per batch helper, and shows
// nothing: the dynamic loader maps the program's foundation for it, but
// neither Qt Gui nor any of the libraries only windows need (it talks to the
// main program over the loopback network, so Qt Network stays). Its image
// libraries, the codec layer's among them, come from beside it.

#include <loadedLibraries.h>
#include <qovBuildTree.h>
#include <qovTestSupport.h>

#include <QFileInfo>
#include <QtTest>

class CSaverLibrariesTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsNoWindowLibraries()
    {
        const QByteArray list = QovTest::loaderList(QovBuildTree::qPath(QOV_SAVER_PROGRAM));
        QVERIFY2(list.contains("libUtilsDllztnv7") && list.contains("libQt6Network"), list.constData());
        const QString folder = QFileInfo(QovBuildTree::qPath(QOV_SAVER_PROGRAM)).canonicalPath();
        for (const char* library : {"libQovCodecs.so", "libQovFramework.so", "libQovCorrectionEngine.so"})
            QVERIFY2(list.contains(library + QByteArrayLiteral(" => ") + QFile::encodeName(folder) + '/' + library),
                     list.constData());
        const QStringList windowLibraries = QovTest::windowLibrariesIn(list);
        QVERIFY2(windowLibraries.isEmpty(), qPrintable(windowLibraries.join(QLatin1Char('\n'))));
    }
};

QOV_TEST_GUILESS_MAIN(CSaverLibrariesTest)
#include "tst_saverLibraries.moc"
