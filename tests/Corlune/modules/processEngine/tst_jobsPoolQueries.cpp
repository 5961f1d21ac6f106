#include "engineTestSupport.h"

#include <qovTestSupport.h>

#include <keys/processingIds.h>
#include <processEngine/GeometryHelpers.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/AgentProviders.h>

#include <Qov/Agent.h>
#include <Qov/RenderSource.h>
#include <Qov/Target.h>
#include <processEngine/job/RenderSide.h>

#include <Qov/ValueArray.h>

#include <QWriteLocker>

namespace {

constexpr int kPhotoWidth = 497;
constexpr int kPhotoHeight = 331;

Qov::ValueArray crop(double x, double y, double w, double h)
{
    Qov::ValueArray array;
    array.Append(Qov::Value(x));
    array.Append(Qov::Value(y));
    array.Append(Qov::Value(w));
    array.Append(Qov::Value(h));
    return array;
}

QRectF toRect(const Qov::ValueArray& array)
{
    if (array.Count() != 4)
        return QRectF();
    return QRectF(array[0].AsDouble(), array[1].AsDouble(), array[2].AsDouble(), array[3].AsDouble());
}

bool near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9
           && std::abs(a.height() - b.height()) < 1e-9;
}

void setAfter(CProcessEngineJobsPool& pool, const Qov::Dictionary& parameters)
{
    pool.renderState().afterSide().setParameters(parameters);
}

} // namespace

class CJobsPoolQueriesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.startRenderEngine(); }

    void cleanupTestCase() { m_session.stop(); }

    void rotateCropRectForAllOrientations_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRectF>("forward");
        const double x = 0.1, y = 0.2, w = 0.3, h = 0.4;
        QTest::newRow("1") << 1 << QRectF(x, y, w, h);
        QTest::newRow("2 mirror") << 2 << QRectF(1 - x - w, y, w, h);
        QTest::newRow("3 half turn") << 3 << QRectF(1 - x - w, 1 - y - h, w, h);
        QTest::newRow("4 vertical mirror") << 4 << QRectF(x, 1 - y - h, w, h);
        QTest::newRow("5 turn and mirror") << 5 << QRectF(1 - y - h, 1 - x - w, h, w);
        QTest::newRow("6 quarter clockwise") << 6 << QRectF(1 - y - h, x, h, w);
        QTest::newRow("7 turn and mirror") << 7 << QRectF(y, x, h, w);
        QTest::newRow("8 quarter counter-clockwise") << 8 << QRectF(y, 1 - x - w, h, w);
    }

    void rotateCropRectForAllOrientations()
    {
        // The pool maps a crop to each orientation's frame and back to the very same crop.
        QFETCH(int, orientation);
        QFETCH(QRectF, forward);
        const Qov::ValueArray original = crop(0.1, 0.2, 0.3, 0.4);
        const Qov::ValueArray mapped = CProcessEngineJobsPool::rotateCropRect(original, orientation, true);
        QVERIFY2(near(toRect(mapped), forward), qPrintable(QStringLiteral("orientation %1").arg(orientation)));
        const Qov::ValueArray back = CProcessEngineJobsPool::rotateCropRect(mapped, orientation, false);
        QVERIFY(near(toRect(back), toRect(original)));

        // Oriented crop of an open image follows its current orientation.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary after;
        after.SetValueForKey("CropRect", Qov::Value(original));
        setAfter(pool, after);
        pool.renderState().setCurrentOrientation(orientation);
        QVERIFY(near(toRect(pool.getCropRect(true, false)), forward));
        QVERIFY(near(toRect(pool.getCropRect(false, false)), toRect(original)));
    }

    void rotateCropRectRefusesNonRectangles()
    {
        // A crop that is not four values gives no rectangle.
        const Qov::ValueArray three{Qov::Value(0.1), Qov::Value(0.2), Qov::Value(0.3)};
        QCOMPARE(CProcessEngineJobsPool::rotateCropRect(three, 6, true).Count(), 0);
    }

    void defaultCropFollowsHorizon()
    {
        // The default crop is the whole picture when straight and a centred smaller one once turned.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        const QRectF straight = toRect(pool.defaultCropRect());
        QVERIFY(near(straight, QRectF(0, 0, 1, 1)));

        Qov::Dictionary turned;
        turned.SetValueForKey("KeystoningHorizon", Qov::Value(10.0));
        setAfter(pool, turned);
        pool.recalculateDefaultCropRect();
        const QRectF crop = toRect(pool.defaultCropRect());
        QVERIFY(crop.width() > 0.5 && crop.width() < 1.0);
        QVERIFY(crop.height() > 0.5 && crop.height() < 1.0);
        QVERIFY(std::abs(crop.center().x() - 0.5) < 1e-6);
        QVERIFY(std::abs(crop.center().y() - 0.5) < 1e-6);
    }

    void geometryQueriesConvertNoPixels()
    {
        // The default crop and point projections come from the geometry alone: a picture opened only
        // to be saved gets no float copy of its pixels before the save's render.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary turned;
        turned.SetValueForKey("KeystoningHorizon", Qov::Value(10.0));
        setAfter(pool, turned);
        pool.recalculateDefaultCropRect();
        QVERIFY(toRect(pool.defaultCropRect()).width() < 1.0);
        QCOMPARE(pool.projectPointCoordinates(true, {QPointF(10.5, 20.5)}, false).size(), 1);
        const Qov::CRenderSourcePtr source = Qov::renderSourceForImage(*m_session.photo->image());
        QVERIFY(source);
        QVERIFY2(source.use_count() > 1, "the pool's targets read another source");
        QCOMPARE(source->memoryBytes(), size_t(0));
    }

    void cropInEffectWhileHorizonToolIsActive()
    {
        // With the horizon tool active the stored crop is ignored and the default shown; a pending crop wins when asked.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary after;
        after.SetValueForKey("CropRect", Qov::Value(crop(0.1, 0.1, 0.5, 0.5)));
        after.SetValueForKey("ActiveCorrectionID", Qov::Value(CorrectionToolIds::kHorizon.toString().toStdString()));
        setAfter(pool, after);
        QVERIFY(near(toRect(pool.getCropRect(false, false)), toRect(pool.defaultCropRect())));

        after.SetValueForKey("ActiveCorrectionID", Qov::Value(CorrectionToolIds::kCrop.toString().toStdString()));
        setAfter(pool, after);
        QVERIFY(near(toRect(pool.getCropRect(false, false)), QRectF(0.1, 0.1, 0.5, 0.5)));

        Qov::Dictionary pending;
        pending.SetValueForKey("CropRect", Qov::Value(crop(0.2, 0.2, 0.3, 0.3)));
        pool.setPendingDictionary(pending);
        QVERIFY(near(toRect(pool.getCropRect(false, true)), QRectF(0.2, 0.2, 0.3, 0.3)));
        pool.setPendingDictionary(Qov::Dictionary());
        QVERIFY(near(toRect(pool.getCropRect(false, true)), QRectF(0.1, 0.1, 0.5, 0.5)));
    }

    void processedSizeIsCachedByGeometry()
    {
        // Sizes come from the engine once per geometry; a repeated geometry and a matching last render need no engine.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Size size = pool.sizeOfProcessedAfterImage();
        QCOMPARE(size.Width(), kPhotoWidth);
        QCOMPARE(size.Height(), kPhotoHeight);
        QCOMPARE(pool.computedProcessedSizes(), 1);
        pool.sizeOfProcessedAfterImage();
        QCOMPARE(pool.computedProcessedSizes(), 1);

        Qov::Dictionary turned;
        turned.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
        setAfter(pool, turned);
        size = pool.sizeOfProcessedAfterImage();
        QCOMPARE(size.Width(), kPhotoHeight);
        QCOMPARE(size.Height(), kPhotoWidth);
        QCOMPARE(pool.computedProcessedSizes(), 2);

        // Back to the first geometry: remembered.
        setAfter(pool, Qov::Dictionary());
        size = pool.sizeOfProcessedAfterImage();
        QCOMPARE(size.Width(), kPhotoWidth);
        QCOMPARE(pool.computedProcessedSizes(), 2);

        // A flag that is part of the key makes a new entry.
        Qov::Dictionary flagged;
        flagged.SetValueForKey("DCVCustomActive", Qov::Value(true));
        setAfter(pool, flagged);
        pool.sizeOfProcessedAfterImage();
        QCOMPARE(pool.computedProcessedSizes(), 3);

        // The last render already has the current geometry: its size is the answer.
        Qov::Dictionary cropped;
        cropped.SetValueForKey("CropActive", Qov::Value(true));
        cropped.SetValueForKey("CropRect", Qov::Value(crop(0, 0, 0.5, 0.5)));
        {
            RenderSide& side = pool.renderState().afterSide();
            QWriteLocker locker(&side.lock);
            side.parameters = cropped;
            side.lastParameters = cropped;
            side.lastSize = QSize(123, 45);
        }
        size = pool.sizeOfProcessedAfterImage();
        QCOMPARE(size.Width(), 123);
        QCOMPARE(size.Height(), 45);
        QCOMPARE(pool.computedProcessedSizes(), 3);

        // The before side has its own parameters.
        size = pool.getSizeOfProcessedBeforeImage();
        QCOMPARE(size.Width(), kPhotoWidth);
    }

    void geometryKeyCollisionKeepsSizesApart()
    {
        // Two geometries filed under one key still get their own sizes.
        CSequentialAgentProvider provider(m_session.photo);
        CProcessEngineTargetCache cache(&provider);
        CProcessEngineGeometryCalculator calculator([](const Qov::Dictionary&) { return 7u; });
        RenderSide side;
        const GeometryImageInfo image;
        QCOMPARE(calculator.getSizeOfProcessedImage(image, side, cache).Width(), kPhotoWidth);
        Qov::Dictionary turned;
        turned.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
        side.setParameters(turned);
        QCOMPARE(calculator.getSizeOfProcessedImage(image, side, cache).Width(), kPhotoHeight);
        QCOMPARE(calculator.computedSizes(), 2);
        // The real key tells them apart and stays within 28 bits.
        QVERIFY(geometryKey(geometryParameters(turned)) != geometryKey(Qov::Dictionary()));
        QVERIFY(geometryKey(geometryParameters(turned)) <= 0x0FFFFFFFu);
    }

    void targetCacheKeepsOneTargetPerMode()
    {
        // Mode 1 then 2 make two targets; asking again only re-parameterises; the cache removes them when it goes.
        CSequentialAgentProvider provider(m_session.photo);
        std::string names[2];
        {
            CProcessEngineTargetCache cache(&provider);
            const GeometryImageInfo image;
            Qov::Target* one = cache.getTarget(image, Qov::Dictionary(), 1);
            Qov::Target* two = cache.getTarget(image, Qov::Dictionary(), 2);
            QVERIFY(one && two && one != two);
            Qov::Dictionary turned;
            turned.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
            QCOMPARE(cache.getTarget(image, turned, 1), one);
            QCOMPARE(one->GetUserParameters().GetValueForKey("OutputOrientation").AsString(), std::string("90CW"));
            names[0] = one->Name();
            names[1] = two->Name();
            QVERIFY(provider.agent()->GetTarget(names[0]));
        }
        QVERIFY(!provider.agent()->GetTarget(names[0]));
        QVERIFY(!provider.agent()->GetTarget(names[1]));
    }

    void projectsPointsBothWays()
    {
        // A source point maps into the turned output and back to itself; an empty list gives nothing.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary turned;
        turned.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
        setAfter(pool, turned);
        const QList<QPointF> source{QPointF(10.5, 20.5), QPointF(400.5, 300.5)};
        const QList<QPointF> output = pool.projectPointCoordinates(true, source, false);
        QCOMPARE(output.size(), 2);
        // A quarter turn clockwise: x' = H - y, y' = x.
        QVERIFY(std::abs(output[0].x() - (kPhotoHeight - 20.5)) < 1e-6);
        QVERIFY(std::abs(output[0].y() - 10.5) < 1e-6);
        const QList<QPointF> back = pool.projectPointCoordinates(false, output, false);
        QCOMPARE(back.size(), 2);
        QVERIFY(std::abs(back[1].x() - 400.5) < 1e-6 && std::abs(back[1].y() - 300.5) < 1e-6);
        QVERIFY(pool.projectPointCoordinates(true, {}, false).isEmpty());
        QVERIFY(pool.projectPointCoordinates("nowhere", Qov::kOutputImage, source, false).isEmpty());
    }

private:
    QovTest::CProgramSession m_session;
};

QOV_TEST_GUILESS_MAIN(CJobsPoolQueriesTest)
#include "tst_jobsPoolQueries.moc"
