// The external-editor preset writer, run as the installer runs it, and its
// preset read back as the catalogue host reads it (lua5.4, empty environment).

#include "fileSizeLimit.h"
#include "qovTestSupport.h"
#include "rawProcess.h"

#include <qovBuildTree.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Serves both as the file to start and as argv[0], which the program prints back, so the expected
// records contain the same bytes.
const QByteArray kProgram = QByteArray::fromStdString(QovBuildTree::path(QOV_LR_PRESET_SCRIBE));
const QByteArray kFailurePrefix = "Failed to do stuff: ";

// The values of the golden preset, in argument order 2 to 7.
const QList<QByteArray> kPlainValues{
    "a1b2c3d4-0000-4000-8000-000000000001", "ztnv7", "Edit in ztnv7", "TIFF", "300", "/opt/ztnv7/bin/ztnv7"};

// The path comes first, so value index i is list index i + 1: the DPI is values[4] but
// arguments[5].
QList<QByteArray> argumentsFor(const QString& path, const QList<QByteArray>& values)
{
    return QList<QByteArray>{QFile::encodeName(path)} + values;
}

// What the program prints for a run with seven arguments, before any failure line.
QByteArray expectedRecordHead(const QList<QByteArray>& arguments)
{
    // The printed count includes argv[0], so seven arguments give 8.
    QByteArray record = "start\n" + QByteArray::number(arguments.size() + 1) + "\n" + kProgram + "\n";
    for (const QByteArray& argument : arguments)
        record += argument + "\n";
    // Six labels pair with arguments[1] to arguments[6], so the caller has to pass all seven
    // arguments. The path has its own line because it is printed without a size.
    static const QList<QByteArray> labels{"UID:", "Internal name:", "Title:", "Format:", "DPI:", "Editor Path:"};
    record += "Path:\t" + arguments[0] + "\n";
    for (int i = 0; i < labels.size(); ++i) {
        // The size is in bytes, not characters, and stands before the value: "TIFF" gives
        // "Format:", a tab and "4 TIFF".
        const QByteArray& value = arguments[i + 1];
        record += labels[i] + "\t" + QByteArray::number(value.size()) + " " + value + "\n";
    }
    // The closing line is left to the caller, since success adds one empty line and failure adds
    // its reason first.
    return record;
}

// The preset as the host sees it: its fields and the globals it set, read by lua5.4.
struct SHostView
{
    int exitCode = -1;
    QList<QByteArray> fields; // id, internalName, title, type, version, format, dpi type, dpi, editor, globals
};

// Splits the dump at zero bytes. No value can contain one, because a program argument ends there,
// so line breaks and tabs inside a value don't shift the fields.
SHostView readInHost(const QString& presetPath)
{
    const QovTest::SRawRun run = QovTest::runRaw(QOV_LUA54,
                                                 {QByteArray::fromStdString(QovBuildTree::path(QOV_HOST_SIMULATOR)), "dump", QFile::encodeName(presetPath)});
    return {run.exitCode, run.output.split('\0')};
}

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0, so
// a missing file doesn't pass a check for 0644.
unsigned modeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Hidden entries are listed too, so a temporary file left beside the preset makes a folder check
// fail, even if its name starts with a dot.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each test runs the built program as a separate process on a scratch folder and judges it from
// outside: by exit code, exact output bytes, the files on disk and, in some tests, the preset as
// lua5.4 reads it.
class CLrPresetScribeTest final : public QObject
{
    Q_OBJECT

private slots:
    void writesTheGoldenPresetForPlainValues();
    void labelledLinesCountUtf8Bytes_data();
    void labelledLinesCountUtf8Bytes();
    void wrongArgumentCountChangesNoFile_data();
    void wrongArgumentCountChangesNoFile();
    void missingFolderFailsAfterTheLabelledLines();
    void replacesAnExistingPresetWhole();
    void failedWriteKeepsThePreviousPreset();
    void hostileValuesReadBackUnchanged_data();
    void hostileValuesReadBackUnchanged();
    void refusesDpiThatIsNotAWholeNumber_data();
    void refusesDpiThatIsNotAWholeNumber();
    void refusesArgumentsThatAreNotUtf8_data();
    void refusesArgumentsThatAreNotUtf8();
    void hostStartsTheEditorNamedInThePreset();
};

