/*
 * Checks the settings push button mainly through its saved bytes, then through its caption column
 * and its click handling. The expected bytes are put together by hand from be32 and boolEntry
 * rather than by a stream, so a change of format shows up even when writing and reading still
 * agree with each other. The same helpers build input for the restore tests, where signal spies
 * tell a silent restore from a user's click. A small panel class repeats the round trip for
 * buttons nested in a parent. The log capture is started once, before the slots run, and is read
 * back by position in the click test.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>
#include <utilsWidgets/widgets/settingsPushButton.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using namespace QOV_ztnv7;

namespace {

// Both keys are 40 characters long, which goldenBytesFresh counts as 80 bytes each. "...IsChecked"
// sorts before "...IsVisible", and the expected bytes depend on that order.
const QString kChecked = QStringLiteral("SettingsPushButtonSerializePropIsChecked");
const QString kVisible = QStringLiteral("SettingsPushButtonSerializePropIsVisible");

// Writes the highest byte first, as QDataStream does by default. The cast to char keeps the low
// eight bits of each shift, so 80 becomes 00 00 00 50.
QByteArray be32(quint32 v)
{
    QByteArray out;
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return out;
}

// One map entry holding a bool, as the stream writes it.
QByteArray boolEntry(const QString& key, bool value)
{
    // The length prefix counts bytes, not characters: two for each UTF-16 unit, so a 40-character
    // key is announced as 80.
    QByteArray out = be32(quint32(key.size() * 2));
    for (QChar c : key)
        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    // After the key comes a QVariant: the four-byte type id 1 (QMetaType::Bool), a null marker of
    // 0, then one byte for the value. With a 40-character key the entry takes 4 + 80 + 4 + 1 + 1 =
    // 90 bytes.
    return out + be32(1) + QByteArray(1, '\0') + QByteArray(1, value ? '\1' : '\0');
}

// A panel that collects the state of the buttons inside it.
class CPanel : public QWidget, public SerializableUiImpl
{
public:
    CPanel() { setProperty("GUID", QStringLiteral("panel")); }
    // The panel adds no state of its own, so what panelRoundTrip restores comes from the buttons.
    QByteArray serializeExclusive() const override { return QByteArray(); }
    void deserializeExclusive(const QByteArray&) override {}
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }
};

} // namespace

// Qt Test runs initTestCase first and then each slot; a slot with a matching _data function runs
// once for each row of it. Every slot builds its own buttons, so only the log capture is shared.
class CSettingsPushButtonTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
    }

    // A fresh, unshown, unchecked button: flag 01, two bool entries, checked key first.
    void goldenBytesFresh()
    {
        // Nothing is set on the button, so these bytes also pin the defaults: additional data on,
        // unchecked, not visible. The total is 1 + 4 + 2 * 90 = 185 bytes.
        CSettingsPushButton button;
        const QByteArray expected = QByteArray(1, '\1') + be32(2) + boolEntry(kChecked, false)
                                    + boolEntry(kVisible, false);
        QCOMPARE(button.serializeExclusive().toHex(), expected.toHex());
        QCOMPARE(expected.size(), 1 + 4 + 2 * (4 + 80 + 4 + 1 + 1));
    }

    // With the additional data switched off: flag 00 and only the checked entry.
    void goldenBytesFlagCleared()
    {
        CSettingsPushButton button;
        button.setButtonCheckable(true);
        button.checkButton(true);
        // Clearing the flag changes both the leading byte and the entry count, so the visibility
        // entry is absent rather than written as false.
        button.setAllowToSerializationOfAdditionalData(false);
        const QByteArray expected = QByteArray(1, '\0') + be32(1) + boolEntry(kChecked, true);
        QCOMPARE(button.serializeExclusive().toHex(), expected.toHex());
    }

    // A shown button records itself as visible and restores hidden/shown from its bytes.
    void visibilityFollowsTheStoredFlag_data()
    {
        QTest::addColumn<bool>("storedFlag");
        QTest::addColumn<bool>("ownFlag");
        QTest::addColumn<bool>("expectVisible");
        QTest::newRow("flag 01 hides, own flag set") << true << true << false;
        QTest::newRow("flag 01 hides, own flag cleared") << true << false << false;
        // The bytes of this row still carry a visibility entry saying hidden. The button must
        // ignore it because the leading byte is 00, although its own flag is set.
        QTest::newRow("flag 00 leaves visibility") << false << true << true;
    }
    void visibilityFollowsTheStoredFlag()
    {
        QFETCH(bool, storedFlag);
        QFETCH(bool, ownFlag);
        QFETCH(bool, expectVisible);
        QWidget window;
        auto* button = new CSettingsPushButton(&window);
        // A child widget counts as visible only when its window is shown, so this has to come
        // before the visibility checks.
        window.show();
        QVERIFY(button->isVisible());
        QVERIFY(button->serializeExclusive().contains(boolEntry(kVisible, true)));

        // The button's own flag governs what it writes. The rows vary it to show that reading
        // obeys the flag inside the bytes instead.
        button->setAllowToSerializationOfAdditionalData(ownFlag);
        QByteArray bytes = QByteArray(1, storedFlag ? '\1' : '\0') + be32(2) + boolEntry(kChecked, false)
                           + boolEntry(kVisible, false);
        button->deserializeExclusive(bytes);
        QCOMPARE(button->isVisible(), expectVisible);
    }

    // Restoring the checked state emits toggled only on a change and never clicked.
    void restoreCheckedState()
    {
        CSettingsPushButton button;
        button.setButtonCheckable(true);
        QSignalSpy toggled(&button, &CSettingsPushButton::toggled);
        QSignalSpy clicked(&button, &CSettingsPushButton::clicked);
        const QByteArray checkedBytes = QByteArray(1, '\0') + be32(1) + boolEntry(kChecked, true);

        button.deserializeExclusive(checkedBytes);
        QVERIFY(button.isButtonChecked());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);

        // The button is already checked, so the same bytes change nothing and the toggled count
        // stays at 1.
        button.deserializeExclusive(checkedBytes);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(clicked.count(), 0);
    }

    // A button restored from its own bytes ends in the same state (round trip through a second button).
    void roundTripToAnotherButton()
    {
        CSettingsPushButton source;
        source.setButtonCheckable(true);
        source.checkButton(true);
        CSettingsPushButton target;
        // The bytes hold only the checked and visible entries. Whether a button can be checked is
        // not among them and must be set on the target before restoring.
        target.setButtonCheckable(true);
        target.deserializeExclusive(source.serializeExclusive());
        QVERIFY(target.isButtonChecked());
        QCOMPARE(target.serializeExclusive(), source.serializeExclusive());
    }

    // A panel's bytes bring every button inside it back to its state (the undo path).
    void panelRoundTrip()
    {
        CPanel panel;
        auto* grain = new CSettingsPushButton(&panel);
        auto* blur = new CSettingsPushButton(&panel);
        // The buttons carry different GUIDs and are saved in different states, grain checked and
        // visible, blur hidden. Handing one the other's state would fail the checks below.
        grain->setProperty("GUID", QStringLiteral("grain"));
        blur->setProperty("GUID", QStringLiteral("blur"));
        for (CSettingsPushButton* button : {grain, blur})
            button->setButtonCheckable(true);
        panel.show();
        grain->checkButton(true);
        blur->setVisible(false);
        const QByteArray bytes = panel.serialize();

        grain->checkButton(false);
        blur->setVisible(true);
        // The spy is made after the manual changes, so it counts only what the restore itself
        // emits.
        QSignalSpy clicked(grain, &CSettingsPushButton::clicked);
        panel.deserialize(bytes, false, QString());
        QVERIFY(grain->isButtonChecked());
        QVERIFY(grain->isVisible());
        QVERIFY(!blur->isVisible());
        QCOMPARE(clicked.count(), 0);
        QVERIFY(panel.equal(panel.serialize(), bytes));
    }

    // Bytes that cannot be read change nothing.
    void malformedBytesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Both values are the opposite of the button's starting state, unchecked and visible. The
        // truncated row loses only the last byte, so its checked entry is still complete: a reader
        // that applied entries as it met them would check the button and fail.
        const QByteArray good = QByteArray(1, '\1') + be32(2) + boolEntry(kChecked, true) + boolEntry(kVisible, false);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("flag only") << QByteArray(1, '\1');
        QTest::newRow("truncated") << good.left(good.size() - 1);
        // Announces 4294967295 entries and supplies none, so the count cannot be taken at its
        // word.
        QTest::newRow("huge count") << QByteArray(1, '\1') + be32(0xffffffffu);
    }
    void malformedBytesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QWidget window;
        auto* button = new CSettingsPushButton(&window);
        button->setButtonCheckable(true);
        window.show();
        button->deserializeExclusive(bytes);
        QVERIFY(!button->isButtonChecked());
        QVERIFY(button->isVisible());
    }

    // Captions share a column: init caps at 118, adjustWidth widens only beyond 118.
    void captionColumn()
    {
        CSettingsPushButton button;
        // Sixty wide letters make the caption far broader than the cap in any usual font; the next
        // check confirms that before the cap is tested.
        const QString longCaption(60, QLatin1Char('W'));
        QVERIFY(button.fontMetrics().horizontalAdvance(longCaption) > 200);
        QCOMPARE(button.init(longCaption), 118);
        QCOMPARE(button.labelText(), longCaption);
        // A caption below the cap returns its own text width, measured with the label's font
        // rather than the button's.
        QCOMPARE(button.init(QStringLiteral("i")), button.findChild<QLabel*>(QStringLiteral("settingsPushButtonLabel"))
                                                       ->fontMetrics()
                                                       .horizontalAdvance(QStringLiteral("i")));

        QLabel* label = button.findChild<QLabel*>(QStringLiteral("settingsPushButtonLabel"));
        QVERIFY(label);
        QWidget* column = label->parentWidget();
        QCOMPARE(column->minimumWidth(), 124);
        // The column already has a minimum width of 124, so a request for 118 must not shrink it.
        // A request for 150 fixes both minimum and maximum at 150.
        button.adjustWidth(118);
        QCOMPARE(column->minimumWidth(), 124);
        button.adjustWidth(150);
        QCOMPARE(column->minimumWidth(), 150);
        QCOMPARE(column->maximumWidth(), 150);
        QVERIFY(button.findChild<QToolButton*>(QStringLiteral("settingsPushButtonButton")));
    }

    // click() on an enabled button emits clicked with the new state; on a disabled one it only logs.
    void clickEnabledAndDisabled()
    {
        CSettingsPushButton button;
        button.setButtonCheckable(true);
        QSignalSpy clicked(&button, &CSettingsPushButton::clicked);
        button.click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toBool(), true);

        // Only the inner tool button is disabled, not the widget around it, and click() must still
        // take notice.
        button.findChild<QToolButton*>()->setEnabled(false);
        // Marks the end of the log so that the checks see only what the second click adds.
        const qsizetype before = m_log.mark();
        button.click();
        QCOMPARE(clicked.count(), 1);
        // The first click left the button checked; a second one that took effect would have
        // unchecked it.
        QVERIFY(button.isButtonChecked());
        const QString added = m_log.since(before);
        QVERIFY2(added.contains(QStringLiteral("QOV_ztnv7::CSettingsPushButton::click: ASSERT '")), qPrintable(added));
        QVERIFY(added.contains(QStringLiteral(" ERROR ")));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_settingsPushButton")};
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
QOV_TEST_MAIN(CSettingsPushButtonTest)
#include "tst_settingsPushButton.moc"
