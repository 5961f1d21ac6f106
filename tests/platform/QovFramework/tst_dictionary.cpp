#include <qovTestSupport.h>

#include <Qov/Dictionary.h>
#include <Qov/DictionaryReadLog.h>

#include <QVariant>

#include <map>
#include <thread>

using Qov::Dictionary;
using Qov::Value;

namespace Qov {
// Readable failure messages for QCOMPARE.
char* toString(const Value& value)
{
    return qstrdup(value.StringRepr().c_str());
}
char* toString(const Dictionary& dictionary)
{
    return qstrdup(dictionary.StringRepr().c_str());
}
} // namespace Qov

namespace {

// A dictionary of another implementation, to check the paths that work
// through the interfaces only.
class CMapDictionary final : public Qov::IReadableDictionary
{
public:
    std::map<std::string, Value> m_entries;

    int Count() const override { return static_cast<int>(m_entries.size()); }
    std::string StringRepr() const override { return {}; }
    const Value& GetValueForKey(std::string_view key) const override
    {
        static const Value invalid;
        auto it = m_entries.find(std::string(key));
        return it == m_entries.end() ? invalid : it->second;
    }
    std::vector<std::string> GetKeys() const override
    {
        std::vector<std::string> keys;
        for (const auto& entry : m_entries)
            keys.push_back(entry.first);
        return keys;
    }
    bool Apply(Applier& applier, int) const override
    {
        for (const auto& entry : m_entries) {
            if (!applier(entry.first, entry.second))
                return false;
        }
        return true;
    }
    std::string OrderedStringRepr(const std::string&) const override { return {}; }
};

// Records the keys it sees and stops after a given number of entries.
class CRecordingApplier final : public Qov::IReadableDictionary::Applier
{
public:
    explicit CRecordingApplier(int stopAfter)
        : m_stopAfter(stopAfter)
    {
    }
    bool operator()(const std::string& key, const Value&) override
    {
        m_keys.push_back(key);
        return static_cast<int>(m_keys.size()) < m_stopAfter;
    }
    std::vector<std::string> m_keys;

private:
    int m_stopAfter;
};

Dictionary makeDictionary(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Dictionary d;
    for (const auto& [key, value] : entries)
        d.SetValueForKey(key, value);
    return d;
}

} // namespace

class CDictionaryTest : public QObject
{
    Q_OBJECT
private slots:
    // A missing key reads as an invalid value (0, false, ""), and removing
    // it is no error.
    void missingKey()
    {
        Dictionary d = makeDictionary({{"A", 1}});
        QVERIFY(!d.GetValueForKey("B").IsValid());
        QVERIFY(!d["B"].IsValid());
        QCOMPARE(d["B"].AsInt(), 0);
        QCOMPARE(d["B"].AsBool(), false);
        QCOMPARE(d["B"].AsString(), std::string());
        QVERIFY(d["B"].AsCStr() == nullptr);
        QVERIFY(!d.RemoveValueForKey("B"));
        QVERIFY(d.RemoveValueForKey("A"));
        QCOMPARE(d.Count(), 0);
        QVERIFY(!Dictionary().GetValueForKey("A").IsValid());
    }

    // Setting a key again replaces its value; keys come back in byte order.
    void setReplaces()
    {
        Dictionary d;
        d.SetValueForKey("b", 1);
        d.SetValueForKey("a", "x");
        d.SetValueForKey("b", 2.5);
        d.SetValueForKey("B", true);
        QCOMPARE(d.Count(), 3);
        QCOMPARE(d["b"], Value(2.5));
        QCOMPARE(d.GetKeys(), (std::vector<std::string>{"B", "a", "b"}));
        d.RemoveAllValues();
        QCOMPARE(d.Count(), 0);
        QVERIFY(d.GetKeys().empty());
    }

