#include <qovTestSupport.h>

#include <vqPresets/favoritePresets.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QStringList kHeld{"Photo70s", "{a1}", "Warm", "R&D look", "Cold", "x<y", "Film 4", "Matte", "Soft", "Last"};

// The favourites file as the program writes it, but with the "&" of the
// fourth identifier left unescaped.
QByteArray withStrayAmpersand()
{
    QByteArray text = CPresetUtils::favoritesXml(kHeld);
    text.replace("R&amp;D look", "R&D look");
    return text;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

QString kept(int n)
{
    return CPresetUtils::favoritesFilePath()
           + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable-%1").arg(n));
}

QString keptSessions(int n)
{
    return CPresetUtils::sessionsFilePath()
           + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable-%1").arg(n));
}

} // namespace

class TestFavouritesDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void damagedFavourites_data();
    void damagedFavourites();
    void unreadableSessionsFilesAreAllKept();
};

void TestFavouritesDamage::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
}

void TestFavouritesDamage::init()
{
    for (const QString& folder :
         {QOV_ztnv7::CStorageLocation::favoritePresetPath(), QOV_ztnv7::CStorageLocation::getPresetDir()}) {
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
}

void TestFavouritesDamage::damagedFavourites_data()
{
    QTest::addColumn<QByteArray>("content");
    // How the file is made unreadable besides its content.
    QTest::addColumn<QString>("damage");
    // The favourites the program can still show.
    QTest::addColumn<QStringList>("shown");
    // The file is kept aside before the first change is written.
    QTest::addColumn<bool>("keptAside");

    QTest::newRow("unescaped & after the third id") << withStrayAmpersand() << QString() << kHeld << true;
    QTest::newRow("junk before the XML declaration")
        << QByteArray("\x01\x02") + CPresetUtils::favoritesXml(kHeld) << QString() << kHeld << true;
    QTest::newRow("no read permission") << CPresetUtils::favoritesXml(kHeld) << QStringLiteral("permission")
                                        << (isRoot() ? kHeld : QStringList()) << !isRoot();
    QTest::newRow("a folder in its place") << QByteArray() << QStringLiteral("folder") << QStringList() << true;
    QTest::newRow("whole file") << CPresetUtils::favoritesXml(kHeld) << QString() << kHeld << false;
}

void TestFavouritesDamage::damagedFavourites()
{
    // A favourites file that cannot be read whole loses nothing: the
    // program shows every favourite it can still find, keeps the file
    // itself aside before it writes a new one, and never writes fewer
    // favourites than it showed unless the user removes some.
    QFETCH(QByteArray, content);
    QFETCH(QString, damage);
    QFETCH(QStringList, shown);
    QFETCH(bool, keptAside);
    const QString path = CPresetUtils::favoritesFilePath();
    if (damage == QLatin1String("folder"))
        QVERIFY(QovTest::writeFile(path + QStringLiteral("/inside.xml"), CPresetUtils::favoritesXml(kHeld)));
    else
        QVERIFY(QovTest::writeFile(path, content));
    if (damage == QLatin1String("permission"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

    CFavoritePresets favorites;
    QCOMPARE(favorites.ids(), shown);
    QVERIFY(favorites.setFavorite(QStringLiteral("new"), true));
    QCOMPARE(CPresetUtils::loadFavorites(path), shown + QStringList{QStringLiteral("new")});

    QCOMPARE(QFileInfo::exists(kept(1)), keptAside);
    if (keptAside) {
        QFile::setPermissions(kept(1), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (damage == QLatin1String("folder"))
            QCOMPARE(QovTest::readFile(kept(1) + QStringLiteral("/inside.xml")), CPresetUtils::favoritesXml(kHeld));
        else
            QCOMPARE(QovTest::readFile(kept(1)), content);
    }

    // The new file reads whole: later changes neither keep another copy
    // nor touch the kept one; removing is the user's choice.
    QVERIFY(favorites.setFavorite(QStringLiteral("newer"), true));
    QVERIFY(favorites.setFavorite(QStringLiteral("new"), false));
    QCOMPARE(CPresetUtils::loadFavorites(path), shown + QStringList{QStringLiteral("newer")});
    QVERIFY(!QFileInfo::exists(kept(2)));
    QCOMPARE(CFavoritePresets().ids(), shown + QStringList{QStringLiteral("newer")});
}

void TestFavouritesDamage::unreadableSessionsFilesAreAllKept()
{
    // Each sessions file that cannot be read is kept under a name of its
    // own, so a second one never replaces the copy of the first, and the
    // session being recorded is still recorded.
    const QString path = CPresetUtils::sessionsFilePath();
    QVERIFY(QovTest::writeFile(path, "first garbage <"));
    CPresetUtils::setSessionPreset(QStringLiteral("s1"), QStringLiteral("p1"));
    QCOMPARE(CPresetUtils::sessionPreset(QStringLiteral("s1")), QStringLiteral("p1"));

    const QByteArray ampersand =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Sessions><Session id=\"R&D\" time=\"now\" preset_id=\"p\"/>"
        "</Sessions>";
    QVERIFY(QovTest::writeFile(path, ampersand));
    CPresetUtils::setSessionPreset(QStringLiteral("s2"), QStringLiteral("p2"));
    QCOMPARE(CPresetUtils::sessionPreset(QStringLiteral("s2")), QStringLiteral("p2"));

    QVERIFY(QovTest::writeFile(path, "third garbage"));
    CPresetUtils::removeExpiredSessions();

    QCOMPARE(QovTest::readFile(keptSessions(1)), QByteArray("first garbage <"));
    QCOMPARE(QovTest::readFile(keptSessions(2)), ampersand);
    QCOMPARE(QovTest::readFile(keptSessions(3)), QByteArray("third garbage"));

    if (!isRoot()) {
        CPresetUtils::setSessionPreset(QStringLiteral("s4"), QStringLiteral("p4"));
        const QByteArray before = QovTest::readFile(path);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        CPresetUtils::setSessionPreset(QStringLiteral("s5"), QStringLiteral("p5"));
        QVERIFY(QFile::setPermissions(keptSessions(4), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(QovTest::readFile(keptSessions(4)), before);
        QCOMPARE(CPresetUtils::sessionPreset(QStringLiteral("s5")), QStringLiteral("p5"));
    }
}

QOV_TEST_GUILESS_MAIN(TestFavouritesDamage)
#include "tst_favouritesDamage.moc"