void CLrPresetScribeTest::writesTheGoldenPresetForPlainValues()
{
    const QString folder = QovTest::scratchFolder("golden");
    const QString path = folder + "/ztnv7.lrtemplate";
    const QList<QByteArray> arguments = argumentsFor(path, kPlainValues);

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, arguments);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, expectedRecordHead(arguments) + "\n");
    const QByteArray golden = QovTest::readFile(QovBuildTree::qPath(QOV_GOLDEN_DIR) + "/plainValues.lrtemplate");
    // An empty golden file would match an empty preset in the comparison below, so that case is
    // ruled out first.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(QovTest::readFile(path), golden);
    qsizetype valueBytes = 0;
    for (const QByteArray& value : kPlainValues)
        valueBytes += value.size();
    // The fixed text takes 199 bytes and the values 36 + 5 + 13 + 4 + 3 + 20 = 81, which makes
    // 280. A change to the preset's fixed text changes 199 here as well as the golden file.
    QCOMPARE(golden.size(), 199 + valueBytes);
    QCOMPARE(modeOf(path), 0644u);
    QCOMPARE(entriesOf(folder), QStringList{"ztnv7.lrtemplate"});
}

void CLrPresetScribeTest::labelledLinesCountUtf8Bytes_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("expectedLine");
    // Three characters but four bytes, so a count of characters would print 3 and fail.
    QTest::newRow("two-byte letter") << QByteArray("Zo\xc3\xab") << QByteArray("Title:\t4 Zo\xc3\xab");
    // The literal is split because a hex escape in C++ takes every hex digit that follows, so the
    // 5 would become part of \xac.
    QTest::newRow("three-byte sign") << QByteArray("\xe2\x82\xac"
                                                   "5")
                                     << QByteArray("Title:\t4 \xe2\x82\xac"
                                                   "5");
    QTest::newRow("four-byte letter") << QByteArray("\xf0\x9d\x90\x80") << QByteArray("Title:\t4 \xf0\x9d\x90\x80");
    // The space after the size stays even when no value follows it.
    QTest::newRow("empty") << QByteArray() << QByteArray("Title:\t0 ");
}

void CLrPresetScribeTest::labelledLinesCountUtf8Bytes()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, expectedLine);
    const QString path = QovTest::scratchFolder("utf8") + "/t.lrtemplate";
    QList<QByteArray> values = kPlainValues;
    values[2] = title;

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, argumentsFor(path, values));

    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.split('\n').contains(expectedLine), run.output.constData());
    // The letters stand unescaped between the quotes in the file. The last check then shows that
    // Lua reads the same bytes back.
    QVERIFY(QovTest::readFile(path).contains("\ttitle = \"" + title + "\",\n"));
    QCOMPARE(readInHost(path).fields.value(2), title);
}

void CLrPresetScribeTest::wrongArgumentCountChangesNoFile_data()
{
    // Counts the values after the path, so 5 makes six arguments and 7 makes eight, one below and
    // one above the seven expected.
    QTest::addColumn<int>("valueCount");
    QTest::newRow("none") << -1; // not even the path
    QTest::newRow("six arguments") << 5;
    QTest::newRow("eight arguments") << 7;
}

