/*
 * Tests what a control gains from CFriendlyButton: requested visibility, binding to a key, reset,
 * following another control and saving its state. A minimal string control stands in for real ones
 * and records each setValue call, so a test can tell a silent update from one that emits. The base
 * class reaches the control through the virtual setValue and getValue, and results are read from
 * that record, from signal spies and from the log. Log capture has to start before the first test,
 * because several of them count new assertion lines.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <controlBase/friendlyButton.h>

#include <QDataStream>
#include <QSignalSpy>

namespace {

// The smallest string control: shows its value in a member and records the
// setValue calls it gets.
class CTextControl : public CFriendlyButton, public IResetable
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl IResetable)
public:
    explicit CTextControl(QWidget* parent = nullptr)
        : CFriendlyButton(parent)
    {
    }

    // The value is stored and the call recorded before the signal goes out, so a slot that reads
    // the control back already sees the new value.
    void setValue(const QString& value, bool emitSignals) override
    {
        m_value = value;
        m_calls.append({value, emitSignals});
        if (emitSignals)
            emit parameterChanged(m_parameter, value);
    }
    QString getValue() const override { return m_value; }
    Qov::Value getCEValue() const override { return Qov::Value(m_value.toStdString()); }

    // Goes through the base reset, which comes back to setValue with the default and signals on.
    void resetToDefault() override { reset(); }
    bool isChanged() const override { return m_value != m_defaultValue; }
    QString resetableName() const override { return objectName(); }
    void rememberValue() override {}

    void setDefault(const QString& value) { m_defaultValue = value; }

    // Public, like the call list, so that tests can inspect or clear it directly.
    QString m_value;
    // One entry per setValue call, oldest first: the value and whether signals were asked for.
    QList<QPair<QString, bool>> m_calls;
};

} // namespace

// Each test builds its own controls on the stack; the log capture is the one thing they share, so
// tests that count lines first move past older ones.
class CControlBaseTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // Requested visibility follows setVisible, not what is on screen.
    void requestedVisibilityIgnoresHiddenAncestors()
    {
        // Never shown, so the child cannot be visible on screen whatever is requested of it.
        QWidget parent;
        auto* control = new CTextControl(&parent);
        QVERIFY(control->isRequestedVisible());
        control->setVisible(false);
        QVERIFY(!control->isRequestedVisible());
        parent.hide();
        control->setVisible(true);
        QVERIFY(control->isRequestedVisible());
        QVERIFY(!control->isVisible());
        QCOMPARE(control->widget(), control);
    }

    void bindingTwiceLogsAndTheSecondKeyWins()
    {
        CTextControl control;
        const CCEDualString first("Exposure");
        const CCEDualString second("Contrast");
        // Reading the new lines marks them as seen, so the counts below cover this test alone.
        m_log.newLines();
        control.setCEParameter(first);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 0);
        QVERIFY(control.getCEParameter().sharesDataWith(first));

        control.setCEParameter(second);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 1);
        QCOMPARE(control.getCEParameter().qString(), QStringLiteral("Contrast"));

        // The use count is taken while the control already holds this key; binding it once more
        // must swap one share for another and leave the count as it was.
        const int uses = second.useCount();
        control.setCEParameter(second);
        // A repeated bind logs even when the key is the same one, since countNew consumes the
        // lines it has counted.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 1);
        QCOMPARE(second.useCount(), uses);
    }

    void unboundKeyLogsAndIsEmpty()
    {
        CTextControl control;
        m_log.newLines();
        QVERIFY(control.getCEParameter().stdString().empty());
        // Kept in a list because a second read would no longer return this line.
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QStringLiteral("getCEParameter")));
        QVERIFY(lines.first().contains(QStringLiteral("ASSERT in")));
    }

    void resetSetsTheDefaultWithSignals_data()
    {
        QTest::addColumn<QString>("defaultValue");
        // A null default must still go through setValue and emit, as a reset to "Warm" does.
        QTest::newRow("never set") << QString();
        QTest::newRow("set") << QStringLiteral("Warm");
    }
    void resetSetsTheDefaultWithSignals()
    {
        QFETCH(QString, defaultValue);
        CTextControl control;
        control.setCEParameter(CCEDualString("ToningColor"));
        control.setDefault(defaultValue);
        // Moves the value away from the default silently, so the one signal counted below can only
        // come from the reset.
        control.setValue(QStringLiteral("Cold"), false);
        QSignalSpy changed(&control, &CFriendlyButton::parameterChanged);
        control.reset();
        QCOMPARE(control.m_calls.last(), qMakePair(defaultValue, true));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toString(), defaultValue);
    }

    // A friend follows silently and only when its value differs.
    void friendFollowsWithoutSignals()
    {
        const CCEDualString key("Grain");
        CTextControl source;
        CTextControl follower;
        source.setCEParameter(key);
        follower.setCEParameter(key);
        follower.setFriendlyButton(&source);
        QSignalSpy followerChanged(&follower, &CFriendlyButton::parameterChanged);

        // Gives the follower the value the source is about to send; with the record cleared, an
        // empty list then proves that setValue was not called at all.
        follower.setValue(QStringLiteral("Fine"), false);
        follower.m_calls.clear();
        source.setValue(QStringLiteral("Fine"), true);
        QVERIFY(follower.m_calls.isEmpty());

        source.setValue(QStringLiteral("Coarse"), true);
        QCOMPARE(follower.m_calls.size(), 1);
        // The false flag is what keeps a follower from announcing a change that it merely copied.
        QCOMPARE(follower.m_calls.first(), qMakePair(QStringLiteral("Coarse"), false));
        QCOMPARE(followerChanged.size(), 0);

        // A null friend ends the link: the follower stays at "Coarse" while the source moves on to
        // "Medium".
        follower.setFriendlyButton(nullptr);
        source.setValue(QStringLiteral("Medium"), true);
        QCOMPARE(follower.getValue(), QStringLiteral("Coarse"));
    }

    // A key mismatch is reported but does not stop the copy: the follower bound to "Blur" still
    // takes "x" from the one bound to "Grain".
    void friendOfAnotherKeyLogs()
    {
        CTextControl source;
        CTextControl follower;
        source.setCEParameter(CCEDualString("Grain"));
        follower.setCEParameter(CCEDualString("Blur"));
        follower.setFriendlyButton(&source);
        m_log.newLines();
        source.setValue(QStringLiteral("x"), true);
        QCOMPARE(m_log.countNew(QStringLiteral("onFriendlyButtonValueChanged")), 1);
        QCOMPARE(follower.getValue(), QStringLiteral("x"));
    }

    void actualizeValueEmitsTheCurrentValue()
    {
        CTextControl control;
        control.setCEParameter(CCEDualString("Vignette"));
        control.setValue(QStringLiteral("Round"), false);
        // The value was set silently before the spy existed, so the signal counted comes from
        // actualizeValue, with the key as first argument and the value as second.
        QSignalSpy changed(&control, &CFriendlyButton::parameterChanged);
        control.actualizeValue();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<CCEDualString>().qString(), QStringLiteral("Vignette"));
        QCOMPARE(changed.first().at(1).toString(), QStringLiteral("Round"));
    }

    // The state is the value as a stream QString, then the requested
    // visibility as one byte; restoring emits nothing.
    void exclusiveStateRoundTrip()
    {
        CTextControl control;
        control.setCEParameter(CCEDualString("Frame"));
        control.setValue(QStringLiteral("Ab"), false);
        control.setVisible(false);
        const QByteArray bytes = control.serializeExclusive();
        // 00000004 is the length in bytes, big-endian, of two UTF-16 units; 0041 and 0062 are "A"
        // and "b"; the last 00 says hidden. Changing this layout makes stored states unreadable.
        QCOMPARE(bytes, QByteArray::fromHex("00000004"
                                            "00410062"
                                            "00"));

        CTextControl restored;
        restored.setCEParameter(CCEDualString("Frame"));
        QSignalSpy changed(&restored, &CFriendlyButton::parameterChanged);
        restored.deserializeExclusive(bytes);
        QCOMPARE(restored.getValue(), QStringLiteral("Ab"));
        QCOMPARE(restored.m_calls.last().second, false);
        // A new control starts as requested visible, so false here must have come from the last
        // byte.
        QVERIFY(!restored.isRequestedVisible());
        QCOMPARE(changed.size(), 0);
    }

    // Controls are found through interfaces, never by class name.
    void interfacesAreFoundByCasts()
    {
        CTextControl control;
        QWidget* asWidget = &control;
        // The casts start from a plain QWidget pointer, as a search through child widgets would.
        // qobject_cast relies on the interfaces named in Q_INTERFACES, while dynamic_cast needs
        // only the C++ type.
        QVERIFY(qobject_cast<IResetable*>(asWidget));
        QVERIFY(qobject_cast<SerializableUiImpl*>(asWidget));
        QVERIFY(dynamic_cast<ICEUIControlInterface*>(asWidget));
        QWidget plain;
        QVERIFY(!qobject_cast<IResetable*>(&plain));
        QVERIFY(!qobject_cast<SerializableUiImpl*>(&plain));
    }

    void isChangedSinceRememberedDefaultsToIsChanged()
    {
        CTextControl control;
        // Called through the interface to reach its default implementation, which falls back on
        // isChanged: "a" equals the default and "b" does not.
        IResetable* resetable = &control;
        control.setDefault(QStringLiteral("a"));
        control.setValue(QStringLiteral("a"), false);
        QVERIFY(!resetable->isChangedSinceRemembered());
        control.setValue(QStringLiteral("b"), false);
        QVERIFY(resetable->isChangedSinceRemembered());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_controlBase")};
};

QOV_TEST_MAIN(CControlBaseTest)
#include "tst_controlBase.moc"
