#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <shellServices/RecentFiles.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kKey = QString::fromLatin1(ApplicationSettingsKeys::kRecentFiles);

QStringList labels(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

} // namespace

class CRecentFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listKeepsTenMostRecent();
    void existingEntryMovesToTop();
    void labelsAreNumberedEscapedAndKeepExtension();
    void emptyListDisablesMenu();
    void storedListDropsMissingFiles();
    void choosingMissingFileRemovesAndWarns();
    void renameAndRemoveFollowTheFiles();
    void watchedEntriesFollowChangesOnDisk();
    void foldersUseTheirNames();

private:
    QString makeFile(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QWidget m_window;
};

void CRecentFilesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QOV_ztnv7::CSettings settings;
    settings.remove(kKey);
    settings.remove(QString::fromLatin1(ApplicationSettingsKeys::kRecentFolders));
}

void CRecentFilesTest::cleanup()
{
    m_dir.reset();
}

QString CRecentFilesTest::makeFile(const QString& name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

void CRecentFilesTest::listKeepsTenMostRecent()
{
    // Eleven additions keep the ten newest, newest first, and store them; a missing file is ignored.
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    for (int i = 0; i < 11; ++i)
        menu.addFile(makeFile(QStringLiteral("img%1.jpg").arg(i)));
    menu.addFile(m_dir->filePath(QStringLiteral("missing.jpg")));
    QCOMPARE(menu.files().size(), CRecentFiles::kMaxEntries);
    QCOMPARE(menu.files().first(), m_dir->filePath(QStringLiteral("img10.jpg")));
    QCOMPARE(menu.files().last(), m_dir->filePath(QStringLiteral("img1.jpg")));
    QCOMPARE(QOV_ztnv7::CSettings().value(kKey).toStringList(), menu.files());
}

void CRecentFilesTest::existingEntryMovesToTop()
{
    // Adding a listed path again moves it to the top without growing the list.
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    const QString a = makeFile(QStringLiteral("a.jpg"));
    const QString b = makeFile(QStringLiteral("b.jpg"));
    menu.addFile(a);
    menu.addFile(b);
    menu.addFile(m_dir->path() + QStringLiteral("//a.jpg"));
    QCOMPARE(menu.files(), (QStringList{m_dir->path() + QStringLiteral("//a.jpg"), b}));
    QCOMPARE(menu.indexOf(b), 1);
    QCOMPARE(menu.indexOf(QString()), -1);
}

void CRecentFilesTest::labelsAreNumberedEscapedAndKeepExtension()
{
    // "1.  name" labels; an ampersand stays literal; a long name is cut before its extension.
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    QAction opener(QStringLiteral("Recent"));
    menu.setMenuAction(&opener);
    menu.addFile(makeFile(QStringLiteral("Tom & Jerry.jpg")));
    menu.addFile(makeFile(QString(120, QLatin1Char('w')) + QStringLiteral(".tiff")));

    const QStringList texts = labels(menu);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(1), QStringLiteral("2.  Tom && Jerry.jpg"));
    QVERIFY(texts.at(0).startsWith(QStringLiteral("1.  www")));
    QVERIFY(texts.at(0).endsWith(QStringLiteral(".tiff")));
    QVERIFY(texts.at(0).contains(QChar(0x2026)));
    QVERIFY(menu.fontMetrics().horizontalAdvance(texts.at(0))
            <= CRecentFiles::kMaxLabelWidthPx - CRecentFiles::kWidthMarginPx);
    QVERIFY(menu.minimumWidth() > CRecentFiles::kWidthMarginPx);
}

void CRecentFilesTest::emptyListDisablesMenu()
{
    // With no entries the menu and its action are disabled; clearing a list does the same.
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    QAction opener(QStringLiteral("Recent"));
    menu.setMenuAction(&opener);
    QVERIFY(!opener.isEnabled());
    menu.addFile(makeFile(QStringLiteral("a.jpg")));
    QVERIFY(opener.isEnabled() && menu.isEnabled());
    QSignalSpy updated(&menu, &CRecentFiles::filesUpdated);
    menu.clear();
    QVERIFY(!opener.isEnabled() && !menu.isEnabled());
    QCOMPARE(updated.count(), 1);
    QVERIFY(menu.actions().isEmpty());
}

void CRecentFilesTest::storedListDropsMissingFiles()
{
    // A stored list keeps its existing paths, even more than ten of them, and drops the rest.
    QStringList stored;
    for (int i = 0; i < 12; ++i)
        stored << makeFile(QStringLiteral("s%1.jpg").arg(i));
    stored.insert(3, m_dir->filePath(QStringLiteral("gone.jpg")));
    QOV_ztnv7::CSettings().setValue(kKey, stored);
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    QCOMPARE(menu.files().size(), 12);
    QVERIFY(!menu.files().contains(m_dir->filePath(QStringLiteral("gone.jpg"))));
}

void CRecentFilesTest::choosingMissingFileRemovesAndWarns()
{
    // Choosing an entry whose file is gone removes it and warns; an existing entry is opened and moved up.
    CRecentFiles menu(&m_window, nullptr, kKey, false);
    QAction opener(QStringLiteral("Recent"));
    menu.setMenuAction(&opener);
    const QString kept = makeFile(QStringLiteral("kept.jpg"));
    const QString lost = makeFile(QStringLiteral("lost.jpg"));
    menu.addFile(kept);
    menu.addFile(lost);
    QVERIFY(QFile::remove(lost));
    QSignalSpy opened(&menu, &CRecentFiles::openFile);

    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QStringLiteral("The selected image could not be found."));
    menu.actions().at(0)->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(menu.files(), QStringList{kept});
    QCOMPARE(opened.count(), 0);

    menu.actions().at(0)->trigger();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), kept);
}

