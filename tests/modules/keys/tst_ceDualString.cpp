#include <qovTestSupport.h>

#include <keys/CEDualString.h>

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QVariant>

#include <vector>

class CCEDualStringTest : public QObject
{
    Q_OBJECT
private slots:
    // Equality is by block or by Qt text, case-sensitive; empty keys are equal however made.
    void equality_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same text, two blocks") << QByteArray("GrainType") << QByteArray("GrainType") << true;
        QTest::newRow("letter case differs") << QByteArray("GrainType") << QByteArray("graintype") << false;
        QTest::newRow("prefix") << QByteArray("Grain") << QByteArray("GrainType") << false;
        QTest::newRow("empty text") << QByteArray("") << QByteArray("") << true;
    }
    void equality()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(bool, equal);
        const CCEDualString a(left.constData());
        const CCEDualString b(right.constData());
        QVERIFY(!a.sharesDataWith(b));
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    // Default keys share the one empty block and equal a key made from "".
    void defaultKeysShareEmptyBlock()
    {
        const CCEDualString first;
        const CCEDualString second;
        QVERIFY(first.sharesDataWith(second));
        QVERIFY(first.qString().isNull());
        QVERIFY(first.stdString().empty());
        QVERIFY(first == CCEDualString(""));
        QVERIFY(CCEDualString(nullptr) == first);
    }

    // Copies share the block and count; releasing them brings the count back.
    void copiesShareAndRelease()
    {
        const CCEDualString key("LightingMode");
        QCOMPARE(key.useCount(), 1);
        {
            CCEDualString copy(key);
            CCEDualString moved(std::move(copy));
            QVERIFY(moved.sharesDataWith(key));
            QVERIFY(copy.sharesDataWith(key)); // a moved-from key keeps its block
            QCOMPARE(key.useCount(), 3);
            CCEDualString assigned("Other");
            assigned = key;
            QCOMPARE(key.useCount(), 4);
            const CCEDualString& alias = assigned;
            assigned = alias; // self-assignment leaves the count alone
            QCOMPARE(key.useCount(), 4);
        }
        QCOMPARE(key.useCount(), 1);
        QCOMPARE(key.qString(), QStringLiteral("LightingMode"));
    }

    // Bytes above 127 stay as given in the 8-bit form and are decoded as UTF-8 in the Qt form.
    void utf8Forms()
    {
        const CCEDualString key("Caf\xc3\xa9");
        QCOMPARE(key.stdString(), std::string("Caf\xc3\xa9"));
        QCOMPARE(key.qString(), QString::fromUtf8("Caf\xc3\xa9"));
        QCOMPARE(key.qString().size(), 4);
    }

    // Threads copying and releasing one key leave its count exact.
    void concurrentCopies()
    {
        const CCEDualString key("ExposureBias");
        std::vector<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads.push_back(QThread::create([&key] {
                for (int i = 0; i < 20000; ++i) {
                    std::vector<CCEDualString> copies(3, key);
                    copies.front() = CCEDualString();
                }
            }));
            threads.back()->start();
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(key.useCount(), 1);
    }

    // Keys and lists of keys are registered meta-types that survive a QVariant round trip.
    void metaTypes()
    {
        registerCCEDualStringMetaTypes();
        QVERIFY(QMetaType::fromName("CCEDualString").isValid());
        QVERIFY(QMetaType::fromName("CCEDualStringsList").isValid());
        const CCEDualStringsList keys{CCEDualString("A"), CCEDualString("B")};
        const QVariant variant = QVariant::fromValue(keys);
        const CCEDualStringsList back = variant.value<CCEDualStringsList>();
        QCOMPARE(back.size(), 2);
        QVERIFY(back.at(1).sharesDataWith(keys.at(1)));
        QVERIFY(QVariant::fromValue(CCEDualString("A")) == QVariant::fromValue(CCEDualString("A")));
    }
};

QOV_TEST_GUILESS_MAIN(CCEDualStringTest)
#include "tst_ceDualString.moc"
