#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsWidgets/widgets/serializableImpl.h>
#include <loggerSupport/loggerInterface.h>

#include <QApplication>
#include <QWidget>

using namespace QOV_ztnv7;

namespace {

// A widget whose exclusive state is a byte array; it records what it is given.
class CStateWidget : public QWidget, public SerializableUiImpl
{
public:
    CStateWidget(const QString& guid, const QByteArray& state, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_state(state)
    {
        if (!guid.isNull())
            setProperty("GUID", guid);
    }

    QByteArray serializeExclusive() const override { return m_state; }
    void deserializeExclusive(const QByteArray& bytes) override { m_received.append(bytes); }
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    QByteArray m_state;
    QList<QByteArray> m_received;
};

// One map entry as the stream writes it: key (UTF-16 BE), type 12, not null,
// then the length (all ones for a null array) and the bytes.
QByteArray entry(const QString& key, const QByteArray& value)
{
    QByteArray out;
    const auto be32 = [&out](quint32 v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    be32(quint32(key.size() * 2));
    for (QChar c : key)
        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    be32(12);
    out.append('\0');
    be32(value.isNull() ? 0xffffffffu : quint32(value.size()));
    out.append(value);
    return out;
}

// The first log line holding `needle`, without its line end.
QString lineWith(const QString& text, const QString& needle)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.contains(needle))
            return line.trimmed();
    return QString();
}

QByteArray count(quint32 n)
{
    return QByteArray::fromHex(QByteArray::number(n, 16).rightJustified(8, '0'));
}

} // namespace

class CSerializableUiImplTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
    }

    // A lone object writes one entry; the bytes are the exact stream layout.
    void goldenBytesSingleEntry()
    {
        CStateWidget object(QStringLiteral("top"), QByteArray("\x01\x02", 2));
        const QByteArray expected = QByteArray::fromHex("00000001"
                                                        "00000006"
                                                        "0074006f0070"
                                                        "0000000c"
                                                        "00"
                                                        "00000002"
                                                        "0102");
        QCOMPARE(object.serialize().toHex(), expected.toHex());
    }

    // Keys come out sorted, not in walk order; descendants before the object when they sort first.
    void goldenBytesKeyOrder()
    {
        CStateWidget object(QStringLiteral("m"), "own");
        auto* z = new CStateWidget(QStringLiteral("z"), "zz", &object);
        auto* a = new CStateWidget(QStringLiteral("a"), QByteArray(), z);
        Q_UNUSED(a)
        QCOMPARE(object.serialize().toHex(),
                 (count(3) + entry("a", QByteArray()) + entry("m", "own") + entry("z", "zz")).toHex());
    }

    // Restoring the bytes on an unchanged tree hands each element exactly its own bytes.
    void roundTrip()
    {
        CStateWidget object(QStringLiteral("root"), "R");
        auto* plain = new QWidget(&object);
        auto* deep = new CStateWidget(QStringLiteral("deep"), QByteArray("\x00\xff", 2), plain);
        auto* excluded = new CStateWidget(QStringLiteral("off"), "X", &object);
        excluded->setProperty("Serializable", false);
        auto* belowExcluded = new CStateWidget(QStringLiteral("below"), "B", excluded);
        auto* noGuid = new CStateWidget(QString(), "N", &object);

        const QByteArray bytes = object.serialize();
        object.deserialize(bytes, true, QStringLiteral("ignored"));

        QCOMPARE(object.m_received, QList<QByteArray>{"R"});
        QCOMPARE(deep->m_received, QList<QByteArray>{QByteArray("\x00\xff", 2)});
        QCOMPARE(belowExcluded->m_received, QList<QByteArray>{"B"});
        QCOMPARE(noGuid->m_received, QList<QByteArray>{"N"});
        QVERIFY(excluded->m_received.isEmpty());
        QVERIFY(!bytes.contains(QStringLiteral("off").toUtf8()));
        QCOMPARE(noGuid->id(), QString::number(quint64(quintptr(static_cast<SerializableUiImpl*>(noGuid)))));
    }

    // Two descendants sharing a GUID: one error line naming it, and the later one's bytes win.
    void duplicateGuidBetweenDescendants()
    {
        CStateWidget object(QStringLiteral("root"), "R");
        new CStateWidget(QStringLiteral("twin"), "first", &object);
        new CStateWidget(QStringLiteral("twin"), "second", &object);
        const qsizetype before = m_log.mark();

        const QByteArray bytes = object.serialize();

        const QString added = m_log.since(before);
        QCOMPARE(added.count(QStringLiteral("GUID already exists")), 1);
        const QString line = lineWith(added, QStringLiteral("GUID already exists"));
        QVERIFY2(line.contains(QStringLiteral(" ERROR ")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("SerializableUiImpl::serialize: ASSERT_X in ")), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral("Property in form need to be changed. GUID: twin")), qPrintable(line));
        QCOMPARE(bytes.toHex(), (count(2) + entry("root", "R") + entry("twin", "second")).toHex());
    }

    // A descendant with the object's own GUID: the line without the suffix, and the object's bytes stay.
    void duplicateGuidWithOwn()
    {
        CStateWidget object(QStringLiteral("same"), "own");
        new CStateWidget(QStringLiteral("same"), "child", &object);
        const qsizetype before = m_log.mark();

        const QByteArray bytes = object.serialize();

        const QString added = m_log.since(before);
        QCOMPARE(added.count(QStringLiteral("GUID already exists")), 1);
        const QString line = lineWith(added, QStringLiteral("GUID already exists"));
        QVERIFY2(line.endsWith(QStringLiteral("Property in form need to be changed")), qPrintable(line));
        QCOMPARE(bytes.toHex(), (count(1) + entry("same", "own")).toHex());
    }

    // Unreadable, truncated or foreign bytes restore nothing and never crash.
    void malformedBytesRestoreNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        CStateWidget source(QStringLiteral("root"), "R");
        new CStateWidget(QStringLiteral("kid"), "K", &source);
        const QByteArray good = source.serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated in last value") << good.left(good.size() - 1);
        QTest::newRow("truncated in count") << good.left(2);
        QTest::newRow("huge count") << QByteArray::fromHex("ffffffff") + good.mid(4);
        QTest::newRow("key length beyond end") << QByteArray::fromHex("00000001"
                                                                      "7ffffff0"
                                                                      "0041");
        QTest::newRow("unknown ids") << (count(1) + entry("nobody", "x"));
        QTest::newRow("garbage") << QByteArray(64, '\xa5');
    }
    void malformedBytesRestoreNothing()
    {
        QFETCH(QByteArray, bytes);
        CStateWidget object(QStringLiteral("root"), "R");
        auto* kid = new CStateWidget(QStringLiteral("kid"), "K", &object);
        object.deserialize(bytes, false, QString());
        QVERIFY(object.m_received.isEmpty());
        QVERIFY(kid->m_received.isEmpty());
    }

    // equal() compares bytes only; null and empty are the same state.
    void equalComparesBytes()
    {
        CStateWidget object(QStringLiteral("root"), "R");
        QVERIFY(object.equal(QByteArray(), QByteArray("")));
        QVERIFY(object.equal("abc", "abc"));
        QVERIFY(!object.equal("abc", "abd"));
        QVERIFY(!object.equal("abc", "abcd"));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_serializableUiImpl")};
};

QOV_TEST_MAIN(CSerializableUiImplTest)
#include "tst_serializableUiImpl.moc"
