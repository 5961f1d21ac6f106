/*
 * Drives the button-like controls of the settings panels through their public calls and checks
 * values, signals, log lines and saved state. The tests build a control on the stack, attach
 * signal spies and compare what was announced with what the control holds; the message tests read
 * one log capture that is started before the first test and shared by all. The state round trip is
 * table-driven: stateCases() supplies a factory, a change and a description for a control, and
 * stateBytesRoundTrip() serializes a changed control into a fresh one. Expected bytes for
 * hand-checked formats come from streamed().
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <colorCombo/colorComboBox.h>
#include <comboWrappers/treeComboBoxWrapper.h>
#include <lightleakSide/lightleakSideCtrl.h>
#include <linkButtons/vq5ToolButton.h>
#include <pushButtons/randomizePushButton.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <toningPicker/toningColorPicker.h>
#include <twoStateButtons/pressCheckButton.h>
#include <twoStateButtons/serializableWidgets.h>
#include <twoStateButtons/twoStateButton.h>

#include <QDataStream>
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Gives the expected state bytes for a control that writes a text and then a bool. The order
// matters, since QDataStream stores no field names: swapping the two would still compile and yield
// other bytes.
QByteArray streamed(const QString& text, bool flag)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text << flag;
    return bytes;
}

// Calls the click handler directly and collects the second argument of parameterChanged, the new
// value. The result has one entry for an emission, not for a click, so a caller comparing its size
// or content also checks that no click was silent or announced twice.
QList<int> clicks(CRandomizePushButton& button, int count)
{
    QSignalSpy emitted(&button, &CRandomizePushButton::parameterChanged);
    for (int i = 0; i < count; ++i)
        button.onButtonClicked();
    QList<int> values;
    for (const QList<QVariant>& args : emitted)
        values.append(args.at(1).toInt());
    return values;
}

// A control of one class with a state that differs from a fresh one, and
// what a fresh control shows after reading that state.
struct SStateCase
{
    // Returns a new control without a parent, so the caller owns it. It is called twice in a round
    // trip and has to give the same starting state both times.
    std::function<QWidget*()> make;
    // Has to lead to a different text from describe(); stateBytesRoundTrip() fails a case whose
    // change leaves no trace.
    std::function<void(QWidget*)> change;
    // Uses the requested visibility where visibility counts. isVisible() is false for a widget
    // that was never shown, before and after setVisible(false), so it could not tell the two
    // states apart.
    std::function<QString(QWidget*)> describe;
    // The toning picker announces the restored colour's name to the engine
    // (never as the user's change).
    bool announcesRestoredValue = false;
};

// Builds the whole table anew on every call. The lambdas capture nothing, so the copies kept in
// the hash do not depend on the locals of this function.
QHash<QString, SStateCase> stateCases()
{
    auto twoState = [] {
        auto* control = new CTwoStateButton;
        control->init(QStringLiteral("Frame position"), "false", "true", "false");
        return control;
    };
    auto blurMode = [] {
        auto* control = new CBlurModeButton;
        control->init("Vignette", "SoftFocus", "Vignette");
        return control;
    };
    // Also serves the blur mode case, which relies on CBlurModeButton being a CTwoStateButton: the
    // static_cast does no check at run time. The bools print as 0 or 1, so a changed "Frame
    // position" control reads "true visible=0 enabled=0".
    auto describeTwoState = [](QWidget* w) {
        auto* control = static_cast<CTwoStateButton*>(w);
        return QStringLiteral("%1 visible=%2 enabled=%3")
            .arg(control->getValue())
            .arg(control->isRequestedVisible())
            .arg(control->isEnabled());
    };
    // Both users of this lambda start on their first button, so picking the second is a real
    // change. The pick comes before setEnabled(false), because a disabled Qt button ignores
    // click().
    auto changeTwoState = [](QWidget* w) {
        auto* control = static_cast<CTwoStateButton*>(w);
        control->clickSecondButton();
        control->setVisible(false);
        control->setEnabled(false);
    };
    return {
        {"two-state", {twoState, changeTwoState, describeTwoState}},
        {"blur mode", {blurMode, changeTwoState, describeTwoState}},
        {"press check",
         {[] {
              auto* control = new CPressCheckButton;
              control->init("Frame", "false");
              return control;
          },
          [](QWidget* w) {
              auto* control = static_cast<CPressCheckButton*>(w);
              // The control starts at "false", and one click on its inner button turns that over.
              // Together with the hidden state, both parts of the description change.
              control->button()->click();
              control->setVisible(false);
          },
          [](QWidget* w) {
              auto* control = static_cast<CPressCheckButton*>(w);
              return control->getValue() + " visible=" + QString::number(control->isRequestedVisible());
          }}},
        {"light-leak side",
         {[] { return new LightleakSideCtrl; },
          [](QWidget* w) {
              auto* control = static_cast<LightleakSideCtrl*>(w);
              // A fresh control stands at "Random", so any named side would do here as a
              // difference.
              control->sideButton("Bottom")->click();
              control->setVisible(false);
          },
          [](QWidget* w) {
              auto* control = static_cast<LightleakSideCtrl*>(w);
              return control->value() + " visible=" + QString::number(control->isRequestedVisible());
          }}},
        {"serializable widget",
         {[] { return new CSerializableWidget; }, [](QWidget* w) { w->setVisible(true); },
          [](QWidget* w) { return QString::number(static_cast<CSerializableWidget*>(w)->isRequestedVisible()); }}},
        {"check tool button",
         {[] {
              auto* button = new SerializableCheckToolButton;
              // QAbstractButton ignores setChecked(true) while it is not checkable. As the factory
              // makes the source and the target, both can take the checked state.
              button->setCheckable(true);
              return button;
          },
          [](QWidget* w) { static_cast<QToolButton*>(w)->setChecked(true); },
          [](QWidget* w) { return QString::number(static_cast<QToolButton*>(w)->isChecked()); }}},
        {"tree combo wrapper",
         {[] {
              auto* wrapper = new CTreeComboBoxWrapper;
              // The wrapper is the model's parent, so deleting the wrapper at the end of the round
              // trip takes the model and its items along.
              auto* model = new QStandardItemModel(wrapper);
              auto* family = new QStandardItem(QStringLiteral("negative"));
              for (const char* id : {"KodakPortra400", "KodakEktar100"}) {
                  auto* entry = new QStandardItem(QString::fromLatin1(id));
                  // Only the two leaf entries get an id under kValueRole; the family row above
                  // them carries just its text. A value such as "KodakEktar100" therefore belongs
                  // to a child row, and finding it means looking below the top level.
                  entry->setData(QString::fromLatin1(id), CTreeComboBoxWrapper::kValueRole);
                  family->appendRow(entry);
              }
              model->appendRow(family);
              wrapper->init(QString(), model, QStringLiteral("KodakPortra400"));
              return wrapper;
          },
          [](QWidget* w) {
              auto* wrapper = static_cast<CTreeComboBoxWrapper*>(w);
              wrapper->setValue(QStringLiteral("KodakEktar100"), false);
              wrapper->setVisible(false);
          },
          [](QWidget* w) {
              auto* wrapper = static_cast<CTreeComboBoxWrapper*>(w);
              return wrapper->getValue() + " visible=" + QString::number(wrapper->isRequestedVisible());
          }}},
        {"toning picker",
         {[] {
              auto* picker = new CToningColorPicker;
              picker->init(QStringLiteral("Highlights"), QString());
              return picker;
          },
          [](QWidget* w) {
              auto* picker = static_cast<CToningColorPicker*>(w);
              // A fresh picker made by this factory has an empty value, so a preset cell gives a
              // different one. This is the one case with announcesRestoredValue set, which leaves
              // its parameterChanged and valueChanged unwatched in the round trip.
              picker->colorComboBox()->selectCell(0, 4);
              picker->setVisible(false);
          },
          [](QWidget* w) {
              auto* picker = static_cast<CToningColorPicker*>(w);
              return picker->getValue() + " visible=" + QString::number(picker->isRequestedVisible());
          },
          true}},
        {"randomize button",
         {[] { return new CRandomizePushButton; },
          [](QWidget* w) {
              auto* button = static_cast<CRandomizePushButton*>(w);
              // A negative number with six digits, so the round trip also has to carry the sign
              // and more than the low bytes of the value.
              button->setCurrentValue(-123456);
              button->checkButton(true);
              button->setVisible(false);
          },
          [](QWidget* w) {
              auto* button = static_cast<CRandomizePushButton*>(w);
              return QStringLiteral("%1 checked=%2 visible=%3")
                  .arg(button->currentValue())
                  .arg(button->isButtonChecked())
                  .arg(button->isRequestedVisible());
          }}},
    };
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before them.
// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class CProductButtonsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // The value of this button is "checked and requested visible": hiding a checked button turns
    // its value to false while the check mark itself stays.
    void settingsButtonReportsRequestedVisibility()
    {
        CCESettingsPushButton button;
        button.setCEParameter(CCEDualString("GrainOn"));
        // Attached before the first checkButton(), so the total of two below covers the two
        // checkButton() calls, the click and actualizeValue() together.
        QSignalSpy clicked(&button, &CCESettingsPushButton::clicked);
        button.checkButton(true);
        QVERIFY(button.getCEValue().AsBool());
        button.setVisible(false);
        button.click();
        // click() flips a checkable button, so the check mark is set again. The announcement from
        // actualizeValue() then says false because the button is hidden, not because it is
        // unchecked.
        button.checkButton(true);
        QVERIFY(button.isButtonChecked());
        QVERIFY(!button.getCEValue().AsBool());
        button.actualizeValue();
        QCOMPARE(clicked.size(), 2);
        for (const QList<QVariant>& args : clicked) {
            QCOMPARE(args.at(0).toBool(), false);
            QCOMPARE(args.at(1).value<CCEDualString>().qString(), QStringLiteral("GrainOn"));
        }

        // With the button no longer checkable there is no on/off value to report, and the count
        // stays at two.
        button.setButtonCheckable(false);
        button.actualizeValue();
        QCOMPARE(clicked.size(), 2);
    }

    // The frame's "Rotate": 0 -> 4 -> 3 -> 1 -> 0.
    void rotateStepsThroughItsList()
    {
        CRandomizePushButton button;
        button.setCEParameter(CCEDualString("FramingRotation"));
        // The list gives the order of the steps and is not sorted. The next value is found by the
        // position of the current one, not by counting up.
        button.setValueList({0, 4, 3, 1});
        // A fresh button goes on from 0. That is index 0, so the first click gives 4, the next
        // ones 3 and 1, and the step past the last entry wraps round to 0.
        QCOMPARE(clicks(button, 4), QList<int>({4, 3, 1, 0}));
        QCOMPARE(button.currentValue(), 0);

        // A value missing from the list is logged and emitted unchanged.
        button.setCurrentValue(2);
        // Drops what was logged so far, so that the single ASSERT counted below belongs to the
        // click that follows.
        m_log.newLines();
        QCOMPARE(clicks(button, 1), QList<int>({2}));
        QCOMPARE(m_log.newLines().filter("ASSERT").size(), 1);
    }

    // Buttons made one after the other draw different numbers.
    void randomButtonsDrawIndependentNumbers()
    {
        // No value list is set on these two, which is what makes a click draw a number instead of
        // stepping.
        CRandomizePushButton first;
        CRandomizePushButton second;
        first.setCEParameter(CCEDualString("TexturingSeed"));
        second.setCEParameter(CCEDualString("TexturingSeed"));
        const QList<int> a = clicks(first, 4);
        const QList<int> b = clicks(second, 4);
        QCOMPARE(a.size(), 4);
        // Compares two runs of four rather than two single numbers: one equal pair can happen by
        // chance, while four in a row would point to both buttons sharing a seed.
        QVERIFY(a != b);
        // The last number emitted has to be the one the button keeps and reports, otherwise the
        // picture and the saved value would part.
        QCOMPARE(first.currentValue(), a.last());
        QCOMPARE(first.getCEValue().AsInt(), a.last());
    }

    // The two buttons are linked both ways, so this also shows that passing a value to the twin
    // stops there and does not bounce back without end.
    void twinFollowsSetCurrentValue()
    {
        CRandomizePushButton colour;
        CRandomizePushButton blackAndWhite;
        colour.setLinkedTwin(&blackAndWhite);
        blackAndWhite.setLinkedTwin(&colour);
        QSignalSpy emitted(&blackAndWhite, &CRandomizePushButton::parameterChanged);
        colour.setCurrentValue(77);
        QCOMPARE(blackAndWhite.currentValue(), 77);
        // The twin takes the value silently. An emission here would announce a second change for a
        // single setCurrentValue().
        QCOMPARE(emitted.size(), 0);
    }

    void rotateWidgetLayout()
    {
        // Horizontal takes the middle of the width, not of the height: 41 / 2 is 20 in integer
        // division, the same as 40 / 2, and the 300 plays no part.
        QCOMPARE(CSideBySidePictureRotateWidget::separatorPosition(Qt::Horizontal, QSize(41, 300)), 20);
        QCOMPARE(CSideBySidePictureRotateWidget::separatorPosition(Qt::Horizontal, QSize(40, 300)), 20);
        CSideBySidePictureRotateWidget widget;
        QCOMPARE(widget.width(), 40);
        QCOMPARE(widget.rotateButton()->objectName(), QStringLiteral("toolButtonRotateViews"));
        widget.setOrientation(Qt::Vertical);
        QCOMPARE(widget.minimumHeight(), 40);
        QCOMPARE(widget.maximumHeight(), 40);
        // Turning the widget has to lift the width limit of the former orientation. If the maximum
        // stayed at 40, the Expanding policy checked next could not widen it.
        QCOMPARE(widget.maximumWidth(), QWIDGETSIZE_MAX);
        QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }

    // The second argument of setValue() means silent here. Matching ignores case, and value()
    // returns the control's own spelling: "left" comes back as "Left".
    void lightleakSetValue()
    {
        LightleakSideCtrl control;
        QSignalSpy changed(&control, &LightleakSideCtrl::valueChanged);
        QCOMPARE(control.value(), QStringLiteral("Random"));

        control.setValue(QStringLiteral("left"), true);
        QVERIFY(control.sideButton("Left")->isChecked());
        QCOMPARE(control.value(), QStringLiteral("Left"));
        QCOMPARE(changed.size(), 0);
        // A silent setValue() must not leave the control's signals blocked, or later clicks by the
        // user would be lost.
        QVERIFY(!control.signalsBlocked());

        m_log.newLines();
        // A side the control does not know is logged once and leaves the earlier choice standing.
        control.setValue(QStringLiteral("Middle"), false);
        QCOMPARE(m_log.newLines().filter("LightleakSideCtrl::setValue").size(), 1);
        QCOMPARE(control.value(), QStringLiteral("Left"));

        // The side already chosen is not announced again; a new one once.
        control.setValue(QStringLiteral("Left"), false);
        QCOMPARE(changed.size(), 0);
        control.setValue(QStringLiteral("RIGHT"), false);
        QCOMPARE(changed.size(), 1);
        // takeFirst() also empties the spy, so the sizes compared further down count from zero
        // again.
        QCOMPARE(changed.takeFirst().at(0).toString(), QStringLiteral("Right"));

        QTest::mouseClick(control.sideButton("Top"), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(0).toString(), QStringLiteral("Top"));
        // Clicking the side that is already chosen neither announces it nor clears it.
        QTest::mouseClick(control.sideButton("Top"), Qt::LeftButton);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(control.sideButton("Bottom")->objectName(), QStringLiteral("bottmSideButton"));
    }

    void lightleakStateBytes()
    {
        LightleakSideCtrl fresh;
        // The state is the side's name followed by the requested visibility, with nothing before
        // or after. Changing either the order or the types would break state that was saved
        // earlier.
        QCOMPARE(fresh.serializeExclusive(), streamed(QStringLiteral("Random"), true));

        LightleakSideCtrl control;
        // Starts from a state that differs from the first bytes in both fields, so the side and
        // the visibility each have to be restored for the checks to pass.
        control.setValue(QStringLiteral("Left"), true);
        control.setVisible(false);
        QSignalSpy changed(&control, &LightleakSideCtrl::valueChanged);
        control.deserializeExclusive(streamed(QStringLiteral("Random"), true));
        QCOMPARE(control.value(), QStringLiteral("Random"));
        QVERIFY(control.isRequestedVisible());
        // The second set of bytes turns the visibility flag the other way, so reading it is
        // checked for true and for false.
        control.deserializeExclusive(streamed(QStringLiteral("Top"), false));
        QCOMPARE(control.value(), QStringLiteral("Top"));
        QVERIFY(!control.isRequestedVisible());
        QCOMPARE(changed.size(), 0);
    }

    void twoStateButton()
    {
        CTwoStateButton control;
        control.setCEParameter(CCEDualString("FramingOutside"));
        // The arguments are the caption, the value of the first button, the value of the second
        // and the one to start with.
        control.init(QStringLiteral("Frame position"), "false", "true", "false");
        QVERIFY(control.firstButton()->isChecked());
        QVERIFY(!control.secondButton()->isChecked());
        QCOMPARE(control.getValue(), QStringLiteral("false"));
        QSignalSpy changed(&control, &CFriendlyButton::parameterChanged);
        QSignalSpy manual(&control, &CFriendlyButton::valueChangedManually);

        control.setValue("true", false);
        QVERIFY(control.secondButton()->isChecked());
        QVERIFY(!control.firstButton()->isChecked());
        QCOMPARE(changed.size(), 0);
        // The second argument asks for an announcement, the reverse of
        // LightleakSideCtrl::setValue(). It is honoured even though the value is already "true".
        control.setValue("true", true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(1).toString(), QStringLiteral("true"));
        // Matches neither button, so the selection stays.
        control.setValue("maybe", false);
        QCOMPARE(control.getValue(), QStringLiteral("true"));

        control.clickFirstButton();
        // The second click lands on the button that is already chosen. It still counts as a change
        // by the user and is announced, which gives two of each signal.
        control.clickFirstButton();
        QVERIFY(control.firstButton()->isChecked());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(manual.size(), 2);
        QCOMPARE(changed.last().at(1).toString(), QStringLiteral("false"));

        // A reset always announces.
        control.reset();
        // The value was already "false", the one given to init(), so the third announcement comes
        // from the reset itself and not from a difference.
        QCOMPARE(changed.size(), 3);
    }

    void twoStateInitChecksItsValues()
    {
        CTwoStateButton control;
        m_log.newLines();
        // Two faults at once: both buttons get the value "same", and the starting value "other"
        // belongs to neither. In that case the second button ends up checked.
        control.init("same", "same", "other");
        // Both faults are logged, each naming the function once.
        const QStringList lines = m_log.newLines().filter("CTwoStateButton::init");
        QCOMPARE(lines.size(), 2);
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), &QovTest::CLogCapture::namesItsFunctionTwice),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(control.secondButton()->isChecked());
    }

    void blurModeButtonsAreWideTextButtons()
    {
        CBlurModeButton control;
        control.init("Vignette", "SoftFocus", "Vignette");
        QCOMPARE(control.firstButton()->objectName(), QStringLiteral("vignetteButton"));
        QCOMPARE(control.secondButton()->text(), QStringLiteral("Soft Focus"));
        QCOMPARE(control.firstButton()->minimumWidth(), 100);
        // 100 is the floor for these buttons: asking for 60 leaves them at 100, while asking for
        // 140 widens them.
        control.setButtonsMinimumWidth(60);
        QCOMPARE(control.firstButton()->minimumWidth(), 100);
        control.setButtonsMinimumWidth(140);
        QCOMPARE(control.secondButton()->minimumWidth(), 140);
        // isHidden() tells an explicitly hidden label from one whose parent has not been shown
        // yet; isVisible() would be false for both.
        QVERIFY(control.label()->isHidden());
    }

    // The control starts at "true" in each row. Case does not matter for the two words, and any
    // other text, the empty one included, leaves the value as it is.
    void pressCheckButton_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("TRUE") << "TRUE"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("yes leaves it") << "yes"
                                       << "true";
        QTest::newRow("empty leaves it") << ""
                                         << "true";
    }
    void pressCheckButton()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        CPressCheckButton control;
        control.setObjectNames(QStringLiteral("toningFrame"));
        QCOMPARE(control.button()->objectName(), QStringLiteral("toningFrame_button"));
        control.init("Frame", "true");
        QSignalSpy changed(&control, &CFriendlyButton::parameterChanged);
        control.setValue(value, false);
        QCOMPARE(control.getValue(), expected);
        QCOMPARE(control.getCEValue().AsBool(), expected == "true");
        QCOMPARE(changed.size(), 0);
    }

    void checkToolButtonRestoreEmitsToggled()
    {
        SerializableCheckToolButton button;
        button.setCheckable(true);
        QSignalSpy toggled(&button, &QToolButton::toggled);
        QByteArray on;
        // The temporary stream writes a single byte for the bool and is gone at the end of the
        // statement, leaving the complete state in the array.
        QDataStream(&on, QIODevice::WriteOnly) << true;
        button.deserializeExclusive(on);
        button.deserializeExclusive(on);
        // Two restores give one toggled(), since Qt emits it only when the checked state really
        // changes.
        QCOMPARE(toggled.size(), 1);
        QVERIFY(button.isChecked());
    }

    // Every control's state bytes bring a fresh control to the same state,
    // without announcing a value.
    void stateBytesRoundTrip_data()
    {
        QTest::addColumn<QString>("control");
        QStringList names = stateCases().keys();
        // QHash gives its keys in no fixed order; sorting keeps the rows in the same order from
        // run to run.
        names.sort();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void stateBytesRoundTrip()
    {
        QFETCH(QString, control);
        const SStateCase test = stateCases().value(control);
        std::unique_ptr<QWidget> source(test.make());
        std::unique_ptr<QWidget> target(test.make());
        const QString freshState = test.describe(target.get());
        test.change(source.get());
        const QString changedState = test.describe(source.get());
        // Without this check a case whose change has no effect would pass the round trip even if
        // nothing were restored.
        QVERIFY2(changedState != freshState, qPrintable(changedState));

        // The cast finds the interface only if the class declares it to Qt's meta-object system.
        // The null check turns a missing declaration into a test failure instead of a crash.
        auto* writer = qobject_cast<SerializableUiImpl*>(source.get());
        auto* reader = qobject_cast<SerializableUiImpl*>(target.get());
        QVERIFY(writer && reader);
        // QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
        QList<std::shared_ptr<QSignalSpy>> spies;
        const QMetaObject* meta = target->metaObject();
        QList<QByteArray> silent{"valueChangedManually"};
        if (!test.announcesRestoredValue)
            silent << "parameterChanged"
                   << "valueChanged";
        for (const QByteArray& signal : silent) {
            // Starts at method 0 to include inherited signals, and picks them by name, so
            // overloads are watched too. A class without a signal of that name simply gets no spy
            // for it.
            for (int i = 0; i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() == QMetaMethod::Signal && method.name() == signal)
                    spies.append(std::make_shared<QSignalSpy>(target.get(), method));
            }
        }
        const QByteArray bytes = writer->serializeExclusive();
        reader->deserializeExclusive(bytes);
        QCOMPARE(test.describe(target.get()), changedState);
        // Compares the bytes as well as the description, which catches a field that is written but
        // not shown by describe().
        QCOMPARE(reader->serializeExclusive(), bytes);
        for (const auto& spy : spies)
            QCOMPARE(spy->size(), 0);
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_productButtons")};
};

QOV_TEST_MAIN(CProductButtonsTest)
#include "tst_productButtons.moc"