void CLrPresetScribeTest::wrongArgumentCountChangesNoFile()
{
    QFETCH(int, valueCount);
    const QString folder = QovTest::scratchFolder("count");
    const QString path = folder + "/t.lrtemplate";
    QVERIFY(QovTest::writeFile(path, "previous"));
    QList<QByteArray> arguments;
    if (valueCount >= 0) {
        // There are only six plain values, so the row with seven takes all of them and gets its
        // last one from the line below.
        arguments = argumentsFor(path, kPlainValues.mid(0, qMin(valueCount, 6)));
        if (valueCount > 6)
            arguments += "extra";
    }

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, arguments);

    QCOMPARE(run.exitCode, 1);
    // Only the raw echo is expected here, without labelled lines: the count is checked before any
    // argument gets its label.
    QByteArray expected = "start\n" + QByteArray::number(arguments.size() + 1) + "\n" + kProgram + "\n";
    for (const QByteArray& argument : arguments)
        expected += argument + "\n";
    // Too many arguments give the same message as too few.
    QCOMPARE(run.output, expected + kFailurePrefix + "insufficient number of args\n\n");
    QCOMPARE(QovTest::readFile(path), QByteArray("previous"));
    QCOMPARE(entriesOf(folder), QStringList{"t.lrtemplate"});
}

void CLrPresetScribeTest::missingFolderFailsAfterTheLabelledLines()
{
    const QString folder = QovTest::scratchFolder("missing") + "/not-there";
    const QList<QByteArray> arguments = argumentsFor(folder + "/t.lrtemplate", kPlainValues);

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, arguments);

    QCOMPARE(run.exitCode, 1);
    // The complete record comes before the failure, so the program prints all labelled lines
    // before it tries to create the file.
    QCOMPARE(run.output, expectedRecordHead(arguments) + kFailurePrefix + "failed to create file\n\n");
    QVERIFY(!QFileInfo::exists(folder));
}

void CLrPresetScribeTest::replacesAnExistingPresetWhole()
{
    const QString folder = QovTest::scratchFolder("replace");
    const QString path = folder + "/t.lrtemplate";
    // The old content is longer than the new preset, 4000 bytes against 280, so writing over it
    // without cutting it off would leave a tail of x.
    QVERIFY(QovTest::writeFile(path, QByteArray(4000, 'x')));
    // Starting from 0600 makes the later check for 0644 meaningful: the new preset doesn't take
    // over the permissions of the old one.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, argumentsFor(path, kPlainValues));

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QovTest::readFile(path), QovTest::readFile(QovBuildTree::qPath(QOV_GOLDEN_DIR) + "/plainValues.lrtemplate"));
    QCOMPARE(modeOf(path), 0644u);
    QCOMPARE(entriesOf(folder), QStringList{"t.lrtemplate"});
}

void CLrPresetScribeTest::failedWriteKeepsThePreviousPreset()
{
    const QString folder = QovTest::scratchFolder("full");
    const QString path = folder + "/t.lrtemplate";
    const QByteArray previous = "s = {}\n";
    QVERIFY(QovTest::writeFile(path, previous));
    const QList<QByteArray> arguments = argumentsFor(path, kPlainValues);

    // Declared outside the block because the limit object lives only inside it, while the result
    // is checked afterwards.
    QovTest::SRawRun run;
    {
        // The program inherits the limit: its preset (280 bytes) cannot be written whole.
        const QovTest::CFileSizeLimit fullDisk(100);
        // Without a limit the program would succeed, and the checks below would fail for a reason
        // that has nothing to do with it.
        QVERIFY(fullDisk.isActive());
        run = QovTest::runRaw(kProgram, arguments);
    }

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, expectedRecordHead(arguments) + kFailurePrefix + "failed to write to file\n\n");
    // The old seven bytes have to survive, and the folder check that follows allows no partly
    // written file beside them.
    QCOMPARE(QovTest::readFile(path), previous);
    QCOMPARE(entriesOf(folder), QStringList{"t.lrtemplate"});
}

