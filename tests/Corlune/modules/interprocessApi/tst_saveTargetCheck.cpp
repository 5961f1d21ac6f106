// The reason a save that failed while it was written is reported with: what
// changed at the destination meanwhile, before "processing error".

#include <qovBuildTree.h>
#include <qovTestSupport.h>

#include <interprocessApi/saveTargetCheck.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace ApplicationCommand;

Q_DECLARE_METATYPE(ApplicationCommand::SaveErrorCode)

class CSaveTargetCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteNamesWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<SaveErrorCode>("code");
        QTest::newRow("the folder was removed") << "removed" << DestinationFolderNotFound;
        QTest::newRow("the folder became a file") << "file" << DestinationFolderNotFound;
        // Root writes into any folder: only others see a closed folder.
        if (::geteuid() != 0)
            QTest::newRow("the folder was closed") << "closed" << DestinationWriteProtected;
        QTest::newRow("nothing changed") << "nothing" << ProcessingError;
    }

    // The output's folder changes while the picture is written; the failed
    // write is reported by what happened to it.
    void failedWriteNamesWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(SaveErrorCode, code);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString output = folder + QStringLiteral("/photo_x.jpg");
        QCOMPARE(checkSaveTarget(QovBuildTree::qPath(QOV_PHOTO), output, false), NoError);
        if (change == QLatin1String("removed") || change == QLatin1String("file"))
            QVERIFY(QDir(folder).removeRecursively());
        if (change == QLatin1String("file"))
            QVERIFY(QovTest::writeFile(folder, "not a folder"));
        if (change == QLatin1String("closed"))
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QCOMPARE(codeForFailedWrite(output), code);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QOV_TEST_GUILESS_MAIN(CSaveTargetCheckTest)
#include "tst_saveTargetCheck.moc"
