/*
 * Checks the small types the image framework builds on: reference counting, the exception,
 * rectangle clipping, colours and cancellable progress. Two helpers make hidden behaviour visible:
 * one object sets an outside flag when it is destroyed, and one test counts how often it is asked.
 * The cases are independent, and within a case the order of calls matters, since many checks look
 * at the state left by the step before.
 */
#include <qovTestSupport.h>

#include <Qov/Color.h>
#include <Qov/Exception.h>
#include <Qov/Object.h>
#include <Qov/Progress.h>
#include <Qov/Rect.h>

#include <limits>
#include <thread>

// Lets Qt's metatype system hold a Rect, which the data table of rectIntersect needs for its
// columns. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Qov::Rect)

namespace {

// A reference-counted object that reports its deletion.
class CTracked final : public Qov::Object
{
public:
    // The flag must outlive the object, because the destructor writes through this pointer.
    explicit CTracked(bool* deleted)
        : m_deleted(deleted)
    {
    }
    ~CTracked() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

class CFlag final : public Testable
{
public:
    bool Test() const override
    {
        ++m_asked;
        return m_set;
    }
    bool m_set = false;
    // Mutable, since Test is const but still has to count its calls.
    mutable int m_asked = 0;
};

} // namespace

namespace Qov {
// QCOMPARE finds this overload through the argument's namespace, so it must stay in Qov. Qt Test
// frees the text with delete[], hence the copy made by qstrdup.
char* toString(const Rect& rect)
{
    return qstrdup(QByteArray("Rect(" + QByteArray::number(rect.X()) + ", " + QByteArray::number(rect.Y()) + ", "
                              + QByteArray::number(rect.Width()) + ", " + QByteArray::number(rect.Height()) + ")"));
}
} // namespace Qov

class CFrameworkBasicsTest : public QObject
{
    Q_OBJECT
private slots:
    // An object starts with one reference and is deleted when the last
    // one is released, also when references change on several threads.
    void releaseDeletesAtZero()
    {
        bool deleted = false;
        auto* object = new CTracked(&deleted);
        QCOMPARE(object->RetainCount(), 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([object] {
                for (int i = 0; i < 10000; ++i) {
                    // The pairs balance, and the test's own reference keeps the count above zero
                    // while the threads run. A lost update would show as a count other than 1 or
                    // as an early deletion.
                    object->Retain();
                    object->Release();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(object->RetainCount(), 1);
        object->Retain();
        object->Release();
        QVERIFY(!deleted);
        // Drops the last reference; the object must not be touched after this, only the flag.
        object->Release();
        QVERIFY(deleted);
    }

    // The exception carries its name and description; what() joins them.
    void exceptionTexts()
    {
        try {
            throw Qov::Exception("DecodeError", "truncated file");
        } catch (const std::exception& exception) {
            const auto* qovException = dynamic_cast<const Qov::Exception*>(&exception);
            QVERIFY(qovException);
            QCOMPARE(qovException->Name(), std::string("DecodeError"));
            QCOMPARE(qovException->Description(), std::string("truncated file"));
            QCOMPARE(std::string(exception.what()), std::string("DecodeError: truncated file"));
        }
    }

    // Intersect clips in place; no overlap gives an empty rectangle.
    void rectIntersect_data()
    {
        QTest::addColumn<Qov::Rect>("a");
        QTest::addColumn<Qov::Rect>("b");
        QTest::addColumn<Qov::Rect>("expected");
        QTest::addColumn<bool>("nonEmpty");
        const int big = std::numeric_limits<int>::max();
        // x runs from max(0, 80) = 80 to min(100, 120) = 100 and y from 0 to min(50, 20) = 20,
        // which gives 20 x 20.
        QTest::newRow("overlap") << Qov::Rect(0, 0, 100, 50) << Qov::Rect(80, -10, 40, 30) << Qov::Rect(80, 0, 20, 20)
                                 << true;
        QTest::newRow("contained") << Qov::Rect(0, 0, 100, 100) << Qov::Rect(10, 20, 5, 6) << Qov::Rect(10, 20, 5, 6)
                                   << true;
        // Right edges are exclusive, so these two share no pixel. The empty result keeps the
        // larger left and top with both sizes zero.
        QTest::newRow("touching edges") << Qov::Rect(0, 0, 10, 10) << Qov::Rect(10, 0, 10, 10) << Qov::Rect(10, 0, 0, 0)
                                        << false;
        QTest::newRow("disjoint") << Qov::Rect(0, 0, 10, 10) << Qov::Rect(50, 50, 10, 10) << Qov::Rect(50, 50, 0, 0)
                                  << false;
        QTest::newRow("empty input") << Qov::Rect(0, 0, 0, 10) << Qov::Rect(0, 0, 10, 10) << Qov::Rect(0, 0, 0, 0)
                                     << false;
        // The right edge, big - 10 + big, does not fit in an int; clipping must still leave the 10
        // columns up to big.
        QTest::newRow("huge extents") << Qov::Rect(big - 10, 0, big, big) << Qov::Rect(0, 0, big, 5)
                                      << Qov::Rect(big - 10, 0, 10, 5) << true;
    }
    void rectIntersect()
    {
        QFETCH(Qov::Rect, a);
        QFETCH(Qov::Rect, b);
        QFETCH(Qov::Rect, expected);
        QFETCH(bool, nonEmpty);
        QCOMPARE(a.Intersect(b), nonEmpty);
        QCOMPARE(a, expected);
    }

    // A colour keeps its colour space alive until the last copy goes.
    void colorHoldsItsSpace()
    {
        bool deleted = false;
        auto* space = new CTracked(&deleted);
        {
            Qov::Color color(space, 0.25f, 0.5f, 0.75f);
            // Only the colour's own reference is left now, so a colour that merely stored the
            // pointer would fail the next check.
            space->Release();
            QVERIFY(!deleted);
            Qov::Color copy;
            copy = color;
            QCOMPARE(copy.GetColorSpace<CTracked>(), space);
            QCOMPARE(copy.GetComponent(2), 0.75f);
            QCOMPARE(copy.GetComponent(3), 0.0f);
            copy.SetComponent(0, 1.0f);
            QVERIFY(!(copy == color));
        }
        // Both colours went out of scope with the block, and the space has to go with them.
        QVERIFY(deleted);
    }

    // The progress answers its test until it says stop, then stays
    // cancelled without asking again; Cancel works without a test.
    void progressFollowsItsTest()
    {
        CFlag flag;
        Qov::Progress progress(&flag);
        QVERIFY(!progress.TestCancel());
        flag.m_set = true;
        QVERIFY(progress.TestCancel());
        flag.m_set = false;
        // The flag is off again, so an unchanged count shows that the stop was remembered and not
        // asked for anew.
        const int asked = flag.m_asked;
        QVERIFY(progress.TestCancel());
        QCOMPARE(flag.m_asked, asked);

        Qov::Progress bare;
        QVERIFY(!bare.TestCancel());
        bare.Cancel();
        QVERIFY(bare.TestCancel());
        // Values outside 0 to 1 are clamped: 1.5 reads back as 1 and -1 as 0.
        bare.SetProgress(1.5);
        QCOMPARE(bare.GetProgress(), 1.0);
        bare.SetProgress(-1.0);
        QCOMPARE(bare.GetProgress(), 0.0);
    }
};

QOV_TEST_GUILESS_MAIN(CFrameworkBasicsTest)
#include "tst_frameworkBasics.moc"