    // Merging: incoming entries win, the source stays as it was, for a
    // dictionary source and for any other readable dictionary.
    void addEntriesIncomingWins()
    {
        const Dictionary expected = makeDictionary({{"A", 1}, {"B", 2}, {"C", 2}});
        Dictionary target = makeDictionary({{"A", 1}, {"B", 1}});
        const Dictionary source = makeDictionary({{"B", 2}, {"C", 2}});
        target.AddEntriesFromDictionary(source);
        QCOMPARE(target, expected);
        QCOMPARE(source, makeDictionary({{"B", 2}, {"C", 2}}));

        Dictionary viaInterface = makeDictionary({{"A", 1}, {"B", 1}});
        CMapDictionary map;
        map.m_entries = {{"B", 2}, {"C", 2}};
        viaInterface.AddEntriesFromDictionary(map);
        QCOMPARE(viaInterface, expected);

        // Into an empty dictionary, then changed: the source keeps its entries.
        Dictionary empty;
        empty.AddEntriesFromDictionary(source);
        empty.SetValueForKey("B", 3);
        QCOMPARE(source["B"], Value(2));
        QCOMPARE(empty["B"], Value(3));
    }

    // Deep equality: same keys and equal values at every level; insertion
    // order does not matter; an invalid entry differs from a missing key.
    void deepEquality_data()
    {
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("viaInterface");
        for (bool viaInterface : {false, true}) {
            const char* suffix = viaInterface ? " (interface)" : "";
            QTest::addRow("same entries, other order%s", suffix) << true << viaInterface;
            QTest::addRow("nested value differs%s", suffix) << false << viaInterface;
            QTest::addRow("int against double%s", suffix) << false << viaInterface;
            QTest::addRow("invalid entry against other key%s", suffix) << false << viaInterface;
        }
    }
    void deepEquality()
    {
        QFETCH(bool, equal);
        QFETCH(bool, viaInterface);
        const QByteArray row = QTest::currentDataTag();
        const Dictionary inner = makeDictionary({{"Hue", 1}, {"Label", "Red"}});
        Dictionary a = makeDictionary({{"A", 1}, {"Nested", inner}});
        Dictionary b;
        if (row.startsWith("same entries")) {
            b = makeDictionary({{"Nested", inner}, {"A", 1}});
        } else if (row.startsWith("nested value")) {
            Dictionary changed = inner;
            changed.SetValueForKey("Hue", 2);
            b = makeDictionary({{"A", 1}, {"Nested", changed}});
        } else if (row.startsWith("int against double")) {
            b = makeDictionary({{"A", 1.0}, {"Nested", inner}});
        } else {
            a = makeDictionary({{"A", Value()}, {"Nested", inner}});
            b = makeDictionary({{"B", Value()}, {"Nested", inner}});
        }
        if (!viaInterface) {
            QCOMPARE(a == b, equal);
            QCOMPARE(b == a, equal);
            QCOMPARE(a.StringRepr() == b.StringRepr(), equal);
            return;
        }
        CMapDictionary map;
        for (const auto& entry : b)
            map.m_entries.insert(entry);
        const Qov::IReadableDictionary& readableA = a;
        QCOMPARE(readableA == map, equal);
        QCOMPARE(map == readableA, equal);
    }

    // Apply visits the entries in key order and stops when the applier
    // returns false.
    void applyStopsEarly()
    {
        const Dictionary d = makeDictionary({{"c", 3}, {"a", 1}, {"b", 2}, {"d", 4}});
        CRecordingApplier stopping(2);
        QVERIFY(!d.Apply(stopping, 0));
        QCOMPARE(stopping.m_keys, (std::vector<std::string>{"a", "b"}));
        CRecordingApplier all(100);
        QVERIFY(d.Apply(all, 0));
        QCOMPARE(all.m_keys, (std::vector<std::string>{"a", "b", "c", "d"}));
    }

    // Copies are independent: changing a copy, or a dictionary taken out of
    // a value, leaves the original and references into it untouched.
    void copiesAreIndependent()
    {
        Dictionary original = makeDictionary({{"A", 1}, {"Nested", makeDictionary({{"X", 1}})}});
        const Value& referenceIntoOriginal = original["A"];
        Dictionary copy = original;
        copy.SetValueForKey("A", 2);
        QCOMPARE(referenceIntoOriginal, Value(1));
        QCOMPARE(original["A"], Value(1));

        Dictionary nested = original["Nested"].AsDictionary();
        nested.SetValueForKey("X", 2);
        QCOMPARE(original["Nested"].AsDictionary()["X"], Value(1));

        Dictionary assigned;
        assigned = original;
        original.RemoveValueForKey("A");
        QCOMPARE(assigned["A"], Value(1));
        QCOMPARE(original.Count(), 1);
    }

