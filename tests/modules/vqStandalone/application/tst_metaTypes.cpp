/*
 * Checks that types registered at run time can be found by name, and that the name ordering is
 * strict. The first test looks registered types up by string and compares dictionaries wrapped in
 * QVariants. The second sends a shared pointer from a sender to a receiver through a queued,
 * string-based connection, which works only once the alias is registered. The ordering test runs
 * once per row of its data function.
 */
#include <qovTestSupport.h>

#include <vqStandalone/application/metaTypes.h>

#include <Qov/Dictionary.h>
#include <processEngine/tasks/HistogramData.h>

#include <QSharedPointer>
#include <QVariant>

namespace {

struct CProbeData
{
    int value = 0;
};
using CProbeDataPtr = QSharedPointer<CProbeData>;

// Emits a value through a queued signal whose signature uses the alias.
class CAliasSender : public QObject
{
    Q_OBJECT
signals:
    void sent(CProbeDataPtr data);
};

class CAliasReceiver : public QObject
{
    Q_OBJECT
public:
    // Starts at -1, meaning the slot has not run; a null pointer sets -2, so a lost call and a
    // lost value look different in a failure.
    int received = -1;
public slots:
    void take(CProbeDataPtr data) { received = data ? data->value : -2; }
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(CProbeDataPtr)

class CMetaTypesTest : public QObject
{
    Q_OBJECT
private slots:
    void dictionaryIsKnownByNameWithEquality();
    void aliasNameResolvesInQueuedConnection();
    void caseInsensitiveOrder_data();
    void caseInsensitiveOrder();
};

void CMetaTypesTest::dictionaryIsKnownByNameWithEquality()
{
    // After registration the dictionary is found by name and compared by content inside QVariants.
    registerMetaTypes();
    // The repeated call checks that registering twice does no harm.
    registerMetaTypes();
    const QMetaType type = QMetaType::fromName("Qov::Dictionary");
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<Qov::Dictionary>());
    Qov::Dictionary a;
    a.SetValueForKey("Exposure", Qov::Value(1.5));
    Qov::Dictionary b = a;
    // Two separate copies compare equal only if QVariant can use the dictionary's own equality
    // operator.
    QCOMPARE(QVariant::fromValue(a), QVariant::fromValue(b));
    b.SetValueForKey("Exposure", Qov::Value(2.0));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));
    QVERIFY(QMetaType::fromName("CCEDualString").isValid());
    // The histogram's data, under its alias, and its channels by name.
    const QMetaType histogramData = QMetaType::fromName("CHistogramDataPtr");
    const QMetaType histogramChannel = QMetaType::fromName("HistogramChannel");
    QCOMPARE(histogramData, QMetaType::fromType<CHistogramDataPtr>());
    QCOMPARE(histogramChannel, QMetaType::fromType<HistogramChannel>());
}

void CMetaTypesTest::aliasNameResolvesInQueuedConnection()
{
    // A typedef name registered as an alias delivers its value through a queued connection.
    const int id = registerMetaTypeName<CProbeDataPtr>("CProbeDataPtr");
    QCOMPARE(QMetaType::fromName("CProbeDataPtr").id(), id);
    CAliasSender sender;
    CAliasReceiver receiver;
    // The SIGNAL and SLOT strings matter: a queued connection made this way looks the argument
    // type up by name and fails for an unknown one.
    QVERIFY(connect(&sender, SIGNAL(sent(CProbeDataPtr)), &receiver, SLOT(take(CProbeDataPtr)), Qt::QueuedConnection));
    auto data = CProbeDataPtr::create();
    data->value = 42;
    emit sender.sent(data);
    // The slot runs only when events are processed, so the check keeps the event loop turning
    // until 42 arrives or time runs out.
    QTRY_COMPARE(receiver.received, 42);
}

void CMetaTypesTest::caseInsensitiveOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    // A plain code comparison would put "Banana" first, since B (66) is below a (97).
    QTest::newRow("apple before Banana") << "apple"
                                         << "Banana" << true;
    QTest::newRow("Banana after apple") << "Banana"
                                        << "apple" << false;
    // Equal when case is ignored, so the tie-break decides: S (83) is below s (115).
    QTest::newRow("Sepia before sepia") << "Sepia"
                                        << "sepia" << true;
    QTest::newRow("sepia not before Sepia") << "sepia"
                                            << "Sepia" << false;
    // Equal strings must give false, because sorting needs a strict order.
    QTest::newRow("equal strings") << "Kodak"
                                   << "Kodak" << false;
    QTest::newRow("non-ASCII folded") << QString::fromUtf8("\xc3\x89t\xc3\xa9") << QString::fromUtf8("\xc3\xa9z")
                                      << true;
}

void CMetaTypesTest::caseInsensitiveOrder()
{
    // Names sort ignoring case; ties are broken case-sensitively.
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(caseInsensitiveLessThan(a, b), less);
}

QOV_TEST_GUILESS_MAIN(CMetaTypesTest)
#include "tst_metaTypes.moc"
