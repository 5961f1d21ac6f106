// The saver's count of what a file needs while it is written: the rows a streaming save keeps in
// flight grow with the picture's width, and an output held whole is counted by the orientation the
// engine renders with (the edit's "OutputOrientation" when it names one, else the file's own).
// The least of each row is what a save of such a JPEG was measured to hold (the peak resident
// memory of film_preset_render less that of a save of a small photo): the count never falls short
// of it.

#include "../../../modules/imageSaver/saverProgram/saveMemory.h"

#include <qovTestSupport.h>
#include <testFiles.h>

#include <interprocessApi/applicationCommands.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A JPEG that says it is width x height with the EXIF orientation `orientation`: a small picture
// whose frame header is given the size (the count reads the header, never the pixels).
QByteArray jpegOfSize(int width, int height, int orientation)
{
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::gray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "jpeg"))
        return {};
    QByteArray bytes = buffer.data();
    // The baseline frame header: FF C0, length, precision, height, width.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    // After the start marker, an EXIF block whose one entry is the orientation (a little-endian
    // TIFF header, one entry of tag 0x112, type SHORT, count 1).
    const QByteArray exif = QByteArray("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24)
                            + char(orientation) + QByteArray(7, '\0');
    const int length = int(exif.size()) + 2;
    bytes.insert(2, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif);
    return bytes;
}

QString settingsNaming(const char* orientation)
{
    if (!orientation)
        return {};
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("Exposure", Qov::Value(0.5));
    dictionary.SetValueForKey("OutputOrientation", Qov::Value(std::string(orientation)));
    return ApplicationCommand::dictionaryToString(dictionary);
}

} // namespace

class TestSaveMemory : public QObject
{
    Q_OBJECT

private slots:
    void countsRowsByWidthAndOutputByOrientation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fileOrientation");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("holdsOutput");
        QTest::addColumn<int>("leastMiB");
        QTest::addColumn<int>("mostMiB");
        const int upright = 1;
        const int turned = 6;
        const int mirrored = 2;
        // Measured: 24 MP upright 74 MB, turned 104 MB; 65,500 x 512 356 MB; 8,000 x 512 44 MB.
        QTest::newRow("24 MP upright") << 6000 << 4000 << upright << QString() << false << 71 << 110;
        QTest::newRow("24 MP turned by its file") << 6000 << 4000 << turned << QString() << true << 100 << 160;
        QTest::newRow("24 MP mirrored by its file") << 6000 << 4000 << mirrored << QString() << false << 71 << 110;
        QTest::newRow("24 MP turned, the edit sets it upright")
            << 6000 << 4000 << turned << settingsNaming("None") << false << 71 << 110;
        QTest::newRow("24 MP upright, the edit turns it upside down")
            << 6000 << 4000 << upright << settingsNaming("180CW") << true << 100 << 160;
        QTest::newRow("24 MP upright, the edit turns it a quarter")
            << 6000 << 4000 << upright << settingsNaming("270CWAndHorizontalFlip") << true << 100 << 160;
        QTest::newRow("24 MP turned, an orientation the engine does not know")
            << 6000 << 4000 << turned << settingsNaming("Sideways") << true << 100 << 160;
        QTest::newRow("panorama of 65,500 x 512") << 65500 << 512 << upright << QString() << false << 340 << 520;
        QTest::newRow("panorama of 8,000 x 512") << 8000 << 512 << upright << QString() << false << 42 << 70;
    }

    void countsRowsByWidthAndOutputByOrientation()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fileOrientation);
        QFETCH(QString, settings);
        QFETCH(bool, holdsOutput);
        QFETCH(int, leastMiB);
        QFETCH(int, mostMiB);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString input = folder.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(QovTest::writeFile(input, jpegOfSize(width, height, fileOrientation)));
        QImageReader reader(input);
        QCOMPARE(reader.size(), QSize(width, height));
        QCOMPARE(reader.transformation() != QImageIOHandler::TransformationNone, fileOrientation != 1);

        SSaveRequest request;
        request.inputFile = input;
        request.outputFile = folder.filePath(QStringLiteral("saved.jpg"));
        request.dictionaryText = settings;
        const SSaveMemory memory = expectedSaveMemory(request);
        QCOMPARE(memory.holdsOutput, holdsOutput);
        QVERIFY2(memory.bytes >= leastMiB * kMiB && memory.bytes <= mostMiB * kMiB,
                 qPrintable(QStringLiteral("%1 MiB counted").arg(double(memory.bytes) / kMiB)));
    }
};

QOV_TEST_GUILESS_MAIN(TestSaveMemory)
#include "tst_saveMemory.moc"