    // Setting a value read from the same dictionary (the shared block) works.
    void setFromOwnValue()
    {
        Dictionary d = makeDictionary({{"A", "text"}});
        for (int i = 0; i < 100; ++i)
            d.SetValueForKey("K" + std::to_string(i), d["A"]);
        QCOMPARE(d.Count(), 101);
        QCOMPARE(d["K99"], Value("text"));
    }

    // Threads that each change their own copy of one dictionary never see
    // each other's changes, and the shared original stays intact.
    void copiesChangeOnSeveralThreads()
    {
        Dictionary base;
        for (int i = 0; i < 200; ++i)
            base.SetValueForKey("Key" + std::to_string(i), i);
        const std::string baseText = base.StringRepr();
        constexpr int kThreads = 8;
        std::vector<int> failures(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    Dictionary mine = base;
                    mine.SetValueForKey("Key" + std::to_string(round), t * 1000 + round);
                    mine.SetValueForKey("Thread", t);
                    if (mine["Key" + std::to_string(round)].AsInt() != t * 1000 + round || mine["Thread"].AsInt() != t)
                        ++failures[size_t(t)];
                    if (base["Key" + std::to_string(round)].AsInt() != round)
                        ++failures[size_t(t)];
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(failures, std::vector<int>(kThreads, 0));
        QCOMPARE(base.StringRepr(), baseText);
    }

    // The dictionary is a Qt metatype under its own name from the start,
    // compared with its own equality inside QVariant.
    void metatypeWithEquality()
    {
        const QMetaType type = QMetaType::fromName("Qov::Dictionary");
        QVERIFY(type.isValid());
        QCOMPARE(type, QMetaType::fromType<Dictionary>());
        const QVariant a = QVariant::fromValue(makeDictionary({{"A", 1}}));
        QVERIFY(a == QVariant::fromValue(makeDictionary({{"A", 1}})));
        QVERIFY(a != QVariant::fromValue(makeDictionary({{"A", 2}})));
        QCOMPARE(a.value<Dictionary>()["A"], Value(1));
    }

    // The ordered form puts one entry per line, in key order, after the prefix.
    void orderedStringRepr()
    {
        const Dictionary d = makeDictionary({{"b", "x"}, {"a", 1}, {"c d", Qov::ValueArray{1.5}}});
        QCOMPARE(d.OrderedStringRepr("> "), std::string("> a = 1\n> b = \"x\"\n> [\"c d\"] = {1.5}"));
        QCOMPARE(Dictionary().OrderedStringRepr("> "), std::string());
    }

    // A read log lists the keys looked up (present, absent, in nested dictionaries, in a copy) once
    // each; reading the root as a whole marks it; an inner log hides its reads from the outer one.
    void readLogRecordsLookups()
    {
        const Dictionary nested = makeDictionary({{"Hue", 10}});
        Dictionary root = makeDictionary({{"A", 1}, {"B", 2}});
        root.SetValueForKey("Master", Value(nested));
        const Dictionary other = makeDictionary({{"X", 1}});
        {
            const Qov::DictionaryReadLog log(root);
            (void)root.GetValueForKey("A");
            (void)root.GetValueForKey("Missing");
            (void)root.GetValueForKey("A");
            const Dictionary copy = root;
            (void)copy.GetValueForKey("Master").AsDictionary().GetValueForKey("Hue");
            {
                const Qov::DictionaryReadLog inner(root);
                (void)root.GetValueForKey("B");
                QCOMPARE(inner.Keys(), std::vector<std::string>{"B"});
            }
            for (const auto& entry : other)
                (void)entry;
            (void)other.GetKeys();
            QCOMPARE(log.Keys(), (std::vector<std::string>{"A", "Missing", "Master", "Hue"}));
            QVERIFY(!log.ReadWhole());
            for (const auto& entry : copy)
                (void)entry;
            QVERIFY(log.ReadWhole());
        }
        {
            const Qov::DictionaryReadLog log(root);
            (void)root.OrderedStringRepr("");
            QVERIFY(log.ReadWhole());
        }
        {
            const Qov::DictionaryReadLog log(root);
            (void)root.Count();
            QVERIFY(log.ReadWhole());
        }
        // Without a log nothing is recorded anywhere.
        const Qov::DictionaryReadLog after(root);
        QVERIFY(after.Keys().empty());
        QVERIFY(!after.ReadWhole());
    }
};

QOV_TEST_GUILESS_MAIN(CDictionaryTest)
#include "tst_dictionary.moc"
