/*
 * Runs the table generator as a separate Python process and checks the two things it makes: the
 * C++ parameter table and, in key-list mode, a key list filled from the same kind of table. The
 * cases hand their text to generate(), which puts it in a temporary folder, runs the script and
 * returns exit state, error text and output together. Good input is judged by fragments of the
 * output, bad input by a failed run, the reason in the errors and an empty output. The last case
 * starts no process: it checks the table built into the program against its own lookup.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <QovParameterTable/parameterTable.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct CRun
{
    // False by default, so the early `return {}` exits of generate() count as a failed run with no
    // error text.
    bool ok = false;
    QString errors;
    QString output;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the generator on `table` (rows of tab-separated columns); with a
// `keyList` template, makes the key list from it instead of the C++ table.
CRun generate(const QByteArray& table, const QByteArray& keyList = {})
{
    // Deleted with everything in it when generate() returns, so the output has to be read into the
    // result before that.
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("table.tsv"));
    const QString keyListInput = folder.filePath(QStringLiteral("list.h.in"));
    const QString output = folder.filePath(QStringLiteral("table.cpp"));
    if (!writeFile(input, table) || (!keyList.isEmpty() && !writeFile(keyListInput, keyList)))
        return {};
    // The script comes first because the program started is the Python interpreter. The order of
    // the files after it matters: inputs first, output last, with the template between them in
    // key-list mode.
    QStringList arguments{QovBuildTree::qPath(QOV_TABLE_GENERATOR)};
    if (!keyList.isEmpty())
        arguments << QStringLiteral("--key-list") << input << keyListInput << output;
    else
        arguments << input << output;
    QProcess process;
    process.start(QStringLiteral(QOV_PYTHON), arguments);
    // Also false when the interpreter cannot be started at all. The limit is 60 seconds, so a
    // hanging script fails the case rather than blocking the test run.
    if (!process.waitForFinished(60000))
        return {};
    CRun run;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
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
        // Columns are key, type, minimum, maximum, default, note, group and an optional label.
        // Zeta stands before Alpha on purpose: without sorting, the order check below would fail.
        const CRun run = generate("# comment\n"
                                  "Zeta\tint\t-100\t100\t0\tnote with \"quotes\"\tZ\tZeta amount\n"
                                  "\n"
                                  "Alpha\tbool\t-\t-\ttrue\t\tZ\n"
                                  "Mid\tstring\t-\t-\t\"24x36\"\t\tM\n"
                                  "Curve\tarray\t-\t-\t[0, 0, 1, 1]\t\tM\n"
                                  "Open\tdouble\tnone\tnone\tnone\t\tM\n"
                                  "Old\tnone\tnone\tnone\tnone\tearlier model\tM\n");
        QVERIFY2(run.ok, qPrintable(run.errors));
        const qsizetype alpha = run.output.indexOf(QStringLiteral("{\"Alpha\""));
        const qsizetype zeta = run.output.indexOf(QStringLiteral("{\"Zeta\""));
        // indexOf() gives -1 for a missing row, so `alpha > 0` proves Alpha is there, and a Zeta
        // found after it is there too.
        QVERIFY(alpha > 0 && zeta > alpha);
        // The note's quotes must arrive escaped, as the output is C++ source: the text looked for
        // has a backslash before each inner quote.
        QVERIFY(run.output.contains(QStringLiteral("\"note with \\\"quotes\\\"\"")));
        QVERIFY(run.output.contains(QStringLiteral("EDefaultKind::NotGiven")));
        // Group and label follow the note; a row without a label gets an empty one.
        QVERIFY(run.output.contains(QStringLiteral("\"note with \\\"quotes\\\"\", \"Z\", \"Zeta amount\"}")));
        QVERIFY(run.output.contains(QStringLiteral("\"earlier model\", \"M\", \"\"}")));
    }

    // Malformed rows stop the generator with the line number and the reason.
    void badRows_data()
    {
        // The column names have to match the QFETCH names in badRows(). The reason is a fragment
        // of the expected error text, so rewording a message in the generator can break a case
        // here.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("default outside range") << QByteArray("A\tint\t0\t10\t11\t\tG") << QStringLiteral("outside");
        // A range needs a minimum strictly below its maximum; 5 to 5 is refused although the two
        // are in order.
        QTest::newRow("empty range") << QByteArray("A\tdouble\t5\t5\t5\t\tG") << QStringLiteral("not below");
        QTest::newRow("half a range") << QByteArray("A\tint\t0\tnone\t0\t\tG") << QStringLiteral("both");
        QTest::newRow("range on a bool") << QByteArray("A\tbool\t0\t1\ttrue\t\tG") << QStringLiteral("no range");
        QTest::newRow("unknown type") << QByteArray("A\tfloat\t0\t1\t0\t\tG") << QStringLiteral("unknown type");
        QTest::newRow("fractional int") << QByteArray("A\tint\t0\t1\t0.5\t\tG") << QStringLiteral("not whole");
        QTest::newRow("unquoted string") << QByteArray("A\tstring\t-\t-\tRandom\t\tG") << QStringLiteral("quoted");
        QTest::newRow("bad bool") << QByteArray("A\tbool\t-\t-\tyes\t\tG") << QStringLiteral("true, false");
        QTest::newRow("bad array") << QByteArray("A\tarray\t-\t-\t[0, x]\t\tG") << QStringLiteral("not a number");
        // "nan" is refused as not finite rather than as text that is no number, so it needs a
        // check of its own after parsing.
        QTest::newRow("NaN bound") << QByteArray("A\tdouble\tnan\t1\tnone\t\tG") << QStringLiteral("not finite");
        QTest::newRow("too few columns") << QByteArray("A\tint\t0\t1") << QStringLiteral("columns");
        QTest::newRow("no group") << QByteArray("A\tint\t0\t1\t0\tnote") << QStringLiteral("columns");
        // The trailing tab makes a seventh, empty column. The count is therefore right and the
        // complaint is about the group, unlike the row above, which stops at six.
        QTest::newRow("empty group") << QByteArray("A\tint\t0\t1\t0\tnote\t") << QStringLiteral("group");
        QTest::newRow("too many columns")
            << QByteArray("A\tint\t0\t1\t0\t\tG\tlabel\textra") << QStringLiteral("columns");
        QTest::newRow("bad key") << QByteArray("Grain Type\tint\t0\t1\t0\t\tG") << QStringLiteral("bad key");
        // Two lines in one case; they differ in their defaults, so the repeated key alone is what
        // must be refused.
        QTest::newRow("duplicate key") << QByteArray("A\tint\t0\t1\t0\t\tG\nA\tint\t0\t1\t1\t\tG")
                                       << QStringLiteral("twice");
    }
    void badRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, reason);
        const CRun run = generate("# header\n" + row + "\n");
        QVERIFY(!run.ok);
        QVERIFY2(run.errors.contains(QStringLiteral("table.tsv:")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(reason), qPrintable(run.errors));
        // A refused table must leave no output behind that a build could pick up.
        QVERIFY(run.output.isEmpty());
    }

    // A ranged entry of the key list takes its type, range and default from the table's row; other
    // lines pass unchanged; a key of the table the list does not name is added at its end.
    void keyListTakesRangesFromTable()
    {
        // Each row covers one path: Amount and Radius fill ranged entries, Mode is already named
        // by a plain entry, and Extra is not named by the template.
        const CRun run = generate("Amount\tint\t-100\t100\t0\t\tG\n"
                                  "Mode\tstring\t-\t-\tnone\t\tG\n"
                                  "Extra\tbool\t-\t-\ttrue\t\tG\n"
                                  "Radius\tdouble\t0.5\t2\tnone\t\tG\n",
                                  "// QOV_CE_RANGED(id, @Key@) in a comment stays\n"
                                  "QOV_CE_KEY(kMode, \"Mode\")\n"
                                  "QOV_CE_RANGED(kAmount, @Amount@)\n"
                                  "QOV_CE_RANGED(kRadius, @Radius@)\n");
        QVERIFY2(run.ok, qPrintable(run.errors));
        QVERIFY(run.output.contains(QStringLiteral("// QOV_CE_RANGED(id, @Key@) in a comment stays\n")));
        // The leading newline ties the match to the start of a line, so text inside the comment
        // line cannot satisfy it.
        QVERIFY(run.output.contains(QStringLiteral("\nQOV_CE_KEY(kMode, \"Mode\")\n")));
        QVERIFY(run.output.contains(QStringLiteral("\nQOV_CE_RANGED(kAmount, int, \"Amount\", -100, 100, 0)\n")));
        // A double row becomes float in the key list: 0.5 turns into 0.5f, 2 into 2.0f, and a
        // missing default into std::nullopt.
        QVERIFY(run.output.contains(
            QStringLiteral("\nQOV_CE_RANGED(kRadius, float, \"Radius\", 0.5f, 2.0f, std::nullopt)\n")));
        QVERIFY(run.output.endsWith(QStringLiteral("\nQOV_CE_KEY(kExtra, \"Extra\")\n")));
        // A key the template already names must not be added again at the end. For Amount the
        // template has no quotes, so the one quoted name comes from the filled entry.
        QCOMPARE(run.output.count(QStringLiteral("\"Mode\"")), 1);
        QCOMPARE(run.output.count(QStringLiteral("\"Amount\"")), 1);
    }

    // A ranged entry the table cannot fill stops the build with the template's line.
    void keyListBadEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not in the table") << QByteArray("QOV_CE_RANGED(kOther, @Other@)") << QStringLiteral("no row");
        QTest::newRow("no range") << QByteArray("QOV_CE_RANGED(kOpen, @Open@)") << QStringLiteral("no range");
        QTest::newRow("not numeric") << QByteArray("QOV_CE_RANGED(kName, @Name@)") << QStringLiteral("not an int");
    }
    void keyListBadEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, reason);
        const CRun run = generate("Open\tdouble\tnone\tnone\tnone\t\tG\n"
                                  "Name\tstring\t-\t-\tnone\t\tG\n",
                                  "QOV_CE_KEY(kMode, \"Mode\")\n" + entry + "\n");
        QVERIFY(!run.ok);
        QVERIFY2(run.errors.contains(QStringLiteral("list.h.in:2:")), qPrintable(run.errors));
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
                           [](const Qov::CParameterRow& a, const Qov::CParameterRow& b) { return a.key < b.key; }));
        // Comparing addresses, not keys, also catches duplicates: is_sorted accepts equal
        // neighbours, but the lookup returns one row for a key, so the other would fail here.
        for (const Qov::CParameterRow& tableRow : table)
            QCOMPARE(Qov::findParameter(tableRow.key), &tableRow);
        QCOMPARE(Qov::findParameter(""), nullptr);
        // Differs from a real key only in the case of its first letter, so the lookup must be
        // case-sensitive.
        QCOMPARE(Qov::findParameter("exposureBias"), nullptr);
    }
};

QOV_TEST_GUILESS_MAIN(CParameterTableGeneratorTest)
#include "tst_parameterTableGenerator.moc"
