#include <qovTestSupport.h>

#include <QovParameterTable/parameterTable.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct CRun
{
    bool ok = false;
    QString errors;
    QString output;
};

// Runs the generator on `table` (rows of tab-separated columns).
CRun generate(const QByteArray& table)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("table.tsv"));
    const QString output = folder.filePath(QStringLiteral("table.cpp"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size())
        return {};
    file.close();
    QProcess process;
    process.start(QStringLiteral(QOV_PYTHON), {QStringLiteral(QOV_TABLE_GENERATOR), input, output});
    if (!process.waitForFinished(60000))
        return {};
    CRun run;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    run.output = QovTest::readTextFile(output);
    return run;
}

} // namespace

class CParameterTableGeneratorTest : public QObject
{
    Q_OBJECT
private slots:
    // Well-formed rows of every kind are generated, sorted by key, with comments skipped.
    void goodTable()
    {
        const CRun run = generate("# comment\n"
                                  "Zeta\tint\t-100\t100\t0\tnote with \"quotes\"\n"
                                  "\n"
                                  "Alpha\tbool\t-\t-\ttrue\n"
                                  "Mid\tstring\t-\t-\t\"24x36\"\n"
                                  "Curve\tarray\t-\t-\t[0, 0, 1, 1]\n"
                                  "Open\tdouble\tnone\tnone\tnone\n"
                                  "Old\tnone\tnone\tnone\tnone\tearlier model\n");
        QVERIFY2(run.ok, qPrintable(run.errors));
        const qsizetype alpha = run.output.indexOf(QStringLiteral("{\"Alpha\""));
        const qsizetype zeta = run.output.indexOf(QStringLiteral("{\"Zeta\""));
        QVERIFY(alpha > 0 && zeta > alpha);
        QVERIFY(run.output.contains(QStringLiteral("\"note with \\\"quotes\\\"\"")));
        QVERIFY(run.output.contains(QStringLiteral("EDefaultKind::NotGiven")));
    }

    // Malformed rows stop the generator with the line number and the reason.
    void badRows_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("default outside range") << QByteArray("A\tint\t0\t10\t11") << QStringLiteral("outside");
        QTest::newRow("empty range") << QByteArray("A\tdouble\t5\t5\t5") << QStringLiteral("not below");
        QTest::newRow("half a range") << QByteArray("A\tint\t0\tnone\t0") << QStringLiteral("both");
        QTest::newRow("range on a bool") << QByteArray("A\tbool\t0\t1\ttrue") << QStringLiteral("no range");
        QTest::newRow("unknown type") << QByteArray("A\tfloat\t0\t1\t0") << QStringLiteral("unknown type");
        QTest::newRow("fractional int") << QByteArray("A\tint\t0\t1\t0.5") << QStringLiteral("not whole");
        QTest::newRow("unquoted string") << QByteArray("A\tstring\t-\t-\tRandom") << QStringLiteral("quoted");
        QTest::newRow("bad bool") << QByteArray("A\tbool\t-\t-\tyes") << QStringLiteral("true, false");
        QTest::newRow("bad array") << QByteArray("A\tarray\t-\t-\t[0, x]") << QStringLiteral("not a number");
        QTest::newRow("NaN bound") << QByteArray("A\tdouble\tnan\t1\tnone") << QStringLiteral("not finite");
        QTest::newRow("too few columns") << QByteArray("A\tint\t0\t1") << QStringLiteral("columns");
        QTest::newRow("bad key") << QByteArray("Grain Type\tint\t0\t1\t0") << QStringLiteral("bad key");
        QTest::newRow("duplicate key") << QByteArray("A\tint\t0\t1\t0\nA\tint\t0\t1\t1") << QStringLiteral("twice");
    }
    void badRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, reason);
        const CRun run = generate("# header\n" + row + "\n");
        QVERIFY(!run.ok);
        QVERIFY2(run.errors.contains(QStringLiteral("table.tsv:")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(reason), qPrintable(run.errors));
        QVERIFY(run.output.isEmpty());
    }

    // The built table is sorted, so every key is found by its lookup.
    void builtTableIsSearchable()
    {
        const auto table = Qov::parameterTable();
        QVERIFY(!table.empty());
        QVERIFY(
            std::is_sorted(table.begin(), table.end(),
                           [](const Qov::CParameterSpec& a, const Qov::CParameterSpec& b) { return a.key < b.key; }));
        for (const Qov::CParameterSpec& paramSpec : table)
            QCOMPARE(Qov::findParameter(paramSpec.key), &paramSpec);
        QCOMPARE(Qov::findParameter(""), nullptr);
        QCOMPARE(Qov::findParameter("exposureBias"), nullptr);
    }
};

QOV_TEST_GUILESS_MAIN(CParameterTableGeneratorTest)
#include "tst_parameterTableGenerator.moc"
