/*
 * Checks the list model behind the snapshots: two fixed rows come first, and user rows follow from
 * row 2. A row is found by its id; add and update send a signal asking for a thumbnail, and
 * onSnapshotCreated brings the picture back later. The tests play the part of the thumbnail maker
 * themselves, so no engine is needed. Each test or data row builds its own model, and the spies
 * are attached after construction, so the signals counted come from the calls under test.
 */
#include <qovTestSupport.h>

#include <snapshot/SnapshotModel.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// One plain colour fills the picture, so a single pixel is enough to recognise it later.
QPixmap filled(const QSize& size, const QColor& color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QColor colorOf(const QModelIndex& index)
{
    // Reads the picture through the model's data, the way a view would, and not from any inner
    // store.
    return index.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(0, 0);
}

} // namespace

class TestSnapshotModel : public QObject
{
    Q_OBJECT
private slots:
    // A new model holds the two fixed snapshots, with their ids, no preset and the default picture.
    void startsWithTheFixedSnapshots_data()
    {
        QTest::addColumn<QPixmap>("defaultPixmap");
        // The pictures are made inside the slot because a QPixmap needs a running GUI application;
        // a static table would be built too early.
        QTest::newRow("picture") << filled(QSize(300, 200), Qt::red);
        QTest::newRow("no picture") << QPixmap();
    }
    void startsWithTheFixedSnapshots()
    {
        QFETCH(QPixmap, defaultPixmap);
        SnapshotModel model(nullptr, defaultPixmap);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("No correction"));
        QCOMPARE(model.index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Auto-corrected"));
        // The ids are written out here and not taken from the model, so a changed id shows up. Row
        // 0 is asked through snapshotId and row 1 through IdRole, which covers both ways.
        QCOMPARE(model.snapshotId(model.index(0, 0)), QUuid(QStringLiteral("{77A27C3C-BE20-49EA-A3EB-FFA7CD92A0D4}")));
        QCOMPARE(model.index(1, 0).data(SnapshotModel::IdRole).toUuid(),
                 QUuid(QStringLiteral("{4A2623FD-B877-46C4-9AAB-152CA86E2A64}")));
        for (int row = 0; row < 2; ++row) {
            const QUuid id = model.snapshotId(model.index(row, 0));
            QVERIFY(model.presetIdBySnapshotId(id).isEmpty());
            const QPixmap picture = model.index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
            QCOMPARE(picture.isNull(), defaultPixmap.isNull());
            // Equal cache keys mean that both fixed rows hand out the very picture given, not a
            // scaled or repainted one.
            QCOMPARE(picture.cacheKey(), defaultPixmap.cacheKey());
        }
    }

    // add: a new row shows the "No correction" picture and asks for its thumbnail once; an id already
    // there gives its row and changes nothing; a null id gives nothing.
    void addsEachIdOnce()
    {
        SnapshotModel model(nullptr, filled(QSize(300, 200), Qt::red));
        QSignalSpy requests(&model, &SnapshotModel::updateShapshotImage);
        QSignalSpy inserted(&model, &SnapshotModel::rowsInserted);
        const QUuid id = QUuid::createUuid();
        const QModelIndex added = model.add(QStringLiteral("Snapshot"), QStringLiteral("KodakTriX400"), id);
        // The two fixed rows are 0 and 1, so the first user row is 2.
        QCOMPARE(added.row(), 2);
        QCOMPARE(colorOf(added), QColor(Qt::red));
        QCOMPARE(model.presetIdBySnapshotId(id), QStringLiteral("KodakTriX400"));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toUuid(), id);

        // A known id wins over the new name and the empty preset: the index of the existing row
        // comes back, and the counts below stay at one.
        QCOMPARE(model.add(QStringLiteral("Other"), QString(), id), added);
        QVERIFY(!model.add(QStringLiteral("Null"), QString(), QUuid()).isValid());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(added.data(Qt::DisplayRole).toString(), QStringLiteral("Snapshot"));

