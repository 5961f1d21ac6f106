// The whole road with the real main program: the host simulator runs the
// filter, the filter the connector, the connector "ztnv7" from the build's
// bin folder as a silent action step (recorded step played with its dialog
// off), on real 8- and 16-bit photos.

#include "photoshopHostSimulator.h"

#include <qovBuildTree.h>

#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The filter, the connector and the real main program side by side, as
// installed.
class CRealInstall
{
public:
    CRealInstall()
    {
        const QString folder = m_root.path() + "/install";
        QDir().mkpath(folder);
        QFile::link(QovBuildTree::qPath(QOV_FILTER_LIBRARY), folder + "/PhotoshopPlugin-filter64ztnv7.so");
        QFile::link(QovBuildTree::qPath(QOV_CONNECTOR_LIBRARY), folder + "/PhotoshopPlugin-connectorztnv7.so");
        QFile::link(QovBuildTree::qPath(QOV_REAL_ZTNV7), folder + "/ztnv7");
        const QString machine = m_root.path() + "/machine";
        QDir().mkpath(machine + "/Qov Labs");
        QFile settings(machine + "/Qov Labs/Qov Tintora 7.conf");
        settings.open(QIODevice::WriteOnly);
        settings.write("[General]\nQovPSQtPlugInDllDir=" + QFile::encodeName(folder) + "\n");
        QDir().mkpath(m_root.path() + "/tmp");
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machine));
        qputenv("TMPDIR", QFile::encodeName(m_root.path() + "/tmp"));
    }
    ~CRealInstall() { qunsetenv("TMPDIR"); }
    // The folder name a fixed-name exchange folder would have, taken first as
    // another local user would take it: this test cannot be another user, so
    // the folder is made open to everybody, as theirs would look to us.
    bool squatExchangeFolderName() const
    {
        const QByteArray name = QFile::encodeName(m_root.path() + "/tmp/qov-photoshop-" + QString::number(::getuid()));
        return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0777) == 0;
    }
    QString filter() const { return m_root.path() + "/install/PhotoshopPlugin-filter64ztnv7.so"; }
    QStringList exchangeLeftovers() const
    {
        // Each hand-over's private folder goes with it.
        return QDir(m_root.path() + "/tmp")
            .entryList({"qov-photoshop-" + QString::number(::getuid()) + "-*"}, QDir::AllEntries | QDir::Hidden);
    }

private:
    QTemporaryDir m_root;
};

} // namespace

class TestPhotoshopRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void silentActionStep_data();
    void silentActionStep();
};

void TestPhotoshopRoundTrip::silentActionStep_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("nameTakenFirst");
    QTest::newRow("8-bit JPEG with a profile") << "canon_eos_6d_adobergb_small.jpg" << 8 << false;
    QTest::newRow("16-bit TIFF") << "flower_rgb16_small.tif" << 16 << false;
    QTest::newRow("exchange folder name taken by another user first") << "canon_eos_6d_adobergb_small.jpg" << 8 << true;
}

void TestPhotoshopRoundTrip::silentActionStep()
{
    QFETCH(QString, photo);
    QFETCH(int, depth);
    QFETCH(bool, nameTakenFirst);
    CRealInstall install;
    if (nameTakenFirst)
        QVERIFY(install.squatExchangeFolderName());
    CPhotoshopHostSimulator host;
    QString error;
    QVERIFY2(host.loadFilter(install.filter(), &error), qPrintable(error));
    SHostDocument doc;
    QVERIFY2(loadHostDocument(QovTest::testDataDir() + "/photos/" + photo, doc, &error), qPrintable(error));
    QCOMPARE(doc.depth, depth);
    // A played step with its dialog off: the main program renders without a
    // window and without recorded settings, from the engine's starting state.
    // (A step without any descriptor shows the dialog, as the host asks of a
    // step it never recorded.)
    doc.playingAction = true;
    doc.playInfo = 0;
    doc.hasDescriptor = true;
    const SHostRunResult run = host.runFilter(doc);
    QCOMPARE(run.result, int16_t(0));
    // The filter refuses a result of another size or depth (-50), so 0 means
    // the same size and depth came back, written whole.
    QCOMPARE(run.output.size(), doc.pixels.size());
    QVERIFY(run.outputWritten);
    // Without recorded settings the document engine's render is neutral: the
    // host gets its own pixels back, so rows, depth, the host's 16-bit range
    // and the profile all made the trip both ways unchanged.
    QVERIFY(run.output == doc.pixels);
    QVERIFY(run.rectanglesEmptyAfterContinue);
    QCOMPARE(run.releasedSuites, run.acquiredSuites);
    QCOMPARE(install.exchangeLeftovers(), QStringList());
}

QOV_TEST_GUILESS_MAIN(TestPhotoshopRoundTrip)
#include "tst_photoshopRoundTrip.moc"