void CLrPresetScribeTest::hostileValuesReadBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("double quote") << QByteArray("Say \"hi\"");
    // Written as it is, the last backslash would escape the closing quote of the Lua string.
    QTest::newRow("trailing backslash") << QByteArray("C:\\Program Files\\");
    QTest::newRow("line break") << QByteArray("first\nsecond\r\nthird");
    // Would end a string written in long brackets and run the rest, which shows as host exit code
    // 4.
    QTest::newRow("long-string closer") << QByteArray("]] .. os.exit(4) .. [[");
    // A decimal escape in Lua takes up to three digits, so byte 1 written as \1 before the digit 2
    // would read back as \12, a line break. The C++ literal is split for a similar reason.
    QTest::newRow("tab before a digit") << QByteArray("a\t1\x01"
                                                      "2\x7f"
                                                      "3");
    // Would end a quoted string whose quotes aren't escaped; the host would then exit with 3
    // instead of 0.
    QTest::newRow("code after a quote") << QByteArray("\" .. os.exit(3) .. \"");
    // These have to come back as text, so each backslash in the value needs an escape of its own
    // in the file.
    QTest::newRow("escape lookalikes") << QByteArray("\\n \\065 \\x41 \\u{41} \\z");
}

void CLrPresetScribeTest::hostileValuesReadBackUnchanged()
{
    QFETCH(QByteArray, value);
    const QString path = QovTest::scratchFolder("hostile") + "/t.lrtemplate";
    // Every quoted member carries the value; the DPI stays a number.
    const QList<QByteArray> values{value, value, value, value, "240", value};

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, argumentsFor(path, values));
    QCOMPARE(run.exitCode, 0);
    // The same twelve line breaks are expected for each row, also for the value that has two of
    // its own, so a line break in a value has to be written as an escape.
    QCOMPARE(QovTest::readFile(path).count('\n'), 12);

    const SHostView host = readInHost(path);
    QCOMPARE(host.exitCode, 0);
    // In the field order of SHostView. The last entry lists the globals the preset set: only s, so
    // no value got to define another one.
    const QList<QByteArray> expected{value, value, value, "ExternalEditor", "0", value, "integer", "240", value, "s"};
    QCOMPARE(host.fields, expected);
}

void CLrPresetScribeTest::refusesDpiThatIsNotAWholeNumber_data()
{
    QTest::addColumn<QByteArray>("dpi");
    QTest::newRow("closing bracket") << QByteArray("300)");
    // Lua would accept this as a number, but as the float 300.0, while the host view expects an
    // integer.
    QTest::newRow("exponent") << QByteArray("3e2");
    QTest::newRow("empty") << QByteArray();
    // Zero and 65536 in the next row lie just outside the accepted range of 1 to 65535.
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("too large") << QByteArray("65536");
    QTest::newRow("sign") << QByteArray("-300");
    // In range as a number, but refused for the way it is written.
    QTest::newRow("leading zero") << QByteArray("0300");
    QTest::newRow("space") << QByteArray(" 300");
    QTest::newRow("fraction") << QByteArray("300.5");
    QTest::newRow("code") << QByteArray("os.exit(3)");
}

void CLrPresetScribeTest::refusesDpiThatIsNotAWholeNumber()
{
    QFETCH(QByteArray, dpi);
    const QString folder = QovTest::scratchFolder("dpi");
    QList<QByteArray> values = kPlainValues;
    values[4] = dpi;
    const QList<QByteArray> arguments = argumentsFor(folder + "/t.lrtemplate", values);

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, arguments);

    QCOMPARE(run.exitCode, 1);
    // The DPI is refused only after the labelled lines, so the record shows the refused value with
    // its size.
    QCOMPARE(run.output,
             expectedRecordHead(arguments) + kFailurePrefix + "DPI must be a whole number from 1 to 65535\n\n");
    QVERIFY(entriesOf(folder).isEmpty());
}

void CLrPresetScribeTest::refusesArgumentsThatAreNotUtf8_data()
{
    QTest::addColumn<int>("position"); // index into the seven arguments
    QTest::addColumn<QByteArray>("bytes");
    // The byte c3 opens a two-byte sequence, and 28 is not a continuation byte.
    QTest::newRow("bad continuation") << 3 << QByteArray("ab\xc3\x28");
    // Two bytes that spell "/", which UTF-8 allows only as the single byte 2f. The literal is
    // split because the b of "bin" is a hex digit.
    QTest::newRow("overlong slash") << 6
                                    << QByteArray("/opt\xc0\xaf"
                                                  "bin");
    // Encodes U+D800, half of a UTF-16 pair and not a character of its own.
    QTest::newRow("surrogate") << 1 << QByteArray("\xed\xa0\x80");
    // Encodes U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << 2 << QByteArray("\xf4\x90\x80\x80");
    // The first two bytes of a three-byte sequence, with the end of the argument where the third
    // should be.
    QTest::newRow("cut off") << 4 << QByteArray("TIF\xe2\x82");
    QTest::newRow("Latin-1 path") << 0 << QByteArray("caf\xe9.lrtemplate");
}

