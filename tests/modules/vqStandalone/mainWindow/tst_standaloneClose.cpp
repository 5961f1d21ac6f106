// A stand-alone window on a plain Qt application (not the program's own),
// on the real engine and photos: closing with unsaved changes asks first,
// and no file appears beside the photo unless the user saves one; Save
// writes the photo itself and nothing else.

#include "editedPhoto.h"

#include <modalAnswerer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kModifiedQuestion[] = "The picture has been modified";
constexpr char kPhotoName[] = "photo.jpg";

} // namespace

class CStandaloneCloseTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void closeAsksAndWritesNothingBeside_data();
    void closeAsksAndWritesNothingBeside();
    void saveWritesThePhotoOnly();

private:
    QStringList filesBesideThePhoto() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden); }

    WindowTest::CWindowSession m_session;
    QString m_folder;
    QString m_photo;
};

void CStandaloneCloseTest::initTestCase()
{
    QVERIFY(!dynamic_cast<IApplication*>(QCoreApplication::instance()));
    m_session.start();
}

void CStandaloneCloseTest::cleanupTestCase()
{
    m_session.stop();
}

void CStandaloneCloseTest::init()
{
    m_folder = QovTest::scratchFolder(QStringLiteral("photoFolder"));
    m_photo = m_folder + QLatin1Char('/') + QLatin1String(kPhotoName);
    QVERIFY(QFile::copy(WindowTest::CWindowSession::photo("canon_eos_6d_adobergb_small.jpg"), m_photo));
}

void CStandaloneCloseTest::closeAsksAndWritesNothingBeside_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stays");
    QTest::newRow("don't save") << QStringLiteral("discardButton") << false;
    QTest::newRow("cancel") << QStringLiteral("cancelButton") << true;
    // Save asks where; a Save As left without a file keeps the photo and its changes.
    QTest::newRow("save, then no file chosen") << QStringLiteral("saveButton") << true;
}

void CStandaloneCloseTest::closeAsksAndWritesNothingBeside()
{
    QFETCH(QString, answer);
    QFETCH(bool, stays);
    QVERIFY(WindowTest::showEditedPhoto(m_session, m_photo));
    QovTest::CModalAnswerer answerer;
    answerer.press(answer, QLatin1String(kModifiedQuestion));
    WindowTest::windowAction(*m_session.window, "actionExit")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(m_session.window->isVisible(), stays);
    QCOMPARE(filesBesideThePhoto(), QStringList{QLatin1String(kPhotoName)});
}

void CStandaloneCloseTest::saveWritesThePhotoOnly()
{
    QVERIFY(WindowTest::showEditedPhoto(m_session, m_photo));
    const QByteArray original = [&] {
        QFile file(m_photo);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!original.isEmpty());
    WindowTest::windowAction(*m_session.window, "actionSave")->trigger();
    QFile written(m_photo);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() != original);
    // Saved: closing asks nothing and writes nothing more.
    QovTest::CModalAnswerer none;
    QVERIFY(m_session.window->close());
    QVERIFY2(none.done(), qPrintable(none.problems()));
    QCOMPARE(filesBesideThePhoto(), QStringList{QLatin1String(kPhotoName)});
}

QOV_TEST_MAIN(CStandaloneCloseTest)
#include "tst_standaloneClose.moc"
