// The hardware facts in their Linux form: the parsers of the system files,
// the report's fixed lines and the collector that hands the record over once.

#include <qovTestSupport.h>

#include <onlineServices/hardwareCollector.h>
#include <onlineServices/hardwareInfo.h>

#include <QSignalSpy>

using namespace QOV_ztnv7;

// The parsers take the file contents as bytes, so their tests run on literal samples. Only
// collectorDeliversOnce() depends on the machine it runs on.
class TestHardwareInfo : public QObject
{
    Q_OBJECT
private slots:
    void cpuInfo_data();
    void cpuInfo();
    void memInfo_data();
    void memInfo();
    void osRelease_data();
    void osRelease();
    void report();
    void collectorDeliversOnce();
};

void TestHardwareInfo::cpuInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("model");
    QTest::addColumn<float>("speed");
    // The first entry wins, so Beta and 1200.5 must not appear. Tabs before the colon are no part
    // of the key. The speed comes from the MHz line, 3600.000 / 1000 = 3.6, and not from the
    // figure inside the model name, which stays in the name.
    QTest::newRow("two processors: the first") << QByteArray("processor\t: 0\nmodel name\t: Alpha 9 @ 3.60GHz\n"
                                                             "cpu MHz\t\t: 3600.000\n\nprocessor\t: 1\n"
                                                             "model name\t: Beta\ncpu MHz\t\t: 1200.5\n")
                                               << "Alpha 9 @ 3.60GHz" << 3.6f;
    QTest::newRow("no speed") << QByteArray("model name : Gamma\n") << "Gamma" << 0.f;
    // A value that is no number gives speed 0 and leaves the model intact. This row also has no
    // blank before the colon.
    QTest::newRow("garbage speed") << QByteArray("model name: X\ncpu MHz: fast\n") << "X" << 0.f;
    QTest::newRow("empty") << QByteArray() << "" << 0.f;
}

void TestHardwareInfo::cpuInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, model);
    QFETCH(float, speed);
    // Both outputs start with values that no row expects, so a parser that leaves one unwritten
    // fails, in the row with empty text too.
    QString parsedModel = QStringLiteral("left over");
    float parsedSpeed = -1;
    hardware::parseCpuInfo(text, &parsedModel, &parsedSpeed);
    QCOMPARE(parsedModel, model);
    QCOMPARE(parsedSpeed, speed);
}

void TestHardwareInfo::memInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("memory");
    QTest::addColumn<int>("swap");
    // Sizes are given in kB and divided by 1024 with the fraction dropped: 16315272 / 1024 =
    // 15932.9 gives 15932, and 2097148 / 1024 = 2047.996 gives 2047.
    QTest::newRow("both") << QByteArray("MemTotal:       16315272 kB\nMemFree: 1 kB\nSwapTotal:       2097148 kB\n")
                          << 15932 << 2047;
    QTest::newRow("no swap line") << QByteArray("MemTotal: 1048576 kB\n") << 1024 << 0;
    // Neither a size below zero nor text in place of a number may reach the record; both read as
    // 0, the same as a missing line.
    QTest::newRow("negative") << QByteArray("MemTotal: -5 kB\nSwapTotal: x kB\n") << 0 << 0;
}

void TestHardwareInfo::memInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(int, memory);
    QFETCH(int, swap);
    // Starts at -1, which no row expects, to show that 0 was written and not just left there.
    int parsedMemory = -1;
    int parsedSwap = -1;
    hardware::parseMemInfo(text, &parsedMemory, &parsedSwap);
    QCOMPARE(parsedMemory, memory);
    QCOMPARE(parsedSwap, swap);
}

void TestHardwareInfo::osRelease_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    // NAME stands first and is also the tail of PRETTY_NAME, so the key has to match as a whole.
    // The surrounding quotes are taken off, double or single.
    QTest::newRow("quoted") << QByteArray("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                            << "Debian GNU/Linux 12 (bookworm)";
    QTest::newRow("single quotes") << QByteArray("PRETTY_NAME='Arch Linux'\n") << "Arch Linux";
    QTest::newRow("bare") << QByteArray("PRETTY_NAME=Plain\n") << "Plain";
    // Without the key the result is empty; NAME is not used in its place.
    QTest::newRow("missing") << QByteArray("NAME=x\n") << "";
}