void CRecentFilesTest::renameAndRemoveFollowTheFiles()
{
    // A renamed file keeps its place under the new path; a removed one leaves the list.
    CRecentFiles menu(&m_window, nullptr, kKey, true);
    const QString a = makeFile(QStringLiteral("a.jpg"));
    const QString b = makeFile(QStringLiteral("b.jpg"));
    menu.addFile(a);
    menu.addFile(b);
    menu.renameFile(a, m_dir->filePath(QStringLiteral("c.jpg")));
    QCOMPARE(menu.files(), (QStringList{b, m_dir->filePath(QStringLiteral("c.jpg"))}));
    menu.removeFile(b);
    QCOMPARE(menu.files(), QStringList{m_dir->filePath(QStringLiteral("c.jpg"))});
    menu.removeFile(m_dir->filePath(QStringLiteral("unknown.jpg")));
    QCOMPARE(menu.files().size(), 1);
}

void CRecentFilesTest::watchedEntriesFollowChangesOnDisk()
{
    // Files renamed, rewritten, replaced or deleted by another program are followed by the watching menu only.
    CRecentFiles menu(&m_window, nullptr, kKey, true);
    CRecentFiles unwatched(&m_window, nullptr, QStringLiteral("recent-unwatched"), false);
    const QString a = makeFile(QStringLiteral("a.jpg"));
    const QString b = makeFile(QStringLiteral("b.jpg"));
    const QString other = makeFile(QStringLiteral("other.jpg"));
    for (CRecentFiles* m : {&menu, &unwatched}) {
        m->addFile(a);
        m->addFile(b);
    }
    QSignalSpy modified(&menu, &CRecentFiles::fileModified);

    const QString renamed = m_dir->filePath(QStringLiteral("renamed.jpg"));
    QVERIFY(QFile::rename(a, renamed));
    QTRY_COMPARE(menu.files(), (QStringList{b, renamed}));
    QCOMPARE(QOV_ztnv7::CSettings().value(kKey).toStringList(), menu.files());

    QVERIFY(QFile::remove(b));
    QTRY_COMPARE(menu.files(), QStringList{renamed});

    {
        QFile file(renamed);
        QVERIFY(file.open(QIODevice::Append));
        file.write("more");
    }
    QTRY_VERIFY(!modified.isEmpty());
    QCOMPARE(modified.last().at(0).value<QFileInfo>().absoluteFilePath(), renamed);
    QCOMPARE(menu.files(), QStringList{renamed});
    // Saved as editors save, a new file renamed over it: changed, not gone.
    modified.clear();
    const QByteArray saved = QFile::encodeName(makeFile(QStringLiteral("saved.tmp")));
    QCOMPARE(std::rename(saved.constData(), QFile::encodeName(renamed).constData()), 0);
    QTRY_VERIFY(!modified.isEmpty());
    QCOMPARE(modified.last().at(0).value<QFileInfo>().absoluteFilePath(), renamed);
    QCOMPARE(menu.files(), QStringList{renamed});
    // Removing an unlisted file of the folder leaves the entries; the unwatched menu never followed.
    QVERIFY(QFile::remove(other));
    QTest::qWait(50);
    QCOMPARE(menu.files(), QStringList{renamed});
    QCOMPARE(unwatched.files(), (QStringList{b, a}));

    // The folder of an entry renamed: the entry follows into it, and later
    // changes there still reach the menu.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("album")));
    QVERIFY(QFile::rename(renamed, m_dir->filePath(QStringLiteral("album/inside.jpg"))));
    menu.renameFile(renamed, m_dir->filePath(QStringLiteral("album/inside.jpg")));
    QCOMPARE(menu.files(), QStringList{m_dir->filePath(QStringLiteral("album/inside.jpg"))});
    QTest::qWait(50);
    QVERIFY(QDir(m_dir->path()).rename(QStringLiteral("album"), QStringLiteral("album 2")));
    const QString moved = QFileInfo(m_dir->filePath(QStringLiteral("album 2/inside.jpg"))).canonicalFilePath();
    QTRY_COMPARE(QStringList{QFileInfo(menu.files().value(0)).canonicalFilePath()}, QStringList{moved});
    QVERIFY(QFile::remove(moved));
    QTRY_VERIFY(menu.files().isEmpty());
}

void CRecentFilesTest::foldersUseTheirNames()
{
    // Folders are listed without a trailing separator; the root shows its whole path; files are refused.
    CRecentFolders menu(&m_window, nullptr);
    QAction opener(QStringLiteral("Recent folders"));
    menu.setMenuAction(&opener);
    QDir(m_dir->path()).mkdir(QStringLiteral("Holiday photos"));
    menu.addFile(m_dir->filePath(QStringLiteral("Holiday photos")) + QLatin1Char('/'));
    menu.addFile(QStringLiteral("/"));
    menu.addFile(makeFile(QStringLiteral("not a folder.jpg")));
    QCOMPARE(menu.files(), (QStringList{QStringLiteral("/"), m_dir->filePath(QStringLiteral("Holiday photos"))}));
    QCOMPARE(labels(menu), (QStringList{QStringLiteral("1. /"), QStringLiteral("2. Holiday photos")}));
    QCOMPARE(QOV_ztnv7::CSettings().value(QString::fromLatin1(ApplicationSettingsKeys::kRecentFolders)).toStringList(),
             menu.files());
}

QOV_TEST_MAIN(CRecentFilesTest)
#include "tst_recentFiles.moc"
