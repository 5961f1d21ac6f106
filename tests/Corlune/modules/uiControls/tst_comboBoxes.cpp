/*
 * Drives the combo box controls with shown windows, typed keys and signal spies, and checks the
 * rows of their models. The ratio tests share a fixture that opens the entry row, types a ratio
 * and confirms it. Custom ratios persist in the settings, so the stored list is wiped before each
 * test function, and one test builds the fixture twice to imitate a restart. The append tests
 * check the bare model first and then the widget, whose owner decides through a signal whether a
 * new text is taken. The rest covers eliding, tool tips and a popup that moves with its scroll
 * area.
 */
#include <qovTestSupport.h>

#include <uiControls/AppendComboCtrl/AppendCombo.h>
#include <uiControls/AspectRatioWidget.h>
#include <utilsWidgets/widgets/ElidedComboBox.h>

#include <utilsDll/settings/settings.h>

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// The crop tool's list.
QList<AspectRatioEntry> cropRatios()
{
    // Nine entries, so the row for adding a custom ratio follows at index 9, a number several
    // tests rely on. 0.0 and -1.0 are markers for the two entries that are not a fixed ratio.
    return {{QStringLiteral("Preserve"), 0.0},    {QStringLiteral("Unconstrained"), -1.0},
            {QStringLiteral("16/9"), 16.0 / 9.0}, {QStringLiteral("5/4"), 1.25},
            {QStringLiteral("5/2"), 2.5},         {QStringLiteral("2/1"), 2.0},
            {QStringLiteral("3/2"), 1.5},         {QStringLiteral("4/3"), 4.0 / 3.0},
            {QStringLiteral("1/1"), 1.0}};
}

// The key has to match the one the ratio widget stores under, otherwise ratios typed in one test
// would appear as extra rows in the next and shift the expected row numbers.
void clearStoredRatios()
{
    QOV_ztnv7::CSettings settings;
    settings.remove(QStringLiteral("CustomAspectRatioComboboxValues"));
}

// A shown window holding a ratio widget filled with the crop list. It does not clear the settings
// itself, so a second fixture in the same test sees what the first one stored.
struct SRatioFixture
{
    SRatioFixture()
    {
        widget = new ARWidget(&window);
        widget->setAspectRatios(cropRatios());
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Activates "Add Custom...", types `text` and confirms it with Return.
    void typeRatio(const QString& text)
    {
        QComboBox* combo = widget->combo();
        // Asked anew on each call, because the row moves down as ratios are added: 9 with the
        // plain crop list, 10 after one custom ratio.
        const int addRow = widget->model()->addCustomRow();
        combo->setCurrentIndex(addRow);
        // QComboBox emits activated() for user choices only, not for setCurrentIndex(), so the
        // signal is sent by hand to open the editor.
        emit combo->activated(addRow);
        // The combo is not editable in its resting state; a line edit exists only while a ratio is
        // being typed.
        QVERIFY(combo->lineEdit());
        QTest::keyClicks(combo->lineEdit(), text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    }

    // Parent of the widget below, which is therefore destroyed together with the fixture.
    QWidget window;
    ARWidget* widget = nullptr;
};

// Collects the texts above the separator, leaving out the separator and the "Add..." row. A spacer
// row counts as well and shows up as an empty string.
QStringList appendTexts(const AppendComboModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.separatorRow(); ++row)
        texts.append(model.data(model.index(row)).toString());
    return texts;
}

} // namespace

