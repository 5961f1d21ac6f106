/*
 * Follows the toning colours from the stored file through the shared list of custom colours to the
 * combo's cells, the picker's value and the undo stack. The file tests work on CustomColorsFile
 * directly; the others write the file first and then make a picker, since the picker's combo shows
 * what was stored. The custom colours are shared by all combos and the undo controller is a single
 * instance, so init() clears the file and the colours before a test, and the undo tests reset the
 * stack themselves. A small provider plays the part of the sliders.
 */
#include "../../Corlune/modules/undo/undoTestFakes.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <colorCombo/colorComboBox.h>
#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableModel.h>
#include <customColors/customColorsFile.h>
#include <toningPicker/toningColorPicker.h>
#include <undo/UndoController.h>

#include <QFile>
#include <QSignalSpy>
#include <QTableView>

using namespace UndoTest;
using Model = CDropdownTableModel;

#include <sys/stat.h>

namespace {

// Holds one colour and reports changes through the signal of its base class. Until setColor() is
// called the colour is a default one, which the picker treats as no colour to add.
class CTestProvider : public AbstractColorDataProvider
{
public:
    ColorData colorData() const override { return m_color; }
    void setColor(const ColorData& color)
    {
        // Stored before the signal goes out, so a listener that asks for colorData() in its slot
        // gets the new colour.
        m_color = color;
        emit colorDataChanged();
    }

private:
    ColorData m_color;
};

// The attribute text has to bring its own leading space, and an empty one leaves it out of the
// root element. Hue and saturation are passed as text so that a row can hold something that is no
// number.
QByteArray colorsXml(const QString& versionAttribute, const QList<QPair<QString, QString>>& colors)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CustomColors" + versionAttribute.toUtf8() + ">\n";
    for (const auto& color : colors)
        xml += "  <Color><Hue>" + color.first.toUtf8() + "</Hue><Saturation>" + color.second.toUtf8()
               + "</Saturation></Color>\n";
    return xml + "</CustomColors>\n";
}

// Gives distinct colours within the allowed bounds, so a lost or swapped one shows. The first is
// -90/-40, and the last of 25 is 78/32, from 24 * 7 - 90 and 24 * 3 - 40.
QList<QPair<QString, QString>> numberedColors(int count)
{
    QList<QPair<QString, QString>> colors;
    for (int i = 0; i < count; ++i)
        colors.append({QString::number(i * 7 - 90), QString::number(i * 3 - 40)});
    return colors;
}

// Makes lists easy to compare and to read in a failure, for example "10/20 -30/-40". An empty list
// gives an empty text, and the remaining fields of a colour are left out.
QString hues(const QList<ColorData>& colors)
{
    QStringList list;
    for (const ColorData& color : colors)
        list << QString::number(color.hue) + "/" + QString::number(color.saturation);
    return list.join(' ');
}