        model.onSnapshotCreated(id, filled(QSize(30, 20), Qt::green));
        QCOMPARE(colorOf(added), QColor(Qt::green));
        // The thumbnail goes to the row with its id only. The new row had merely borrowed the red
        // picture, so row 0 keeps it.
        QCOMPARE(colorOf(model.index(0, 0)), QColor(Qt::red));
        // A thumbnail of an unknown snapshot, or a null one, changes nothing.
        model.onSnapshotCreated(QUuid::createUuid(), filled(QSize(30, 20), Qt::blue));
        // The id is known this time, but an empty picture must not wipe the green one already
        // there.
        model.onSnapshotCreated(id, QPixmap());
        QCOMPARE(colorOf(added), QColor(Qt::green));
    }

    // setData: fixed rows take pictures but no names; an empty name is refused; the same name is
    // accepted without a change; a change of letter case is a rename.
    void setDataRules_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<int>("renames");
        // Names and pictures both come in through the edit role; the type inside the variant
        // decides which of the two is meant.
        const QVariant picture = QVariant::fromValue(filled(QSize(4, 4), Qt::blue));
        QTest::newRow("rename no correction") << 0 << QVariant(QStringLiteral("X")) << false << "No correction" << 0;
        QTest::newRow("rename auto-corrected") << 1 << QVariant(QStringLiteral("X")) << false << "Auto-corrected" << 0;
        QTest::newRow("picture on no correction") << 0 << picture << true << "No correction" << 0;
        QTest::newRow("picture on auto-corrected") << 1 << picture << true << "Auto-corrected" << 0;
        // Refused, unlike the row after it: an empty name returns false, while an unchanged one
        // returns true and just sends no signal.
        QTest::newRow("empty name") << 2 << QVariant(QString()) << false << "B" << 0;
        QTest::newRow("same name") << 2 << QVariant(QStringLiteral("B")) << true << "B" << 0;
        // Names are looked up ignoring case, but a rename compares exactly, so B to b counts as a
        // change and is announced.
        QTest::newRow("other case") << 2 << QVariant(QStringLiteral("b")) << true << "b" << 1;
        QTest::newRow("new name") << 2 << QVariant(QStringLiteral("Evening")) << true << "Evening" << 1;
        // The model has rows 0 to 2, so index(3, 0) is invalid. Writing to it fails, and reading
        // it gives an empty name.
        QTest::newRow("beyond the last row") << 3 << QVariant(QStringLiteral("X")) << false << "" << 0;
    }
    void setDataRules()
    {
        QFETCH(int, row);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, nameAfter);
        QFETCH(int, renames);
        SnapshotModel model(nullptr, QPixmap());
        const QUuid id = QUuid::createUuid();
        model.add(QStringLiteral("B"), QString(), id);
        QSignalSpy renamed(&model, &SnapshotModel::snapshotRenamed);
        // The same call serves rows of both kinds; no signal may follow a refusal, which the count
        // below checks.
        QCOMPARE(model.setData(model.index(row, 0), value, Qt::EditRole), accepted);
        QCOMPARE(model.index(row, 0).data(Qt::DisplayRole).toString(), nameAfter);
        QCOMPARE(renamed.count(), renames);
        if (renames == 1) {
            // The signal carries the id, the new name and then the old name. A receiver needs the
            // old one because the model no longer has it.
            QCOMPARE(renamed.at(0).at(0).toUuid(), id);
            QCOMPARE(renamed.at(0).at(1).toString(), nameAfter);
            QCOMPARE(renamed.at(0).at(2).toString(), QStringLiteral("B"));
        }
        // Only the edit role writes.
        QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("Display"), Qt::DisplayRole));
    }

    // Deleting "No correction" or an unknown id leaves the rows; a user snapshot goes.
    void deletesOnlyUserRows()
    {
        SnapshotModel model(nullptr, QPixmap());
        const QUuid id = QUuid::createUuid();
        model.add(QStringLiteral("Mine"), QString(), id);
        model.deleteBySnapshotId(SnapshotModel::noCorrectionId());
        // A random id matches no row, so this must fall through without removing a neighbour.
        model.deleteBySnapshotId(QUuid::createUuid());
        QCOMPARE(model.rowCount(), 3);
        model.deleteBySnapshotId(id);
        QCOMPARE(model.rowCount(), 2);
        // The id has to stop resolving too, not only the row count go down.
        QVERIFY(!model.indexById(id).isValid());
        QCOMPARE(model.snapshotId(model.index(0, 0)), SnapshotModel::noCorrectionId());
    }

    // Picture and item sizes follow the shape of the first thumbnail as it is shown.
    void itemSizes_data()
    {
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("itemSize");
        // The sizes are one of two fixed boxes, not the thumbnail's own: wide pictures get 180 x
        // 130 and tall ones 160 x 160. An item adds 14 in width and 29 in height, so 180 x 130
        // becomes 194 x 159.
        QTest::newRow("landscape") << QSize(300, 200) << 1 << QSize(180, 130) << QSize(194, 159);
        QTest::newRow("portrait") << QSize(200, 300) << 1 << QSize(160, 160) << QSize(174, 189);
        // Equal sides count as wide; only a picture taller than it is wide gets the tall box.
        QTest::newRow("square") << QSize(200, 200) << 1 << QSize(180, 130) << QSize(194, 159);
        // A quarter turn swaps the sides before the shape is judged: 300 x 200 is shown as 200 x
        // 300 and so is tall.
        QTest::newRow("landscape turned by 6") << QSize(300, 200) << 6 << QSize(160, 160) << QSize(174, 189);
        QTest::newRow("portrait turned by 8") << QSize(200, 300) << 8 << QSize(180, 130) << QSize(194, 159);
        // A half turn leaves the sides as they are, so the shape does not change.
        QTest::newRow("landscape upside down") << QSize(300, 200) << 3 << QSize(180, 130) << QSize(194, 159);
    }
    void itemSizes()
    {
        QFETCH(QSize, thumbnail);
        QFETCH(int, orientation);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, itemSize);
        SnapshotModel model(nullptr, filled(thumbnail, Qt::gray));
        model.setCurrentRotation(ImageOrientation(orientation));
        // The user row is added before the indexes below are taken, as adding a row may make
        // earlier ones stale.
        const QModelIndex user = model.add(QStringLiteral("S"), QString(), QUuid::createUuid());
        // Fixed and user rows must agree on sizes and orientation.
        for (const QModelIndex& index : {model.index(0, 0), user}) {
            QCOMPARE(index.data(SnapshotModel::ImageSizeRole).toSize(), imageSize);
            QCOMPARE(index.data(Qt::SizeHintRole).toSize(), itemSize);
            QCOMPARE(index.data(SnapshotModel::OrientationRole).toInt(), orientation);
        }
    }

    // A picture shown in orientation 6 is kept unrotated, and the sizes are those of an upright picture.
    void initOrientedKeepsThePictureUnrotated()
    {
        SnapshotModel model(nullptr, QPixmap());
        // This user row is here to be removed: starting over with a new picture leaves the two
        // fixed rows.
        model.add(QStringLiteral("Dropped"), QString(), QUuid::createUuid());
        QPixmap shown(QSize(200, 300));
        shown.fill(Qt::black);
        {
            // The painter has its own block so that painting has ended before the pixmap is handed
            // to the model.
            QPainter painter(&shown);
            painter.fillRect(QRect(0, 0, 200, 20), Qt::red); // the top of the picture as shown
        }
        model.initOriented(shown, ImageOrientation(6));
        QCOMPARE(model.rowCount(), 2);
        const QImage kept = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        // The shown 200 x 300 picture is turned back, so the sides are swapped again in what is
        // kept.
        QCOMPARE(kept.size(), QSize(300, 200));
        // Orientation 6 turns the stored picture a quarter clockwise, so the shown top is its left edge.
        QCOMPARE(kept.pixelColor(5, 100), QColor(Qt::red));
        // Checks the direction as well: turned the wrong way, the picture would have the same size
        // but its red strip on this right edge.
        QCOMPARE(kept.pixelColor(295, 100), QColor(Qt::black));
        // The kept picture is wide, yet the item is tall: the size follows from 300 x 200 together
        // with orientation 6, giving 160 + 14 by 160 + 29.
        QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(174, 189));
    }

    // Setting the orientation the model already has announces no new layout.
    void sameRotationIsQuiet()
    {
        SnapshotModel model(nullptr, filled(QSize(300, 200), Qt::gray));
        QSignalSpy layout(&model, &SnapshotModel::layoutChanged);
        // A new model is in orientation 1, so this first call changes nothing.
        model.setCurrentRotation(ImageOrientation(1));
        QCOMPARE(layout.count(), 0);
        model.setCurrentRotation(ImageOrientation(6));
        QCOMPARE(layout.count(), 1);
    }

    // Context-menu permissions, item flags and the roles not answered.
    void permissionsAndFlags()
    {
        SnapshotModel model(nullptr, QPixmap());
        const QModelIndex user = model.add(QStringLiteral("Mine"), QString(), QUuid::createUuid());
        for (int row = 0; row < 2; ++row) {
            const QModelIndex fixed = model.index(row, 0);
            // A fixed row has only the lowest menu flag set.
            QCOMPARE(int(fixed.data(SnapshotModel::ContextMenuRole).value<SnapshotModel::ContextMenus>()), 1);
            // The flags are compared whole, so a fixed row that became editable would fail here.
            QCOMPARE(model.flags(fixed), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        // 15 is 1 + 2 + 4 + 8: the flag of the fixed rows and three more.
        QCOMPARE(int(user.data(SnapshotModel::ContextMenuRole).value<SnapshotModel::ContextMenus>()), 15);
        QVERIFY(model.flags(user).testFlag(Qt::ItemIsEditable));
        // The edit role is for writing only; reading it gives nothing, although setData accepts it
        // and the row is editable.
        QVERIFY(!user.data(Qt::EditRole).isValid());
        // Row 5 lies past the three rows, so the index is invalid. It must give no flags and a
        // null id rather than reach into the list.
        QCOMPARE(model.flags(model.index(5, 0)), Qt::NoItemFlags);
        QVERIFY(model.snapshotId(model.index(5, 0)).isNull());
    }

    // Names are found ignoring case, optionally skipping one row.
    void findsNamesIgnoringCase()
    {
        SnapshotModel model(nullptr, QPixmap());
        const QModelIndex first = model.add(QStringLiteral("Snapshot"), QString(), QUuid::createUuid());
        QCOMPARE(model.indexByName(QStringLiteral("SNAPSHOT")), first);
        // The only match is the skipped row itself, so nothing is found; a row can thus be left
        // out when its own name is looked for.
        QVERIFY(!model.indexByName(QStringLiteral("snapshot"), &first).isValid());
        // Taken although the name differs from the first only in case: add keeps ids unique, not
        // names.
        const QModelIndex second = model.add(QStringLiteral("snapshot"), QString(), QUuid::createUuid());
        // With the first row skipped, the search goes on to the next match instead of giving up.
        QCOMPARE(model.indexByName(QStringLiteral("Snapshot"), &first), second);
        QCOMPARE(model.indexByName(QStringLiteral("no correction")), model.index(0, 0));
    }

    // update gives the row another preset and asks for a new thumbnail, without a data change.
    void updateRecordsThePreset()
    {
        SnapshotModel model(nullptr, QPixmap());
        const QUuid id = QUuid::createUuid();
        // The spies are attached after this, so the thumbnail request sent by add is not counted.
        model.add(QStringLiteral("Mine"), QStringLiteral("old"), id);
        QSignalSpy requests(&model, &SnapshotModel::updateShapshotImage);
        QSignalSpy changed(&model, &SnapshotModel::dataChanged);
        model.update(id, QStringLiteral("new"));
        QCOMPARE(model.presetIdBySnapshotId(id), QStringLiteral("new"));
        QCOMPARE(requests.count(), 1);
        // The preset is no visible part of the row, and the picture stays the old one until a new
        // thumbnail arrives.
        QCOMPARE(changed.count(), 0);
        model.update(QUuid::createUuid(), QStringLiteral("lost"));
        // The count is still one: an unknown id neither creates a row nor asks for a picture.
        QCOMPARE(requests.count(), 1);
        // An unknown id gives an empty preset, the same answer as a known snapshot without one, so
        // an empty result does not show whether the id exists.
        QVERIFY(model.presetIdBySnapshotId(QUuid::createUuid()).isEmpty());
    }
};

// The .moc file included next holds the meta-object code for the class above. It is needed here
// because a Q_OBJECT class is defined in a .cpp file, and Qt Test finds the slots through it.
QOV_TEST_MAIN(TestSnapshotModel)
#include "tst_snapshotModel.moc"