class CComboBoxesTest : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls init() before each test function and before each data row, so the tests do not
    // depend on their order.
    void init() { clearStoredRatios(); }

    void ratioParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        // The larger side is written first, so a parsed ratio is at least 1: 2/3 turns into 3/2
        // with the value 1.5.
        QTest::newRow("smaller side first") << QStringLiteral("2/3") << QStringLiteral("3/2") << 1.5;
        // Both sides are divided by their common divisor: 32/18 shares the factor 2 and becomes
        // 16/9.
        QTest::newRow("reduced") << QStringLiteral("32/18") << QStringLiteral("16/9") << 16.0 / 9.0;
        // Turned round, 1/20 would be 20/1; the result is limited to 10/1.
        QTest::newRow("capped") << QStringLiteral("1/20") << QStringLiteral("10/1") << 10.0;
        QTest::newRow("square") << QStringLiteral("7/7") << QStringLiteral("1/1") << 1.0;
        // From here on the texts are refused, which parseRatio() reports as an empty name with the
        // value 0.0.
        QTest::newRow("zero refused") << QStringLiteral("0/5") << QString() << 0.0;
        QTest::newRow("leading zero refused") << QStringLiteral("05/4") << QString() << 0.0;
        QTest::newRow("eight digits refused") << QStringLiteral("12345678/1") << QString() << 0.0;
        QTest::newRow("no slash") << QStringLiteral("16") << QString() << 0.0;
        QTest::newRow("empty") << QString() << QString() << 0.0;
    }
    void ratioParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(double, value);
        const AspectRatioEntry entry = ARModel::parseRatio(text);
        QCOMPARE(entry.name, name);
        QCOMPARE(entry.value, value);
    }

    void cropListAndSelection()
    {
        SRatioFixture f;
        ARModel* model = f.widget->model();
        // Nine crop entries plus the row that opens the editor. That last row carries the marker
        // -2.0 instead of a ratio.
        QCOMPARE(model->rowCount(), 10);
        QCOMPARE(model->ratioAt(9), -2.0);
        QSignalSpy changed(f.widget, &ARWidget::aspectRatioChanged);
        f.widget->setCurrentAspectRatio(1.25);
        QCOMPARE(f.widget->combo()->currentText(), QStringLiteral("5/4"));
        // Selecting a ratio from code stays silent; the variant with the signal in its name is the
        // one that notifies.
        QCOMPARE(changed.size(), 0);
        f.widget->setCurrentAspectRatio(16.0 / 9.0);
        QCOMPARE(f.widget->currentAspectRatio(), 16.0 / 9.0);
        // 7.0 is not in the list, so the selection stays on 16/9. The signal is still sent once
        // and carries the ratio that is really selected, not the requested one.
        f.widget->setCurrentAspectRatioAndEmitSignal(7.0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toDouble(), 16.0 / 9.0);
    }

    void typedRatios()
    {
        SRatioFixture f;
        QSignalSpy changed(f.widget, &ARWidget::aspectRatioChanged);
        f.typeRatio(QStringLiteral("4/7"));
        // 4/7 is stored as 7/4, that is 1.75. It takes index 9, directly after the crop entries,
        // and pushes the add row to index 10.
        QCOMPARE(f.widget->model()->rowCount(), 11);
        QCOMPARE(f.widget->model()->data(f.widget->model()->index(9)).toString(), QStringLiteral("7/4"));
        QCOMPARE(f.widget->combo()->currentIndex(), 9);
        QCOMPARE(changed.last().first().toDouble(), 1.75);

        // 2/3 is the listed 3/2: selected, not added.
        f.typeRatio(QStringLiteral("2/3"));
        QCOMPARE(f.widget->model()->rowCount(), 11);
        QCOMPARE(f.widget->combo()->currentText(), QStringLiteral("3/2"));
        QCOMPARE(changed.last().first().toDouble(), 1.5);

        // Reduced to 16/9 before the lookup, so it matches a listed entry and the row count stays
        // at 11.
        f.typeRatio(QStringLiteral("32/18"));
        QCOMPARE(f.widget->model()->rowCount(), 11);
        QCOMPARE(f.widget->combo()->currentText(), QStringLiteral("16/9"));
        // Confirming with Return also closes the editor and leaves a plain list again.
        QVERIFY(!f.widget->combo()->isEditable());
    }

    void promptIgnoresInvalidFirstKeys()
    {
        SRatioFixture f;
        QComboBox* combo = f.widget->combo();
        // Index 9 is the add row here, since no custom ratio is stored when the test starts.
        combo->setCurrentIndex(9);
        emit combo->activated(9);
        QLineEdit* edit = combo->lineEdit();
        QVERIFY(edit);
        QCOMPARE(edit->text(), AREdit::promptText());
        // None of these can begin a ratio: a side may not start with 0, and the slash needs a
        // number before it. The prompt must stay untouched after each key.
        for (const char* key : {"0", "/", "x"}) {
            QTest::keyClicks(edit, QString::fromLatin1(key));
            QCOMPARE(edit->text(), AREdit::promptText());
        }
        // The first valid key replaces the prompt instead of being appended to it, and deleting
        // the last character brings the prompt back.
        QTest::keyClicks(edit, QStringLiteral("1"));
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), AREdit::promptText());
    }

    // Six ratios in one run keep five, and the sixth is the one reported and
    // selected; the five survive a restart.
    void fiveCustomRatiosSurviveARestart()
    {
        // None of these is in the crop list or reducible to an entry of it, so each one is added
        // as a custom ratio.
        const QStringList typed{"6/5", "7/5", "8/5", "9/5", "11/5", "12/5"};
        {
            SRatioFixture f;
            QSignalSpy changed(f.widget, &ARWidget::aspectRatioChanged);
            for (const QString& text : typed)
                f.typeRatio(text);
            QCOMPARE(f.widget->model()->customCount(), 5);
            QCOMPARE(changed.last().first().toDouble(), 12.0 / 5.0);
            QCOMPARE(f.widget->combo()->currentText(), QStringLiteral("12/5"));
        }
        // The first fixture is already destroyed by the inner scope, so this one can know the
        // ratios only from the settings.
        SRatioFixture restarted;
        ARModel* model = restarted.widget->model();
        QStringList names;
        // Custom ratios occupy the rows between the predefined entries and the add row. 6/5, the
        // first one typed, is the one that gave way to the sixth.
        for (int row = model->predefinedCount(); row < model->addCustomRow(); ++row)
            names.append(model->data(model->index(row)).toString());
        QCOMPARE(names, (QStringList{"7/5", "8/5", "9/5", "11/5", "12/5"}));
    }

    void appendModelSortsCaseInsensitively()
    {
        AppendComboModel model(nullptr, {{QStringLiteral("Alpha"), 1}, {QStringLiteral("gamma"), 3}},
                               QStringLiteral("Add..."));
        model.appendValue(QStringLiteral("beta"), 2);
        QCOMPARE(appendTexts(model), (QStringList{"Alpha", "beta", "gamma"}));
        QCOMPARE(model.rowOfData(2), 1);
        // The separator takes no height and has no item flags, so it can be neither selected nor
        // activated. Ordinary rows are 24 high.
        QCOMPARE(model.data(model.index(model.separatorRow()), Qt::SizeHintRole).toSize(), QSize(100, 0));
        QCOMPARE(model.flags(model.index(model.separatorRow())), Qt::NoItemFlags);
        QCOMPARE(model.data(model.index(0), Qt::SizeHintRole).toSize(), QSize(100, 24));
        // The generic Qt editing calls are refused; appendValue() is the way to add a row, which
        // keeps the list sorted.
        QVERIFY(!model.insertRows(0, 1));
        QVERIFY(!model.setData(model.index(0), QStringLiteral("x")));
    }

    void pinnedRowGetsASpacer()
    {
        // The last argument pins the first entry to the top, outside the sorting.
        AppendComboModel model(nullptr, {{QStringLiteral("None"), 0}, {QStringLiteral("Zeta"), 26}},
                               QStringLiteral("Add..."), true);
        model.appendValue(QStringLiteral("eta"), 7);
        QCOMPARE(model.spacerRow(), 1);
        model.appendValue(QStringLiteral("Beta"), 2);
        // "None" stays first although it would sort between eta and Zeta. Comparing
        // case-sensitively would place Zeta before eta. The empty text is the spacer, which the
        // model reports as hidden.
        QCOMPARE(appendTexts(model), (QStringList{"None", "", "Beta", "eta", "Zeta"}));
        QVERIFY(model.isHiddenRow(1));
    }

    void appendWidgetAsksItsOwner_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("accepted") << true << QStringLiteral("beta") << QStringList{"Alpha", "beta", "gamma"}
                                  << QStringLiteral("beta");
        // A refused text leaves the list as it was and returns to gamma, the entry selected before
        // the editor was opened.
        QTest::newRow("refused") << false << QStringLiteral("beta") << QStringList{"Alpha", "gamma"}
                                 << QStringLiteral("gamma");
        QTest::newRow("existing text") << true << QStringLiteral("Alpha") << QStringList{"Alpha", "gamma"}
                                       << QStringLiteral("Alpha");
    }
    void appendWidgetAsksItsOwner()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        QFETCH(QString, chosen);
        QWidget window;
        auto* widget = new AppendComboWidget({{QStringLiteral("Alpha"), 1}, {QStringLiteral("gamma"), 3}},
                                             QStringLiteral("Add..."), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Selects gamma, the entry a refusal has to fall back to.
        widget->combo()->setCurrentIndex(1);
        int asked = 0;
        // The owner answers through the two reference arguments. That works because the connection
        // is direct: the slot has run by the time the emit returns.
        connect(widget, &AppendComboWidget::requetToAppendData, this,
                [&](QString, bool& willBeAppend, QVariant& userData) {
                    ++asked;
                    willBeAppend = accept;
                    userData = 2;
                });
        QSignalSpy chosenSpy(widget, &AppendComboWidget::currentValueChanged);
        const int appendRow = widget->model()->appendRow();
        widget->combo()->setCurrentIndex(appendRow);
        emit widget->combo()->activated(appendRow);
        QVERIFY(widget->lineEdit());
        QTest::keyClicks(widget->lineEdit(), typed);
        QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
        QCOMPARE(appendTexts(*widget->model()), texts);
        QVERIFY(!chosenSpy.isEmpty());
        QCOMPARE(chosenSpy.last().first().toString(), chosen);
        // A text that is already listed is simply selected, so the owner is not asked about it.
        QCOMPARE(asked, typed == QStringLiteral("Alpha") ? 0 : 1);
    }

    void elidedFaceAndToolTip()
    {
        QWidget window;
        auto* combo = new CElidedComboBox(&window);
        combo->enableElidedToolTips();
        const QString longText = QStringLiteral("A very long lens name that never fits into the combo");
        combo->addItems({QStringLiteral("Short"), longText});
        combo->resize(140, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // grab() renders the combo at once, so the tool tip is read after a paint without waiting
        // for the event loop.
        combo->grab();
        QCOMPARE(combo->toolTip(), QString());
        combo->setCurrentIndex(1);
        combo->grab();
        // At a width of 140 the long name does not fit, so the tool tip supplies it in full; the
        // short one above needs none.
        QCOMPARE(combo->toolTip(), longText);
    }

    void popupFollowsTheScrollArea()
    {
        QScrollArea area;
        auto* content = new QWidget;
        // Much taller than the 300 pixel viewport, which gives the scroll bar the range the test
        // needs.
        content->setMinimumSize(300, 2000);
        auto* combo = new CElidedComboBox(content);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        combo->move(10, 100);
        area.setWidget(content);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(combo->popupContainer());
        combo->showPopup();
        QVERIFY(combo->scrollWatcher());
        const QPoint before = combo->popupContainer()->pos();
        area.verticalScrollBar()->setValue(30);
        // Scrolling down by 30 moves the content up by 30, and the open popup has to go with it to
        // stay at its combo.
        QCOMPARE(combo->popupContainer()->pos(), before - QPoint(0, 30));
        combo->hidePopup();
        // The watcher exists only while the popup is open, so scrolling afterwards leaves the
        // closed container where it was.
        QVERIFY(!combo->scrollWatcher());
        const QPoint closed = combo->popupContainer()->pos();
        area.verticalScrollBar()->setValue(60);
        QCOMPARE(combo->popupContainer()->pos(), closed);
    }

    void elidedLabel()
    {
        ElidedLabel label(QStringLiteral("Download the calibration modules of your camera"));
        label.show();
        label.resize(60, 20);
        QCOMPARE(label.toolTip(), label.text());
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(label.elidedText().endsWith(QChar(0x2026)));
        // The minimum size hint is wide enough for the whole text, so the tool tip is dropped
        // again.
        label.resize(label.minimumSizeHint().width(), 20);
        QCOMPARE(label.toolTip(), QString());
    }
};

// The class with Q_OBJECT lives in a source file, so the generated moc code has to be included
// after it.
QOV_TEST_MAIN(CComboBoxesTest)
#include "tst_comboBoxes.moc"
