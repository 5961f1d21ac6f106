#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Exif.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/OutputOrientation.h>

namespace {

QString photo(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

Qov::Image* loadInfo(const char* name)
{
    Qov::ImageStatus status;
    return Qov::LoadInfoImage(photo(name).toStdString(), Qov::Dictionary(), status);
}

} // namespace

class CQovImageProxyTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // A proxy of no image logs "Image is null", answers the shared empty metadata and destroys quietly.
    void proxyOfNoImage()
    {
        {
            const CQovImageProxy proxy(nullptr, QStringLiteral("/x.jpg"));
            QCOMPARE(m_log.countNew(QStringLiteral("Image is null")), 1);
            QVERIFY(proxy.metadata());
            QCOMPARE(proxy.metadata(), CQovImageProxy::emptyMetadata().get());
            QCOMPARE(proxy.currentMetadata(), proxy.metadata());
            const CeUtils::ImageDescription description = proxy.description();
            QVERIFY(!description.kind.isRaw && !description.kind.isPocketa && !description.kind.isKind2);
            QCOMPARE(description.flags, 0u);
            QCOMPARE(description.orientation.value(), 1);
        }
        QCOMPARE(m_log.newLines().size(), 0);
    }

    // The proxy owns the caller's one reference and drops it when the last shared pointer goes.
    void ownsTheImageReference()
    {
        Qov::Image* image = loadInfo("canon_eos_6d_adobergb_small.jpg");
        QVERIFY(image);
        image->Retain(); // the test's own reference, to watch the count
        QovImageProxyWeakPtr weak;
        {
            const QovImageProxyPtr proxy(new CQovImageProxy(image, photo("canon_eos_6d_adobergb_small.jpg")));
            weak = proxy;
            QCOMPARE(image->RetainCount(), 2);
            QCOMPARE(proxy->image(), image);
            QCOMPARE(proxy->filePath(), photo("canon_eos_6d_adobergb_small.jpg"));
            QCOMPARE(proxy->metadata(), image->GetMetadata().get());
            QVERIFY(weak.toStrongRef());
        }
        QVERIFY(!weak.toStrongRef());
        QCOMPARE(image->RetainCount(), 1);
        image->Release();
    }

    // An image made from pixels alone answers the same empty metadata every time; an override replaces it.
    void metadataOverride()
    {
        const Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 40, 40);
        const CQovImageProxy plain(Qov::CreateImageFromPixelData(pixels));
        CQovImageProxy proxy(Qov::CreateImageFromPixelData(pixels));
        QCOMPARE(proxy.metadata(), CQovImageProxy::emptyMetadata().get());
        QCOMPARE(plain.metadata(), proxy.metadata());

        Qov::ImageStatus status;
        const auto fileMetadata = Qov::Metadata::LoadMetadata(photo("canon_powershot_a85_orient8.jpg").toStdString(),
                                                              status);
        QVERIFY(fileMetadata);
        proxy.setMetadata(fileMetadata);
        QCOMPARE(proxy.currentMetadata(), fileMetadata.get());
        QCOMPARE(proxy.metadata(), CQovImageProxy::emptyMetadata().get());
        // The description follows the override: the file's EXIF orientation 8.
        QCOMPARE(proxy.description().orientation.value(), 8);
        proxy.setMetadata(nullptr);
        QCOMPARE(proxy.description().orientation.value(), 1);
    }

    void orientationFollowsExif_data()
    {
        QTest::addColumn<int>("exifOrientation");
        for (int exif = 1; exif <= 8; ++exif)
            QTest::addRow("EXIF %d", exif) << exif;
    }

    // The description's orientation is the one whose engine name the framework gives the image's EXIF orientation.
    void orientationFollowsExif()
    {
        QFETCH(int, exifOrientation);
        Qov::Image* file = loadInfo("canon_eos_6d_adobergb_small.jpg");
        QVERIFY(file);
        const std::shared_ptr<Qov::Exif> exif = file->GetExif();
        file->Release();
        QVERIFY(exif);
        QVERIFY(exif->SetValue(Qov::Exif::kMetaDataOrientationKey, Qov::Value(uint32_t(exifOrientation))));

        const Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 48, 32);
        const CQovImageProxy proxy(Qov::CreateImageFromPixelData(pixels, *exif));
        const ImageOrientation orientation = proxy.description().orientation;
        QCOMPARE(QString::fromStdString(orientation.toEngineString()),
                 QString::fromLatin1(Qov::OutputOrientation::FromExifOrientation(exifOrientation).Name()));
        QCOMPARE(ImageOrientation::fromMetadata(proxy.orientationMetadata()), orientation);
    }

    // A raw file is described as raw with automatic noise reduction allowed; a JPEG of an uncalibrated body without.
    void describesKindAndFlags()
    {
        const CQovImageProxy raw(loadInfo("canon_eos_6d_linear.dng"));
        const CeUtils::ImageDescription rawDescription = raw.description();
        QVERIFY(rawDescription.kind.isRaw);
        QVERIFY(!rawDescription.kind.isPocketa);
        QVERIFY(rawDescription.flags & CeUtils::ImageFlags::kAutoNoiseAllowed);

        const CQovImageProxy jpeg(loadInfo("canon_eos_6d_adobergb_small.jpg"));
        const CeUtils::ImageDescription jpegDescription = jpeg.description();
        QVERIFY(!jpegDescription.kind.isRaw);
        QCOMPARE(jpegDescription.flags & (CeUtils::ImageFlags::kAutoNoiseAllowed | CeUtils::ImageFlags::kOpticsAllowed),
                 0u);
    }

    // The shared handles travel in queued signals under their own names.
    void registersMetaTypes()
    {
        registerImageProxyMetaTypes();
        registerImageProxyMetaTypes();
        QCOMPARE(QMetaType::fromName("QovImageProxyPtr"), QMetaType::fromType<QovImageProxyPtr>());
        QCOMPARE(QMetaType::fromName("QovImageProxyWeakPtr"), QMetaType::fromType<QovImageProxyWeakPtr>());
        QCOMPARE(QMetaType::fromName("PixelDataPtr"), QMetaType::fromType<PixelDataPtr>());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_qovImageProxy")};
};

QOV_TEST_GUILESS_MAIN(CQovImageProxyTest)
#include "tst_qovImageProxy.moc"