// A cell without a colour gives a default ColorData, so callers can ask isValid() on the result.
ColorData colorAt(const QModelIndex& cell)
{
    return cell.data(Model::ColorDataRole).value<ColorData>();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY leaves only this helper. The failure is recorded, but the calling test goes on with
    // its next line.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file and an empty one both read as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CToningColorsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        // The controller is a single instance that outlives the tests, so the fake engine and
        // panel are registered once here. Both are members of the test object and stay alive
        // through all tests.
        CUndoController::instance().setProcessEngine(&m_engine);
        CUndoController::instance().addSerializableInterface(&m_panel);
    }
    void init()
    {
        // Runs before every test and every data row. The file goes before the shared colours are
        // reset, so that a later load cannot bring back what an earlier test stored.
        QFile::remove(CustomColorsFile::filePath());
        CColorComboBox::resetToningColors();
    }

    void fileReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("failed");
        QTest::newRow("version 2") << colorsXml(" version=\"2\"", {{"10", "20"}, {"-30", "-40"}}) << "10/20 -30/-40"
                                   << false;
        QTest::newRow("version 3") << colorsXml(" version=\"3\"", {{"10", "20"}}) << "10/20" << false;
        // A version below 2, or none, refuses the whole file: the colour in it is good, yet the
        // result is empty and marked as failed.
        QTest::newRow("version 1") << colorsXml(" version=\"1\"", {{"10", "20"}}) << "" << true;
        QTest::newRow("version 0") << colorsXml(" version=\"0\"", {{"10", "20"}}) << "" << true;
        QTest::newRow("no version") << colorsXml("", {{"10", "20"}}) << "" << true;
        // Hue runs from -180 to 180 and saturation from -100 to 100. 181, -101 and "x" each drop
        // their own colour only; the reading goes on and does not count as failed.
        QTest::newRow("bounds") << colorsXml(" version=\"2\"",
                                             {{"181", "0"}, {"0", "-101"}, {"-180", "100"}, {"x", "1"}})
                                << "-180/100" << false;
        // The text stops inside the second colour. The one completed before that is still
        // returned, but the result is marked as failed.
        QTest::newRow("broken after one colour") << QByteArray(
            "<CustomColors version=\"2\"><Color><Hue>5</Hue><Saturation>6</Saturation></Color><Color><Hue>")
                                                 << "5/6" << true;
    }
    void fileReading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        QFETCH(bool, failed);
        const QString path = CustomColorsFile::filePath();
        writeFile(path, xml);
        m_log.newLines();
        const CustomColorsFile::SReadResult result = CustomColorsFile::read(path);
        QCOMPARE(hues(result.colors), expected);
        QCOMPARE(result.failed, failed);
        if (xml.contains("version=\"1\"") || !xml.contains("version"))
            QCOMPARE(m_log.newLines().filter("has unsupported version").size(), 1);
    }

    void fileRoundTripWritesOnlyWhatChanged()
    {
        const QString path = CustomColorsFile::filePath();
        // Negative numbers and the lowest hue are included on purpose, as both have to survive
        // being written as text.
        const QList<ColorData> colors{{true, -180, 100, 100}, {true, 45, -12, 100}};
        QVERIFY(CustomColorsFile::write(path, colors));
        const QByteArray written = readFile(path);
        QVERIFY(written.contains("<CustomColors version=\"2\">"));
        QVERIFY(written.indexOf("<Hue>45</Hue>") < written.indexOf("<Saturation>-12</Saturation>"));
        QVERIFY(!written.contains("100</L"));
        // The full comparison includes the last field. It is not in the file, so reading has to
        // fill in the same 100.
        QCOMPARE(CustomColorsFile::read(path).colors, colors);

        // A store writes only a changed list.
        writeFile(path, "<CustomColors version=\"2\"><Color><Hue>1</Hue><Saturation>2</Saturation></Color>"
                        "</CustomColors>");
        // Written without the XML declaration and line breaks that a file would normally have, so
        // comparing the bytes shows whether an unchanged list caused a rewrite.
        const QByteArray handWritten = readFile(path);
        CustomColorsFile::CStore store(path);
        QCOMPARE(hues(store.load()), QStringLiteral("1/2"));
        // save() returns whether it wrote. The list equals the one just loaded, so nothing is
        // written.
        QVERIFY(!store.save({{true, 1, 2, 100}}));
        QCOMPARE(readFile(path), handWritten);
        QVERIFY(store.save({{true, 1, 2, 100}, {true, 3, 4, 100}}));
        QCOMPARE(hues(CustomColorsFile::read(path).colors), QStringLiteral("1/2 3/4"));
    }

    // A file that did not load whole is kept, whatever is saved later.
    void aFileThatFailedToLoadIsKept_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("old version") << colorsXml(" version=\"1\"", {{"10", "20"}});
        QTest::newRow("broken") << QByteArray("<CustomColors version=\"2\"><Color><Hue>5</Hue>");
        // Well-formed, but over the limit of 20 colours. Saving the shortened list would throw
        // away the other five.
        QTest::newRow("25 colours") << colorsXml(" version=\"2\"", numberedColors(25));
    }
    void aFileThatFailedToLoadIsKept()
    {
        QFETCH(QByteArray, xml);
        const QString path = CustomColorsFile::filePath();
        writeFile(path, xml);
        CustomColorsFile::CStore store(path);
        // The store learns only by loading that the file must be kept, so load() has to come
        // before save().
        store.load();
        QVERIFY(store.isFileKept());
        m_log.newLines();
        // Refused even though the list differs from what was loaded; the log says so once.
        QVERIFY(!store.save({{true, 1, 2, 100}}));
        QCOMPARE(readFile(path), xml);
        QCOMPARE(m_log.newLines().filter("is kept").size(), 1);
    }

    // A pipe or a file of 2 GiB where the colours belong is neither read nor
    // waited on: it is named in the log, no colour comes of it, and it is
    // kept as it is when colours are saved.
    void whatIsNoColoursFileIsKeptUnread_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("named pipe") << true;
        QTest::newRow("2 GiB") << false;
    }
    void whatIsNoColoursFileIsKeptUnread()
    {
        QFETCH(bool, pipe);
        const QString path = CustomColorsFile::filePath();
        if (pipe) {
            // Opening a named pipe for reading normally waits for a writer, and there is none
            // here. A load that failed to look at the file type first would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile huge(path);
            // The cast comes before the shift, as 2 << 30 does not fit in a 32-bit int. Nothing is
            // written into the file; it is only extended to that size.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 30));
        }
        m_log.newLines();
        CustomColorsFile::CStore store(path);
        QVERIFY(store.load().isEmpty());
        QVERIFY(store.isFileKept());
        QCOMPARE(m_log.newLines().filter(QStringLiteral("The custom colours file %1 is skipped").arg(path)).size(), 1);
        QVERIFY(!store.save({{true, 1, 2, 100}}));
        // isFile() is false for a pipe, so this shows that saving did not put a regular file in
        // its place.
        QCOMPARE(QFileInfo(path).isFile(), !pipe);
        if (!pipe)
            QCOMPARE(QFileInfo(path).size(), qint64(2) << 30);
    }

    // 25 colours in the file: the first 20 are shown, there is no room for
    // another, and the file keeps all 25.
    void twentyFiveColoursShowTwenty()
    {
        const QString path = CustomColorsFile::filePath();
        const QByteArray xml = colorsXml(" version=\"2\"", numberedColors(25));
        writeFile(path, xml);
        {
            // The inner block ends the picker's life before the file is compared, so anything
            // written on destruction would be noticed too.
            CToningColorPicker picker;
            picker.init(QStringLiteral("Highlights"), QString());
            CColorComboBox* combo = picker.colorComboBox();
            QCOMPARE(CColorComboBox::customColors().size(), 20);
            // The last colour shown has index 19, which gives 19 * 7 - 90 = 43.
            QCOMPARE(CColorComboBox::customColors().last().hue, 19 * 7 - 90);
            combo->selectCell(0, 1);
            // The first cell of the custom rows is the one for adding a colour. With 20 colours
            // shown it is disabled and its tooltip gives the reason.
            const QModelIndex add = combo->tableModel()->index(Model::kFirstCustomRow, 0);
            QVERIFY(!add.data(Model::EnabledRole).toBool());
            QCOMPARE(add.data(Qt::ToolTipRole).toString(), QStringLiteral("No more available space"));
        }
        QCOMPARE(readFile(path), xml);
    }

    void toningValueNaming()
    {
        CToningColorPicker picker;
        picker.setCEParameter(CCEDualString("SplitToningHighlightsColor"));
        QSignalSpy changed(&picker, &CFriendlyButton::parameterChanged);
        QSignalSpy manual(&picker, &CFriendlyButton::valueChangedManually);
        picker.init(QStringLiteral("Highlights"), QString());
        QCOMPARE(picker.getValue(), QString());
        QCOMPARE(changed.size(), 0);

        picker.setValue(QStringLiteral("Iron"), false);
        QCOMPARE(picker.getValue(), QStringLiteral("Iron"));
        // Setting a value by name is announced to the engine, but it does not count as a change by
        // the user.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(1).toString(), QStringLiteral("Iron"));
        QCOMPARE(manual.size(), 0);
        QCOMPARE(picker.getSelectedColor().hue, -55);
        QCOMPARE(picker.getSelectedColor().saturation, -82);

        m_log.newLines();
        // "Custom" names no particular colour, so asking for it by value is logged and the picker
        // stays at Iron.
        picker.setValue(QStringLiteral("Custom"), true);
        QCOMPARE(m_log.newLines().filter("Custom item cannot be selected by value").size(), 1);
        QCOMPARE(picker.getValue(), QStringLiteral("Iron"));
        QCOMPARE(changed.size(), 0);

        // The sliders leave Iron and come back.
        auto provider = std::make_shared<CTestProvider>();
        // The provider already holds Iron's hue and saturation when it is attached, so attaching
        // it gives the picker no reason to leave Iron.
        provider->setColor(ColorData(true, -55, -82, 100));
        picker.setColorDataProvider(provider);
        // Only the hue differs from Iron, and that is enough to turn the value into "Custom". The
        // same two numbers bring the name back, with one announcement for each way.
        provider->setColor(ColorData(true, -40, -82, 100));
        QCOMPARE(picker.getValue(), QStringLiteral("Custom"));
        provider->setColor(ColorData(true, -55, -82, 100));
        QCOMPARE(picker.getValue(), QStringLiteral("Iron"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("Custom"));
        QCOMPARE(changed.at(1).at(1).toString(), QStringLiteral("Iron"));
        QCOMPARE(manual.size(), 0);

        // Picking the same cell twice: two manual changes, no announcement.
        QTableView* table = picker.colorComboBox()->tableView();
        // Emits the table's own signal, which takes the same path as a click by the user without
        // needing a visible popup.
        emit table->clicked(picker.colorComboBox()->tableModel()->index(0, 1));
        emit table->clicked(picker.colorComboBox()->tableModel()->index(0, 1));
        QCOMPARE(manual.size(), 2);
        QCOMPARE(changed.size(), 2);
    }

    void presetValues()
    {
        // Written before the picker is made, so that its combo starts with two stored colours.
        writeFile(CustomColorsFile::filePath(), colorsXml(" version=\"2\"", numberedColors(2)));
        CToningColorPicker picker;
        picker.setCEParameter(CCEDualString("SplitToningShadowsColor"));
        picker.init(QStringLiteral("Shadows"), QString());
        QSignalSpy changed(&picker, &CFriendlyButton::parameterChanged);
        QSignalSpy manual(&picker, &CFriendlyButton::valueChangedManually);
        const QHash<QString, QString> defaults{{"SplitToningShadowsColor", ""}};
        // The value is looked up under the picker's own parameter name, first in the preset and
        // otherwise in the defaults. Applying it counts as one manual change and leaves the picker
        // marked as changed.
        picker.setValueFromPresets(defaults, {{"SplitToningShadowsColor", "Sepia"}});
        QCOMPARE(picker.getValue(), QStringLiteral("Sepia"));
        QCOMPARE(manual.size(), 1);
        QVERIFY(picker.isChanged());

        // A preset's custom tone is the sliders' own colour, not a stored
        // one: "Custom", shown in the sliders' colour, kept through the
        // picker's state; the stored colours stay as they were.
        auto provider = std::make_shared<CTestProvider>();
        provider->setColor(ColorData(true, 25, 40, 100));
        picker.setColorDataProvider(provider);
        picker.setValueFromPresets(defaults, {{"SplitToningShadowsColor", "Custom"}});
        QCOMPARE(picker.getValue(), QStringLiteral("Custom"));
        QVERIFY(picker.colorComboBox()->isAddColorItemSelected());
        QCOMPARE(picker.getSelectedColor().hue, 25);
        QCOMPARE(picker.getSelectedColor().saturation, 40);
        QCOMPARE(CColorComboBox::customColors().size(), 2);
        // Still one: taking over the sliders' colour through "Custom" adds no further manual
        // change.
        QCOMPARE(manual.size(), 1);
        QVERIFY(picker.isChanged());
        {
            CToningColorPicker restored;
            restored.setCEParameter(CCEDualString("SplitToningShadowsColor"));
            restored.init(QStringLiteral("Shadows"), QString());
            // The new picker needs the provider before it reads the state, because this "Custom"
            // has no stored cell and gets its colour from the sliders.
            restored.setColorDataProvider(provider);
            restored.deserializeExclusive(picker.serializeExclusive());
            QCOMPARE(restored.getValue(), QStringLiteral("Custom"));
        }
        // A pick of a cell leaves it.
        picker.colorComboBox()->selectCell(0, 1);
        QVERIFY(!picker.colorComboBox()->isAddColorItemSelected());
        // A custom colour already chosen stays chosen.
        picker.colorComboBox()->selectCell(2, 2);
        // The same preset text leads to two outcomes. With a stored custom colour chosen, that
        // cell is kept; otherwise the cell for adding is selected in the sliders' colour.
        picker.setValueFromPresets(defaults, {{"SplitToningShadowsColor", "Custom"}});
        QCOMPARE(picker.colorComboBox()->currentModelIndex(), picker.colorComboBox()->tableModel()->index(2, 2));

        // The preset does not mention this parameter, so the default applies, which is empty, and
        // the picker no longer counts as changed.
        picker.setValueFromPresets(defaults, {});
        QCOMPARE(picker.getValue(), QString());
        QVERIFY(!picker.isChanged());
    }

    void stateIsNineBytes()
    {
        CToningColorPicker picker;
        picker.init(QStringLiteral("Highlights"), QString());
        picker.colorComboBox()->selectCell(0, 3);
        const QByteArray bytes = picker.serializeExclusive();
        // Four bytes for row 0, four for column 3, both with the high byte first as QDataStream
        // writes them, and one byte for the requested visibility.
        QCOMPARE(bytes, QByteArray::fromHex("000000000000000301"));

        CToningColorPicker other;
        other.init(QStringLiteral("Shadows"), QString());
        QSignalSpy manual(&other, &CFriendlyButton::valueChangedManually);
        other.deserializeExclusive(bytes);
        QCOMPARE(other.getValue(), QStringLiteral("Selenium"));
        QVERIFY(other.isRequestedVisible());
        QCOMPARE(manual.size(), 0);

        // Short bytes are logged; the picker keeps its colour and stays visible.
        for (const QByteArray& shortBytes : {QByteArray(), QByteArray::fromHex("00000000")}) {
            m_log.newLines();
            other.deserializeExclusive(shortBytes);
            QCOMPARE(m_log.newLines().filter("Toning picker state").size(), 1);
            QCOMPARE(other.getValue(), QStringLiteral("Selenium"));
            QVERIFY(other.isRequestedVisible());
        }
    }

    void addUndoRedo_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::newRow("hue 120") << 120 << 35;
        // Not through a colour of the toolkit, whose hue 180 comes back as -180.
        QTest::newRow("hue 180") << 180 << 35;
    }

    // Add, undo, redo: the colour comes back in its own cell, with its values.
    void addUndoRedo()
    {
        QFETCH(int, hue);
        QFETCH(int, saturation);
        const QString values = QStringLiteral("%1/%2").arg(hue).arg(saturation);
        CToningColorPicker picker;
        picker.init(QStringLiteral("Highlights"), QString());
        auto provider = std::make_shared<CTestProvider>();
        picker.setColorDataProvider(provider);
        CColorComboBox* combo = picker.colorComboBox();
        combo->selectCell(0, 2);
        CUndoController& undo = CUndoController::instance();
        undo.resetUndoStack();
        // Gives the stack a first entry, the state that undoing the added colour goes back to.
        undo.createUndoCommand(QStringLiteral("Image is opened"));

        QSignalSpy added(&picker, &CToningColorPicker::colorAdded);
        const QModelIndex addCell = combo->tableModel()->index(Model::kFirstCustomRow, 0);
        // The provider has not been given a colour yet, so the cell for adding has nothing to
        // store and the click stays without effect.
        emit combo->tableView()->clicked(addCell); // no provider colour: nothing
        QCOMPARE(added.size(), 0);
        QCOMPARE(CColorComboBox::customColors().size(), 0);

        provider->setColor(ColorData(true, hue, saturation, 100));
        emit combo->tableView()->clicked(addCell);
        QCOMPARE(added.size(), 1);
        QCOMPARE(undo.lastActionText(), QStringLiteral("Add custom color"));
        // The new colour goes into the cell right after the one for adding.
        const QModelIndex cell = combo->tableModel()->index(Model::kFirstCustomRow, 1);
        QCOMPARE(hues({colorAt(cell)}), values);
        // Adding a colour only stores it; the cell chosen before remains the current one.
        QCOMPARE(combo->currentModelIndex(), combo->tableModel()->index(0, 2));

        undo.undo();
        // Undo empties the cell and also takes the colour out of the shared list, which other
        // combos use.
        QVERIFY(!colorAt(cell).isValid());
        QCOMPARE(CColorComboBox::customColors().size(), 0);
        undo.redo();
        QCOMPARE(hues({colorAt(cell)}), values);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Custom color 1\nH:%1, S:%2").arg(hue).arg(saturation));
    }

    // Deleting the third custom colour and undoing puts it back third.
    void deleteUndo()
    {
        writeFile(CustomColorsFile::filePath(), colorsXml(" version=\"2\"", numberedColors(4)));
        CToningColorPicker picker;
        picker.init(QStringLiteral("Highlights"), QString());
        CColorComboBox* combo = picker.colorComboBox();
        CUndoController& undo = CUndoController::instance();
        undo.resetUndoStack();
        undo.createUndoCommand(QStringLiteral("Image is opened"));
        const QString before = hues(CColorComboBox::customColors());

        QSignalSpy removed(&picker, &CToningColorPicker::colorRemoved);
        // Opening a context menu can hold up the caller until the menu is closed. The call to
        // close it is queued beforehand, so the menu's own event loop can run it and the test goes
        // on.
        QMetaObject::invokeMethod(
            combo, [combo] { combo->contextMenu()->close(); }, Qt::QueuedConnection);
        // Column 0 holds the cell for adding, so the third stored colour is in column 3.
        const QModelIndex third = combo->tableModel()->index(Model::kFirstCustomRow, 3);
        // The position decides which colour the delete applies to, so the centre of that cell is
        // passed. The delete itself is then called directly, not through the menu entry.
        combo->onCustomContextMenuRequest(combo->tableView()->visualRect(third).center());
        combo->onItemDeleteTriggered();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(CColorComboBox::customColors().size(), 3);
        QCOMPARE(undo.lastActionText(), QStringLiteral("Delete custom color"));

        undo.undo();
        // Compares the whole list, so a colour put back at the end instead of in third place would
        // fail.
        QCOMPARE(hues(CColorComboBox::customColors()), before);
        QCOMPARE(third.data(Qt::ToolTipRole).toString().section('\n', 0, 0), QStringLiteral("Custom color 3"));
        undo.redo();
        QCOMPARE(CColorComboBox::customColors().size(), 3);
    }

    void resetIsOneNamedUndoStep()
    {
        auto* picker = new CToningColorPicker(&m_panel);
        // The undo step is named after the object name, as the text checked below shows:
        // "highlightsToning reset".
        picker->setObjectName(QStringLiteral("highlightsToning"));
        picker->setCEParameter(CCEDualString("SplitToningHighlightsColor"));
        picker->init(QStringLiteral("Highlights"), QString());
        picker->setValue(QStringLiteral("Gold"), false);
        CUndoController& undo = CUndoController::instance();
        undo.resetUndoStack();
        undo.createUndoCommand(QStringLiteral("Image is opened"));
        m_engine.state = "toned";
        const int before = undo.count();
        QSignalSpy changed(picker, &CFriendlyButton::parameterChanged);
        picker->reset();
        QCOMPARE(picker->getValue(), QString());
        QCOMPARE(changed.size(), 1);
        // A reset changes the value and announces it, yet must leave a single step, so one undo
        // takes the user back.
        QCOMPARE(undo.count(), before + 1);
        QCOMPARE(undo.lastActionText(), QStringLiteral("highlightsToning reset"));
        // Deleted by hand because its parent m_panel lives as long as the test object; otherwise
        // the picker would remain a child of the panel during later tests.
        delete picker;
    }

    void cellSizes()
    {
        CColorComboBox combo;
        combo.setCellsCustomSize(QSize(24, 24));
        // The icon is 8 smaller than the cell in both directions: 24 gives 16 and 30 gives 22. A
        // cell of 10 would leave 2, but the icon does not go below 4.
        QCOMPARE(combo.iconSize(), QSize(16, 16));
        QCOMPARE(combo.tableView()->columnWidth(3), 24);
        combo.setCellsCustomSize(QSize(10, 30));
        QCOMPARE(combo.iconSize(), QSize(4, 22));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_toningColors")};
    // The engine and the panel stand in for the real ones behind the undo controller and keep
    // their state from one test to the next.
    CFakeEngine m_engine;
    CFakePanel m_panel;
};

QOV_TEST_MAIN(CToningColorsTest)
#include "tst_toningColors.moc"