void CLrPresetScribeTest::refusesArgumentsThatAreNotUtf8()
{
    QFETCH(int, position);
    QFETCH(QByteArray, bytes);
    const QString folder = QovTest::scratchFolder("utf8bad");
    QList<QByteArray> arguments = argumentsFor(folder + "/t.lrtemplate", kPlainValues);
    // For the path only the file name is bad. The folder in front of it exists, so the failure
    // can't come from a missing folder.
    if (position == 0)
        arguments[0] = QFile::encodeName(folder) + "/" + bytes;
    else
        arguments[position] = bytes;

    const QovTest::SRawRun run = QovTest::runRaw(kProgram, arguments);

    QCOMPARE(run.exitCode, 1);
    // The echo stops at the argument that failed.
    QByteArray expected = "start\n8\n" + kProgram + "\n";
    // With position 3, arguments 0 to 2 are echoed and nothing after them, not even a labelled
    // line.
    for (int i = 0; i < position; ++i)
        expected += arguments[i] + "\n";
    QCOMPARE(run.output, expected + kFailurePrefix + "failed to convert utf-16LE to utf-8\n\n");
    QVERIFY(entriesOf(folder).isEmpty());
}

void CLrPresetScribeTest::hostStartsTheEditorNamedInThePreset()
{
    const QString folder = QovTest::scratchFolder("host");
    // A path the shell and Lua would both misread unless quoted and escaped properly.
    const QString editorFolder = folder + "/Tools \"x\" $HOME 'q'";
    const QString editor = editorFolder + "/editor stub";
    // Lies outside the editor's folder because the script puts this path in single quotes, and
    // that folder's name contains some.
    const QString record = folder + "/arguments";
    QVERIFY(QDir().mkpath(editorFolder));
    // The stub writes the number of its arguments and then each one on its own line, so a path
    // split at a space would show as a count above 1. Its exit code 7 is told apart from success
    // and from a general failure.
    QVERIFY(QovTest::writeFile(editor, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(record)
                                           + "'\nexit 7\n"));
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString preset = folder + "/ztnv7.lrtemplate";
    QList<QByteArray> values = kPlainValues;
    values[5] = QFile::encodeName(editor);
    QCOMPARE(QovTest::runRaw(kProgram, argumentsFor(preset, values)).exitCode, 0);
    const QString photo = QovTest::testDataDir() + "/photos/canon_eos_6d_adobergb_small.jpg";
    const QString work = folder + "/host work";
    QVERIFY(QDir().mkpath(work));

    const QovTest::SRawRun run = QovTest::runRaw(QOV_LUA54, {QByteArray::fromStdString(QovBuildTree::path(QOV_HOST_SIMULATOR)), "edit", QFile::encodeName(preset),
                                                             QFile::encodeName(photo), QFile::encodeName(work)});

    QCOMPARE(run.exitCode, 7); // the editor's own exit code: the host waited for it
    const QString copy = work + "/canon_eos_6d_adobergb_small-Edit.jpg";
    // One argument only: the path of the copy arrives whole although the working folder's name has
    // a space.
    QCOMPARE(QovTest::readFile(record), "1\n" + QFile::encodeName(copy) + "\n");
    QCOMPARE(QovTest::readFile(copy), QovTest::readFile(photo));
}

QOV_TEST_GUILESS_MAIN(CLrPresetScribeTest)
#include "tst_lrPresetScribe.moc"
