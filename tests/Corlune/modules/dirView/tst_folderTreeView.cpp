// The folder tree's view: showing the browsed folder without asking to
// browse it again, brought into view once the tree shows, the request when the
// user picks a folder (and none when the current folder's row goes), and
// the context menu's entries.

#include "folderTreeFixture.h"

#include <dirView/FolderTreeView.h>

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class CFolderTreeViewTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void expandToFolderSelectsWithoutBrowsing();
    void shownFolderComesIntoViewWhenTheTreeShows();
    void refusedFolderChangesNothing_data();
    void refusedFolderChangesNothing();
    void pickingAFolderAsksToBrowseIt();
    void currentFolderGoingAwayAsksNothing();
    void contextMenuOffersWhatFitsTheFolder();
    void browseFolderHandsTheFolderOn();

private:
    SFolderTreeDisk m_disk;
    // The view holds a plain pointer to the model, so the model has to outlive it. The members are
    // declared in that order, and cleanup() resets them the other way round.
    std::unique_ptr<CFolderTreeModel> m_model;
    std::unique_ptr<CFolderTreeView> m_view;
};

void CFolderTreeViewTest::init()
{
    QVERIFY(m_disk.make());
    m_model = std::make_unique<CFolderTreeModel>(m_disk.sources(), nullptr);
    // Neither object has a Qt parent, so the unique pointers are their only owners.
    m_view = std::make_unique<CFolderTreeView>(m_model.get(), nullptr);
    m_view->resize(300, 600);
    m_view->show();
}

void CFolderTreeViewTest::cleanup()
{
    // The view goes first, while the model it shows still exists.
    m_view.reset();
    m_model.reset();
}

void CFolderTreeViewTest::expandToFolderSelectsWithoutBrowsing()
{
    // Made before the call, so that a request sent while the folder is being selected is counted
    // too.
    QSignalSpy browse(m_view.get(), &CFolderTreeView::browseRequested);
    const QString summer = m_disk.root + "/Pictures/2024/Summer";

    QVERIFY(m_view->expandToFolder(summer));

    const QModelIndex index = m_model->findIndex(summer);
    QVERIFY(index.isValid());
    QCOMPARE(m_view->currentIndex(), index);
    // Exactly one row is selected, the same one that is current.
    QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{index});
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        QVERIFY2(m_view->isExpanded(above), qPrintable(above.data(CFolderTreeModel::FolderPathRole).toString()));
    QVERIFY(m_view->visualRect(index).intersects(m_view->viewport()->rect()));
    QCOMPARE(browse.size(), 0);
    // Listings that arrive afterwards do not ask either.
    QTRY_VERIFY(!m_model->isScanning(m_model->findIndex(m_disk.root + "/Pictures")));
    QCOMPARE(browse.size(), 0);
    // Looked up again, because rows inserted by the listings may have moved the folder and a plain
    // index does not follow that.
    QCOMPARE(m_view->currentIndex(), m_model->findIndex(summer));
}

void CFolderTreeViewTest::shownFolderComesIntoViewWhenTheTreeShows()
{
    // Sixty folders listed before the shown one: far below a short tree's rows.
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir(m_disk.root + "/Pictures").mkpath(QStringLiteral("aa%1").arg(i, 2, 10, QLatin1Char('0'))));
    // Sorts behind the sixty folders as well as "2024" and "filesOnly", which makes it the last
    // row below Pictures.
    const QString last = m_disk.root + "/Pictures/zz last";
    QVERIFY(QDir().mkpath(last));
    // The view made by init() is already on screen, so this test needs its own, not yet shown.
    CFolderTreeModel model(m_disk.sources(), nullptr);
    CFolderTreeView tree(&model, nullptr);
    tree.resize(300, 150);

    // As at start: chosen before the tree is on screen, its rows still being listed.
    QVERIFY(tree.expandToFolder(last));
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    const QModelIndex index = model.findIndex(last);
    QVERIFY(index.isValid());
    // Rows that arrive above the chosen folder push it down, so its position is settled only when
    // the listing is over.
    QTRY_VERIFY(!model.isScanning(model.findIndex(m_disk.root + "/Pictures")));
    // Asks for the whole row between the top and bottom edges; a row cut off at an edge does not
    // count.
    const auto rowShown = [&tree, &index] {
        const QRect row = tree.visualRect(index);
        return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    QTRY_VERIFY2(
        rowShown(),
        qPrintable(
            QStringLiteral("row at %1 in %2 pixels").arg(tree.visualRect(index).top()).arg(tree.viewport()->height())));
}