void TestHardwareInfo::osRelease()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QCOMPARE(hardware::parseOsRelease(text), name);
}

void TestHardwareInfo::report()
{
    // OpenCL and GPU fields are not set, so the expected "false" and "0" come from the defaults of
    // ComputerData.
    ComputerData data;
    data.platform = QStringLiteral("Linux");
    data.version = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    data.hostId = QStringLiteral("0123abcd");
    data.architecture = QStringLiteral("x86_64");
    data.language = QStringLiteral("en-US");
    data.cpuModel = QStringLiteral("Alpha");
    data.cpuSpeed = 3.6f;
    data.cpuCount = 8;
    data.memorySize = 15932;
    data.swapSize = 2047;
    // The two displays also differ in their last field, which has no line in the report.
    data.displays << DisplayInfo{QStringLiteral("Left"), 1920, 1080, 96.f, false}
                  << DisplayInfo{QStringLiteral("Right"), 2560, 1440, 120.5f, true};
    // Floats are written in their short form: 3.6f as 3.6, 96.f as 96 without a decimal point,
    // 120.5f as 120.5. Displays are numbered from 1, and no line break follows the end line.
    const QString expected = QStringLiteral("-----------Hardware Info begin--------------\n"
                                            "SYS_Platform: Linux\n"
                                            "SYS_Version: Debian GNU/Linux 12 (bookworm)\n"
                                            "SYS_HostId: 0123abcd\n"
                                            "SYS_Architecture: x86_64\n"
                                            "SYS_Language: en-US\n"
                                            "SYS_CPU_Model: Alpha\n"
                                            "SYS_CPU_Speed: 3.6\n"
                                            "SYS_CPU_Count: 8\n"
                                            "SYS_Memory_Size: 15932\n"
                                            "SYS_Swap_Size: 2047\n"
                                            "SYS_OpenCL_Available: false\n"
                                            "Number of GPUs found: 0\n"
                                            "Number of displays found: 2\n"
                                            "Display #1:\n"
                                            "SYS_Display_Model: Left\n"
                                            "SYS_Display_Width: 1920\n"
                                            "SYS_Display_Height: 1080\n"
                                            "SYS_Display_Resolution: 96\n"
                                            "Display #2:\n"
                                            "SYS_Display_Model: Right\n"
                                            "SYS_Display_Width: 2560\n"
                                            "SYS_Display_Height: 1440\n"
                                            "SYS_Display_Resolution: 120.5\n"
                                            "-----------Hardware Info end--------------");
    QCOMPARE(hardware::hardwareReport(data), expected);
}

// One collection per collector: the record comes once, from this machine.
void TestHardwareInfo::collectorDeliversOnce()
{
    CHardwareCollector collector;
    QSignalSpy finished(&collector, &CHardwareCollector::finished);
    collector.collect();
    // A second call made before the first result is in must not lead to a second record.
    collector.collect();
    // This stops waiting as soon as one signal has arrived, so it cannot notice a late duplicate;
    // the fixed wait at the end does that.
    QTRY_COMPARE(finished.size(), 1);
    const auto* data = finished.first().first().value<const ComputerData*>();
    QVERIFY(data);
    // The signal passes the same pointer that data() returns, not a copy, so a receiver sees the
    // collector's record itself.
    QCOMPARE(data, collector.data());
    QCOMPARE(data->platform, QStringLiteral("Linux"));
    QVERIFY(data->cpuCount > 0);
    QVERIFY(data->memorySize > 0);
    QVERIFY(!data->hostId.isEmpty());
    // Compared with Qt's own screen list, so the test holds on a machine with any number of
    // screens.
    QCOMPARE(data->displays.size(), QGuiApplication::screens().size());
    // Asking again after delivery must stay silent too. The 200 ms give a wrong second signal time
    // to arrive before the count is checked.
    collector.collect();
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
}

QOV_TEST_MAIN(TestHardwareInfo)
#include "tst_hardwareInfo.moc"
