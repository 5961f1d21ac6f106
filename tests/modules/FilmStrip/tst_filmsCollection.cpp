/*
 * Checks that CFilmsCollection stores one render per item id, beside the flags of its items, and
 * that render and flags go together when it is dropped. The tests fill a collection with section
 * headers and small built-in items, store plain coloured pixmaps and read them back by id and by
 * row. The drop test runs one scenario per way of losing a render, with a second item as the
 * control.
 */
#include <qovTestSupport.h>

#include <FilmStrip/filmsCollection.h>
#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QPixmap>

namespace {

// RemoveId is the one case after which the item itself is gone, and NullRender the one for which
// imageQueried is not checked.
enum class EDrop
{
    UpdatePreset,
    DropOne,
    DropAll,
    RemoveId,
    NullRender,
};

FilmItem builtIn(const QString& id)
{
    return FilmItem(FilmItem::BuiltIn, id + QStringLiteral(" name"), id, {}, QString());
}

// The section headers the film model starts with; item rows follow them.
void addHeaders(CFilmsCollection& collection)
{
    for (int kind = 0; kind < CFilmsCollection::kFirstItemRow; ++kind)
        collection.addHeader(kind, QStringLiteral("section %1").arg(kind));
}

// Width and height differ, so a swapped size would be noticed.
QPixmap render(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 6);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class CFilmsCollectionTest : public QObject
{
    Q_OBJECT
private slots:
    // The favourites the collection keeps live in the data folder.
    void initTestCase() { QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data")); }

    // A render is kept by the item's id, so every row of the item shows it; an id not held is refused.
    void thumbnailKeptById()
    {
        CFilmsCollection collection;
        addHeaders(collection);
        // The same id is added twice and gives two rows; the returned row numbers are used below
        // to look at each of them.
        const int first = collection.addItem(builtIn(QStringLiteral("A")), 0, false);
        const int second = collection.addItem(builtIn(QStringLiteral("A")), 1, false);
        collection.addItem(builtIn(QStringLiteral("B")), 0, false);
        QVERIFY(collection.thumbnail(QStringLiteral("A")).isNull());

        QVERIFY(collection.setThumbnail(QStringLiteral("A"), render(Qt::red)));
        QVERIFY(collection.itemAt(first)->thumbnailReady);
        QVERIFY(collection.itemAt(second)->thumbnailReady);
        QCOMPARE(collection.thumbnail(QStringLiteral("A")).size(), QSize(8, 6));
        QCOMPARE(collection.thumbnail(QStringLiteral("A")).toImage().pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(collection.thumbnail(QStringLiteral("B")).isNull());
        QVERIFY(!collection.item(QStringLiteral("B"))->thumbnailReady);

        // No item has the id "C", so the call returns false and must not leave a pixmap behind
        // under that id.
        QVERIFY(!collection.setThumbnail(QStringLiteral("C"), render(Qt::blue)));
        QVERIFY(collection.thumbnail(QStringLiteral("C")).isNull());
    }

    // Each way an item loses its render takes the render and both flags; other items keep theirs.
    void thumbnailDropped_data()
    {
        QTest::addColumn<EDrop>("drop");
        QTest::newRow("preset reloaded") << EDrop::UpdatePreset;
        QTest::newRow("one dropped") << EDrop::DropOne;
        QTest::newRow("all dropped") << EDrop::DropAll;
        QTest::newRow("id removed") << EDrop::RemoveId;
        QTest::newRow("null render stored") << EDrop::NullRender;
    }
    void thumbnailDropped()
    {
        QFETCH(EDrop, drop);
        CFilmsCollection collection;
        addHeaders(collection);
        const QString id = QStringLiteral("A");
        const QString other = QStringLiteral("B");
        collection.addItem(builtIn(id), 0, false);
        collection.addItem(builtIn(other), 0, false);
        QVERIFY(collection.setThumbnail(id, render(Qt::red)));
        QVERIFY(collection.setThumbnail(other, render(Qt::green)));
        // Set by hand, so that finding it cleared later can only come from the drop.
        collection.item(id)->imageQueried = true;

        switch (drop) {
        case EDrop::UpdatePreset:
            // The item has a single row here, hence one entry in the result.
            QCOMPARE(collection.updatePreset(id).size(), 1);
            break;
        case EDrop::DropOne:
            collection.dropThumbnail(id);
            break;
        case EDrop::DropAll:
            QCOMPARE(collection.dropAllThumbnails().size(), 2);
            break;
        case EDrop::RemoveId:
            collection.removeId(id);
            break;
        case EDrop::NullRender:
            // The id is held, yet the call returns false and the red render stored before is taken
            // away.
            QVERIFY(!collection.setThumbnail(id, QPixmap()));
            break;
        }
        QVERIFY(collection.thumbnail(id).isNull());
        // A null item is accepted only after RemoveId; the else branch fails for the other cases.
        if (const FilmItem* item = collection.item(id)) {
            QVERIFY(!item->thumbnailReady);
            if (drop != EDrop::NullRender)
                QVERIFY(!item->imageQueried);
        } else {
            QCOMPARE(drop, EDrop::RemoveId);
        }
        // A new item under a removed id starts without the old render.
        if (drop == EDrop::RemoveId) {
            collection.addItem(builtIn(id), 0, false);
            QVERIFY(collection.thumbnail(id).isNull());
        }
        // Compares two truth values: the other item's render is gone exactly when all were
        // dropped.
        QCOMPARE(collection.thumbnail(other).isNull(), drop == EDrop::DropAll);
    }
};

QOV_TEST_MAIN(CFilmsCollectionTest)
#include "tst_filmsCollection.moc"
