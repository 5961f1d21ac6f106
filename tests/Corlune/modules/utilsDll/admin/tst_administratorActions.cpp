/*
 * Exercises AdministratorActions against the real file system: writing a file with a mode,
 * creating a folder with its parents, and changing permissions on an existing path. Modes go in as
 * text and are checked afterwards by reading the permission bits back through QFile. Ordinary
 * failures are expected as a false return, with log text checked for some of them, while modes
 * that cannot be converted are expected to throw. Each test works in its own temporary folder, and
 * one log capture, started before the first test, serves them all.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/admin/administratorActions.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// QString::toStdString encodes as UTF-8, so a non-ASCII name reaches the actions as UTF-8 bytes.
std::string utf8(const QString& path)
{
    return path.toStdString();
}

} // namespace

class CAdministratorActionsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // A written file holds the content and the mode; without write bits it is read-only.
    void writeFileWithMode_data()
    {
        // The mode is the text handed to the action; permissions holds the same value as an octal
        // literal, and writable is its owner write bit.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("permissions");
        QTest::newRow("444") << "444" << false << 0444;
        QTest::newRow("644") << "644" << true << 0644;
        QTest::newRow("644abc reads as 644") << "644abc" << true << 0644;
        QTest::newRow("leading blanks") << "  600" << true << 0600;
    }
    // The file name literal is split after \xa9 because the following f is a hex digit and would
    // be read as part of the escape.
    void writeFileWithMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, writable);
        QFETCH(int, permissions);
        QTemporaryDir folder;
        // A name outside ASCII names the same file throughout.
        const QString path = folder.filePath(QString::fromUtf8("pr\xc3\xa9"
                                                               "f\xc3\xa9rences.ini"));
        AdministratorActions actions;
        QVERIFY(actions.writeFile(utf8(path), mode.toStdString(), "key=value"));
        QCOMPARE(QovTest::readTextFile(path), QStringLiteral("key=value"));
        // Checked on the mode bits: root may write whatever they say.
        QCOMPARE(QFile::permissions(path).testFlag(QFile::WriteOwner), writable);
        // Only the bits that the rows use are translated: 0644 gives ReadOwner, WriteOwner,
        // ReadGroup and ReadOther. A new row with execute or group write bits needs further
        // branches here, or the comparison fails.
        QFile::Permissions expected;
        if (permissions & 0400)
            expected |= QFile::ReadOwner;
        if (permissions & 0200)
            expected |= QFile::WriteOwner;
        if (permissions & 0040)
            expected |= QFile::ReadGroup;
        if (permissions & 0004)
            expected |= QFile::ReadOther;
        // On Unix, QFile also reports what the current user may do; those User flags depend on who
        // runs the test, so they are masked out.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), expected);
    }

    // Failures are logged and reported: no folder to write into, a missing path, an unsafe folder name.
    void failures()
    {
        QTemporaryDir folder;
        AdministratorActions actions;
        // The mark limits the log checks below to messages written from here on.
        const qsizetype mark = m_log.mark();
        const QString inMissing = folder.filePath(QStringLiteral("missing/file.txt"));
        QVERIFY(!actions.writeFile(utf8(inMissing), "644", "x"));
        QVERIFY(!actions.setPathPermissions(utf8(folder.filePath(QStringLiteral("gone"))), "644"));
        for (const char* bad : {"with\"quote", "with%percent%", "line\nbreak"}) {
            const QString path = folder.filePath(QString::fromLatin1(bad));
            QVERIFY(!actions.createFolder(utf8(path), "755"));
            // A false return is not enough: the rejected name must leave nothing on disk.
            QVERIFY(!QFileInfo::exists(path));
        }
        const QString log = m_log.since(mark);
        QVERIFY(log.contains(QStringLiteral("AdministratorActions::writeFile: Cannot create file for writing: ")
                             + inMissing));
        QVERIFY(log.contains(QStringLiteral("Cannot set permissions to folder ")));
        QVERIFY(log.contains(QStringLiteral("No such file or directory")));
    }

    // A folder is created with its parents and gets the mode; write bits can be given back later.
    void createFolderWithMode()
    {
        QTemporaryDir folder;
        AdministratorActions actions;
        const QString path = folder.filePath(QStringLiteral("a/b"));
        QVERIFY(actions.createFolder(utf8(path), "555"));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!QFile::permissions(path).testFlag(QFile::WriteOwner));
        QVERIFY(actions.setPathPermissions(utf8(path), "755"));
        QVERIFY(QFile::permissions(path).testFlag(QFile::WriteOwner));
    }

    // Malformed modes raise the standard conversion exceptions.
    void malformedModes()
    {
        QTemporaryDir folder;
        AdministratorActions actions;
        const std::string path = utf8(folder.path());
        // 8 is not an octal digit, so no digits can be converted, just as with "rwx".
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, actions.setPathPermissions(path, "8"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, actions.setPathPermissions(path, "rwx"));
        // Fifteen octal sevens need 45 bits, which overflows a 32-bit integer although every digit
        // is valid.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, actions.setPathPermissions(path, "777777777777777"));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_administratorActions")};
};

QOV_TEST_GUILESS_MAIN(CAdministratorActionsTest)
#include "tst_administratorActions.moc"