void CFolderTreeViewTest::refusedFolderChangesNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << "/Pictures/nothere";
    QTest::newRow("a file") << "/Pictures/filesOnly/a.jpg";
}

void CFolderTreeViewTest::refusedFolderChangesNothing()
{
    QFETCH(QString, folder);
    // Gives the view a current folder first, so that there is something a refused call could
    // wrongly change.
    QVERIFY(m_view->expandToFolder(m_disk.root + "/Pictures"));
    const QModelIndex before = m_view->currentIndex();
    QSignalSpy browse(m_view.get(), &CFolderTreeView::browseRequested);

    // An empty text is passed on as it is. With the root put in front it would name the root,
    // which is a valid folder.
    QVERIFY(!m_view->expandToFolder(folder.isEmpty() ? folder : m_disk.root + folder));

    QCOMPARE(m_view->currentIndex(), before);
    QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{before});
    QCOMPARE(browse.size(), 0);
}

void CFolderTreeViewTest::pickingAFolderAsksToBrowseIt()
{
    QVERIFY(m_view->expandToFolder(m_disk.root + "/Pictures"));
    // Expanding makes the folders below Pictures visible, so that one of them can be clicked.
    m_view->expand(m_view->currentIndex());
    QTRY_VERIFY(m_model->findIndex(m_disk.root + "/Pictures/2024").isValid());
    // Made only now, so that just the clicks are counted.
    QSignalSpy browse(m_view.get(), &CFolderTreeView::browseRequested);
    const QModelIndex year = m_model->findIndex(m_disk.root + "/Pictures/2024");

    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(year).center());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(year).center()); // again: no change

    QCOMPARE(browse.size(), 1);
    QCOMPARE(browse.at(0).at(0).toString(), m_disk.root + "/Pictures/2024");
}

// The row of the shown folder goes (its card taken out): the tree makes
// another row current, which the user did not pick.
void CFolderTreeViewTest::currentFolderGoingAwayAsksNothing()
{
    QVERIFY(m_view->expandToFolder(m_disk.card));
    // Made after the card became current, so that it counts only what the unmounting causes.
    QSignalSpy browse(m_view.get(), &CFolderTreeView::browseRequested);

    m_model->onVolumeUnmounted(m_disk.card);

    QTRY_VERIFY(!m_model->findIndex(m_disk.card).isValid());
    // The row before it became current (the other volume), unasked.
    QCOMPARE(m_view->currentIndex(), m_model->findIndex(m_disk.root));
    QCOMPARE(browse.size(), 0);
}

void CFolderTreeViewTest::contextMenuOffersWhatFitsTheFolder()
{
    // Asks for the actions anew on each call, because the entries depend on the current folder and
    // on whether it is expanded.
    const auto texts = [this] {
        QStringList list;
        for (const QAction* action : m_view->contextMenuActions())
            list << action->text();
        return list;
    };
    QCOMPARE(texts(), QStringList{}); // nothing current yet
    QVERIFY(m_view->expandToFolder(m_disk.root + "/Pictures"));
    const QModelIndex pictures = m_view->currentIndex();

    // Puts the folder in a known state, so that the first entry has to be "Expand".
    m_view->collapse(pictures);
    QCOMPARE(texts(), (QStringList{"Expand", "Browse folder"}));
    // The first entry is the one that switches: triggered here it expands, and after that it is
    // "Collapse".
    m_view->contextMenuActions().at(0)->trigger();
    QVERIFY(m_view->isExpanded(pictures));
    QCOMPARE(texts(), (QStringList{"Collapse", "Browse folder"}));
    m_view->contextMenuActions().at(0)->trigger();
    QVERIFY(!m_view->isExpanded(pictures));
    // Nothing in the tree can be renamed.
    QVERIFY(!(m_model->flags(pictures) & Qt::ItemIsEditable));
    // Asks for an editor directly, past the menu. The flags refuse it, so no line edit may appear
    // in the view.
    m_view->edit(pictures);
    QVERIFY(m_view->findChildren<QLineEdit*>().isEmpty());
}

void CFolderTreeViewTest::browseFolderHandsTheFolderOn()
{
    QSignalSpy show(m_view.get(), &CFolderTreeView::showInFileManagerRequested);
    QVERIFY(m_view->expandToFolder(m_disk.card));

    // The last entry is "Browse folder", whether the folder is expanded or not.
    m_view->contextMenuActions().last()->trigger();

    QCOMPARE(show.size(), 1);
    // The signal carries the path of the current folder, here a volume and not a folder below one.
    QCOMPARE(show.at(0).at(0).toString(), m_disk.card);
}

QOV_TEST_MAIN(CFolderTreeViewTest)
#include "tst_folderTreeView.moc"
