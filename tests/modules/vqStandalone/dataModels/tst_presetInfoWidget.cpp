// The preset information panel and its history list: the table of modes (what
// each request, Ok, Cancel and Close leads to), what Ok sends, the name and
// creator fields, and the history page with its events fixture and paging
// across decades.

#include <buttonLooks.h>
#include <qovTestSupport.h>

#include <logCapture.h>

#include <dataModels/presetInfo/historyEventWidget.h>
#include <dataModels/presetInfo/presetInfoManager.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <keys/settingsKeys.h>
#include <linkButtons/vq5ToolButton.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetController.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextEdit>

#include <memory>

namespace {

// The same identifier is used in the store and in the preset file written by initTestCase(), so
// both describe one user preset.
const QString kUserId = QStringLiteral("{22222222-0000-0000-0000-000000000001}");

// "film" and "other" have texts. "noCorrection" has a row whose title and description are empty,
// which the mode table uses as the preset without a description.
const QByteArray kInfoFile = "<presets>"
                             "<preset id=\"film\"><title_en>Film</title_en><description_en>"
                             + QByteArray("<p>About the film</p>").toBase64()
                             + "</description_en></preset>"
                               "<preset id=\"other\"><title_en>Other</title_en><description_en>"
                             + QByteArray("<p>About the other</p>").toBase64()
                             + "</description_en></preset>"
                               "<preset id=\"noCorrection\"><title_en/><description_en/></preset>"
                               "</presets>";

// Writes through a CSettings object of its own, the way another part of the program would.
// settingsFollowTheBoxes() relies on the panel noticing such a change.
void setSetting(const char* key, const QVariant& value)
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(key), value);
}

// A key that was never written, or was removed, gives an invalid QVariant. The creator tests use
// that to tell "nothing saved" from an empty name.
QVariant setting(const char* key)
{
    return QOV_ztnv7::CSettings().value(QString::fromLatin1(key));
}

// A decade's events: title, description, picture and matching films per row.
QStandardItemModel* eventsModel(int count, QObject* parent, const QString& decade)
{
    // With a parent the model is deleted along with it, as CDecades uses it. With a null parent
    // the caller owns it, as historyListOfADecade() does.
    auto* model = new QStandardItemModel(parent);
    for (int n = 0; n < count; ++n) {
        auto* item = new QStandardItem;
        item->setData(QStringLiteral("%1 event %2").arg(decade).arg(n), HistoryEventRoles::kTitle);
        // 33 characters repeated 20 times give 660, too long for the space of one list item, so
        // the item has to cut the text it shows.
        item->setData(QStringLiteral("A long account of what happened. ").repeated(20),
                      HistoryEventRoles::kDescription);
        QPixmap picture(120, 72);
        picture.fill(Qt::darkCyan);
        item->setData(picture, HistoryEventRoles::kThumbnail);
        // The number of films grows with the row: mid(0, n + 1) gives one film for row 0, two for
        // row 1 and three for row 2. The button checks in historyListOfADecade() depend on these
        // counts.
        item->setData(
            QStringList{QStringLiteral("KodakTriX400"), QStringLiteral("IlfordHP5"), QStringLiteral("AgfaAPX25")}.mid(
                0, n + 1),
            HistoryEventRoles::kFilmIds);
        model->appendRow(item);
    }
    return model;
}

// The name is long on purpose, so that it does not fit a narrow film button, and it contains the
// identifier, so each film still gets a name of its own.
QString filmName(const QString& id)
{
    return QStringLiteral("A film with a rather long display name (%1)").arg(id);
}

// Decade rows as the time machine gives them: the name and the events model.
class CDecades : public QObject
{
public:
    // Builds three decades with 3, 2 and 3 events and then answers the panel's paging requests.
    // The different count in the middle shows whether the list was really replaced when the decade
    // changed.
    explicit CDecades(PresetInfoWidget& panel)
        : m_panel(panel)
    {
        for (const QString& name : {QStringLiteral("1950's"), QStringLiteral("1960's"), QStringLiteral("1970's")}) {
            auto* row = new QStandardItem(name);
            row->setData(name, Qt::UserRole + 1);
            // The events model travels in the row as a QObject pointer under UserRole + 4, next to
            // the name under UserRole + 1. These are the places the panel reads a decade from, so
            // the numbers must agree with it. The models are children of this object and live as
            // long as it does.
            row->setData(
                QVariant::fromValue<QObject*>(eventsModel(name == QStringLiteral("1960's") ? 2 : 3, this, name)),
                Qt::UserRole + 4);
            m_model.appendRow(row);
        }
        // Passing this as the context ends both connections when the object is deleted, so a
        // request from the panel cannot reach a deleted CDecades.
        connect(&panel, &PresetInfoWidget::requestNextDecade, this, [this] { step(1); });
        connect(&panel, &PresetInfoWidget::requestPreviousDecade, this, [this] { step(-1); });
    }
    QModelIndex decade(int row) const { return m_model.index(row, 0); }
    // The row of the decade last paged to. It starts at 0, which fits the tests because they open
    // decade 0 first; opening a decade directly does not change it.
    int current = 0;

private:
    void step(int by)
    {
        // Adding the row count keeps the sum from going negative, since % in C++ keeps the sign.
        // Back from row 0 gives (0 - 1 + 3) % 3 = 2, and on from row 2 gives (2 + 1 + 3) % 3 = 0.
        current = (current + by + m_model.rowCount()) % m_model.rowCount();
        // Answers the request within the same call, so the panel has the new events by the time
        // its signal returns.
        m_panel.updateHistoryEvents(decade(current));
    }
    // Only a reference, so this object has to be deleted before the panel; cleanup() keeps that
    // order.
    PresetInfoWidget& m_panel;
    QStandardItemModel m_model;
};

} // namespace

// The store is built once and shared by the tests, while the panel and the decades are made anew
// for each one. A test that changes the shared preset therefore has to put it back.
class TestPresetInfoWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modeTable_data();
    void modeTable();
    void followsTheSelectionOnlyWhileShowingInformation();
    void okInModifyModeSendsWhatChanged_data();
    void okInModifyModeSendsWhatChanged();
    void okInCreateModeAndTheCreator();
    void nameAndCreatorFields();
    void renameInTheFilmStripIsNotSentAgain();
    void settingsFollowTheBoxes();

    void requestsReachThePresetController();

    void historyListOfADecade();
    void historyPagingAcrossDecades();
    void historyPageFollowsItsSetting();
    void checkBoxesShowTheirWholeText();
    void buttonsShowHoverAndPressedLooks_data();
    void buttonsShowHoverAndPressedLooks();

private:
    void act(const QString& step);

    QovTest::CLogCapture m_log{QStringLiteral("tst_presetInfoWidget")};
    // Declared before the panel, and so destroyed after it, because the panel is given a reference
    // to this store.
    std::unique_ptr<CPresetInfoManager> m_store;
    std::unique_ptr<PresetInfoWidget> m_panel;
    std::unique_ptr<CDecades> m_decades;
};

void TestPresetInfoWidget::initTestCase()
{
    m_log.start();
    // The store must find its file when it is built, so the file is written first and a failed
    // write stops the run here.
    const QString info = QovTest::scratchFolder(QStringLiteral("info")) + QStringLiteral("/presetInfo.xml");
    QVERIFY(QovTest::writeFile(info, kInfoFile));
    m_store = std::make_unique<CPresetInfoManager>(info, QStringLiteral("en"));
    PresetIdCard card{QStringLiteral("Ann"),
                      QStringLiteral("Warm evening light"),
                      QDateTime(QDate(2020, 3, 1), QTime(9, 0), Qt::UTC),
                      {QStringLiteral("Custom")}};
    // The last argument marks the row as a user preset. That flag decides whether the panel offers
    // its modify button.
    m_store->addPresetInfo(kUserId, QStringLiteral("My look"), card, true);
    // The preset file repeats the identifier, name, date, creator and description given to the
    // store above. Change them together, or the tests would work with two versions of one preset.
    const QString preset =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Preset><Presets>"
                       "<Preset id=\"%1\" name=\"My look\" type=\"Custom\" version=\"6\">"
                       "<Tags><Tag name=\"Custom\"/></Tags>"
                       "<IDCard date=\"2020-03-01T09:00:00Z\" creator=\"Ann\"><![CDATA[Warm evening light]]></IDCard>"
                       "<Param name=\"PresetType\" value=\"ColorPreset\"/></Preset></Presets>")
            .arg(kUserId);
    QVERIFY(QovTest::writeFile(QOV_ztnv7::CStorageLocation::getPresetDir() + QStringLiteral("/My look.preset"),
                               preset.toUtf8()));
}

void TestPresetInfoWidget::init()
{
    // Tests switch these settings off and save a creator, so each one starts from the same state
    // again. This comes before the panel is built, so its boxes start out checked.
    setSetting(ApplicationSettingsKeys::kShowPresetInfo, true);
    setSetting(ApplicationSettingsKeys::kShowHistoricalInfo, true);
    // Removed rather than set to an empty text: with no saved name the panel proposes "Me", which
    // okInCreateModeAndTheCreator() expects at its start.
    QOV_ztnv7::CSettings().remove(QString::fromLatin1(FilmStripSettingsKeys::kPresetInfoCreator));
    m_panel = std::make_unique<PresetInfoWidget>(*m_store, nullptr);
    m_panel->resize(280, 766);
    m_panel->setFilmNameProvider(filmName);
    // Must follow the panel, because the constructor connects to its signals.
    m_decades = std::make_unique<CDecades>(*m_panel);
}

void TestPresetInfoWidget::cleanup()
{
    // The decades go first: they hold a reference to the panel, and the panel's history list may
    // still point into their models.
    m_decades.reset();
    m_panel.reset();
}

// Turns one word of the mode table into the action a user or another part of the program would
// take, mostly a click on the real button found by its object name. An unknown word fails the
// test, but QFAIL returns only from this function, so the caller goes on to its next line.
void TestPresetInfoWidget::act(const QString& step)
{
    PresetInfoWidget& panel = *m_panel;
    if (step.startsWith(QLatin1String("show:")))
        panel.showRequest(step.mid(5));
    else if (step == QLatin1String("modify"))
        panel.findChild<QAbstractButton*>(QStringLiteral("pbModifyDescription"))->click();
    else if (step == QLatin1String("create"))
        panel.showCreateMode(QStringLiteral("New look"), QString());
    else if (step == QLatin1String("cancel"))
        panel.findChild<QPushButton*>(QStringLiteral("pbCancel"))->click();
    else if (step == QLatin1String("rename")) {
        // Changes the name before pressing Ok, so that Ok has something to send. The plain "ok"
        // step below leaves the fields as they are.
        panel.findChild<QLineEdit*>(QStringLiteral("lePresetName"))->setText(QStringLiteral("Renamed"));
        panel.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
    } else if (step == QLatin1String("ok"))
        panel.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
    else if (step == QLatin1String("decade"))
        panel.showHistoryEvents(m_decades->decade(0));
    else if (step == QLatin1String("close"))
        panel.findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
    else if (step == QLatin1String("closeHistory"))
        panel.findChild<QAbstractButton*>(QStringLiteral("closeButtonHistory"))->click();
    else if (step == QLatin1String("hideHistory"))
        QMetaObject::invokeMethod(&panel, "onHideHistoryInfoRequest");
    else if (step == QLatin1String("autoShowOff"))
        setSetting(ApplicationSettingsKeys::kShowPresetInfo, false);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

void TestPresetInfoWidget::modeTable_data()
{
    // Each row lists the steps and then the state they must end in: the stack of modes, whether
    // the panel is shown, and the page inside it. In the stack 0 is information, 1 create, 2
    // modify and 3 history, with the current mode last.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("stack");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("page");
    const QList<int> none;
    QTest::newRow("show a described preset") << QStringList{"show:film"} << QList<int>{0} << true << "wPageInfo";
    // A second request for the preset already shown works as a switch and closes the panel. A
    // request for a different one, in the next row, only changes the content.
    QTest::newRow("same preset again closes") << QStringList{"show:film", "show:film"} << none << false << "wPageInfo";
    QTest::newRow("another preset replaces")
        << QStringList{"show:film", "show:other"} << QList<int>{0} << true << "wPageInfo";
    // The preset has a row in the store but no texts, so the request does not open the panel. If
    // information is already open, the same request closes it, as the row below shows.
    QTest::newRow("no description never opens") << QStringList{"show:noCorrection"} << none << false << "wPageInfo";
    QTest::newRow("no description closes information")
        << QStringList{"show:film", "show:noCorrection"} << none << false << "wPageInfo";
    // Modify is put on top of information, which gives {0, 2}. Cancel takes it off again and
    // information reappears, as the next row shows.
    QTest::newRow("modify") << QStringList{"show:" + kUserId, "modify"} << QList<int>{0, 2} << true << "wPageEdit";
    QTest::newRow("modify, cancel") << QStringList{"show:" + kUserId, "modify", "cancel"} << QList<int>{0} << true
                                    << "wPageInfo";
    QTest::newRow("modify, rename") << QStringList{"show:" + kUserId, "modify", "rename"} << QList<int>{0} << true
                                    << "wPageInfo";
    QTest::newRow("create") << QStringList{"create"} << QList<int>{1} << true << "wPageEdit";
    // Nothing lies under create, so cancelling leaves an empty stack and a hidden panel. The edit
    // page stays the current one inside it, since hiding does not change the page.
    QTest::newRow("create, cancel") << QStringList{"create", "cancel"} << none << false << "wPageEdit";
    // Ok does not just leave create mode: information takes its place, so the new preset is shown
    // straight away.
    QTest::newRow("create, ok") << QStringList{"create", "ok"} << QList<int>{0} << true << "wPageInfo";
    // With automatic showing off, the stack still ends at information and the page is switched,
    // but the panel hides. This is the one row where the stack has an entry although nothing is
    // shown.
    QTest::newRow("create, ok, auto-show off")
        << QStringList{"autoShowOff", "create", "ok"} << QList<int>{0} << false << "wPageInfo";
    // History also goes on top of what was there, giving {0, 3}. Closing it or hiding it from
    // outside uncovers the information page again, as the two rows below show.
    QTest::newRow("decade over information")
        << QStringList{"show:film", "decade"} << QList<int>{0, 3} << true << "wPageHistory";
    QTest::newRow("history closed") << QStringList{"show:film", "decade", "closeHistory"} << QList<int>{0} << true
                                    << "wPageInfo";
    QTest::newRow("history hidden by the strip")
        << QStringList{"show:film", "decade", "hideHistory"} << QList<int>{0} << true << "wPageInfo";
    QTest::newRow("close information") << QStringList{"show:film", "close"} << none << false << "wPageInfo";
}

void TestPresetInfoWidget::modeTable()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, stack);
    QFETCH(bool, shown);
    QFETCH(QString, page);
    for (const QString& step : steps)
        act(step);
    QCOMPARE(m_panel->modeStack(), stack);
    // Checked for hidden panels too, because the page left behind is what would be seen first when
    // the panel is shown again.
    QCOMPARE(m_panel->findChild<QStackedWidget*>(QStringLiteral("swMode"))->currentWidget()->objectName(), page);
    if (shown) {
        QVERIFY(m_panel->isVisible());
        QCOMPARE(m_panel->currentMode(), stack.last());
    } else {
        // Waits with the event loop running, because the panel need not be hidden yet when the
        // last step returns.
        QTRY_VERIFY(!m_panel->isVisible());
        // A hidden panel reports -1 and no preset, even when the stack still holds 0, as in the
        // row with automatic showing off.
        QCOMPARE(m_panel->currentMode(), -1);
        QVERIFY(m_panel->currentPresetId().isEmpty());
    }
}

void TestPresetInfoWidget::followsTheSelectionOnlyWhileShowingInformation()
{
    PresetInfoWidget& panel = *m_panel;
    auto* title = panel.findChild<QTextEdit*>(QStringLiteral("teTitle"));
    // The panel has not been opened yet. A new selection must neither open it nor fill in a title
    // behind the scenes.
    panel.onCurrentPresetChanged(QStringLiteral("film"));
    QVERIFY(!panel.isVisible());
    QVERIFY(title->toPlainText().isEmpty());

    panel.showRequest(QStringLiteral("film"));
    panel.onCurrentPresetChanged(QStringLiteral("other"));
    QCOMPARE(title->toPlainText(), QStringLiteral("Other"));
    QCOMPARE(panel.currentPresetId(), QStringLiteral("other"));
    // The modify button only for a user preset.
    QVERIFY(panel.findChild<QWidget*>(QStringLiteral("wModifyButtonContainer"))->isHidden());
    // isHidden() looks at the container's own state, whereas isVisible() would also depend on its
    // parents.
    panel.onCurrentPresetChanged(kUserId);
    QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("wModifyButtonContainer"))->isHidden());

    // On the history page the selection changes nothing.
    panel.showHistoryEvents(m_decades->decade(0));
    panel.onCurrentPresetChanged(QStringLiteral("film"));
    // The panel still remembers the user preset chosen before, so closing the history brings that
    // one back and not "film", which was selected in the meantime.
    QCOMPARE(panel.currentPresetId(), kUserId);
    QCOMPARE(panel.currentMode(), int(PresetInfoWidget::HistoryMode));

    // showRequestIfHidden does nothing while information shows.
    panel.findChild<QAbstractButton*>(QStringLiteral("closeButtonHistory"))->click();
    // Unlike showRequest(), which would switch to "film", this request gives way to information
    // that is already on screen.
    panel.showRequestIfHidden(QStringLiteral("film"));
    QCOMPARE(panel.currentPresetId(), kUserId);

    // The store's change of the shown preset refreshes it.
    m_store->updatePresetInfo(kUserId, QStringLiteral("My look, renamed"),
                              {QStringLiteral("Ann"), QString(), QDateTime(), {}});
    QCOMPARE(title->toPlainText(), QStringLiteral("My look, renamed"));
    // Puts the name and description back. The store outlives this test, and
    // okInModifyModeSendsWhatChanged() starts from "My look" and "Warm evening light".
    m_store->updatePresetInfo(kUserId, QStringLiteral("My look"),
                              {QStringLiteral("Ann"), QStringLiteral("Warm evening light"), QDateTime(), {}});
}

void TestPresetInfoWidget::okInModifyModeSendsWhatChanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The last two columns are the number of signals expected after Ok: one for a changed card and
    // one for a changed name, counted separately.
    QTest::addColumn<int>("modified");
    QTest::addColumn<int>("renamed");
    QTest::newRow("only the name") << "Other name"
                                   << "Warm evening light" << 0 << 1;
    QTest::newRow("only the description") << "My look"
                                          << "Cold morning" << 1 << 0;
    QTest::newRow("both") << "Other name"
                          << "Cold morning" << 1 << 1;
    // With nothing changed Ok sends neither signal, so the preset is not written again, but the
    // panel still returns to information.
    QTest::newRow("nothing") << "My look"
                             << "Warm evening light" << 0 << 0;
}

void TestPresetInfoWidget::okInModifyModeSendsWhatChanged()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, modified);
    QFETCH(int, renamed);
    PresetInfoWidget& panel = *m_panel;
    // The spies must exist before the steps below, since a spy records only what is sent after it
    // was made.
    QSignalSpy aboutToModify(&panel, &PresetInfoWidget::presetAboutToBeModified);
    QSignalSpy modifySpy(&panel, &PresetInfoWidget::modifyPresetCard);
    QSignalSpy renameSpy(&panel, &PresetInfoWidget::renamePreset);
    // The modify button works on the preset being shown, so the user preset has to be opened
    // first.
    act(QStringLiteral("show:") + kUserId);
    act(QStringLiteral("modify"));
    // Sent on entering modify mode, before anything was edited, so listeners can prepare before a
    // later change arrives.
    QCOMPARE(aboutToModify.count(), 1);
    auto* nameField = panel.findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    auto* creatorField = panel.findChild<QLineEdit*>(QStringLiteral("leCreator"));
    QCOMPARE(nameField->text(), QStringLiteral("My look"));
    QCOMPARE(creatorField->text(), QStringLiteral("Ann"));
    // The fields must be filled from the card before they are edited, because Ok compares them
    // with these starting values to decide what to send.
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("lbCreationYear"))->text(), QStringLiteral("Creation year: 2020"));
    nameField->setText(name);
    panel.findChild<QPlainTextEdit*>(QStringLiteral("pteDescription"))->setPlainText(description);
    act(QStringLiteral("ok"));
    QCOMPARE(modifySpy.count(), modified);
    QCOMPARE(renameSpy.count(), renamed);
    // The rename carries the identifier, the new name and the old name, in that order. The
    // identifier comes along because names can change, so they do not identify a preset.
    if (renamed) {
        QCOMPARE(renameSpy.at(0).at(0).toString(), kUserId);
        QCOMPARE(renameSpy.at(0).at(1).toString(), name);
        QCOMPARE(renameSpy.at(0).at(2).toString(), QStringLiteral("My look"));
    }
    if (modified) {
        // The card is the third argument. It holds all its fields and not only the edited one, so
        // the unchanged creator "Ann" must still be in it.
        const auto card = modifySpy.at(0).at(2).value<PresetIdCard>();
        QCOMPARE(card.description, description);
        QCOMPARE(card.creator, QStringLiteral("Ann"));
        QVERIFY(!card.date.isValid()); // the preset library stamps it
    }
    QCOMPARE(panel.currentMode(), int(PresetInfoWidget::InfoMode));
}

void TestPresetInfoWidget::okInCreateModeAndTheCreator()
{
    PresetInfoWidget& panel = *m_panel;
    QSignalSpy createSpy(&panel, &PresetInfoWidget::createPreset);
    auto* creator = panel.findChild<QLineEdit*>(QStringLiteral("leCreator"));

    // Nothing saved: "Me" is proposed, and Ok with "Me" keeps what was saved (nothing).
    act(QStringLiteral("create"));
    // init() removed the saved creator, so "Me" is the proposal and not a value from the settings.
    QCOMPARE(creator->text(), QStringLiteral("Me"));
    act(QStringLiteral("ok"));
    QCOMPARE(createSpy.count(), 1);
    QCOMPARE(createSpy.at(0).at(0).toString(), QStringLiteral("New look"));
    QCOMPARE(createSpy.at(0).at(1).value<PresetIdCard>().creator, QStringLiteral("Me"));
    QVERIFY(!setting(FilmStripSettingsKeys::kPresetInfoCreator).isValid());

    // A name of one's own is saved and proposed next time.
    act(QStringLiteral("create"));
    creator->setText(QStringLiteral("Bea"));
    act(QStringLiteral("ok"));
    // The name is saved by Ok and not while it is typed, so a cancelled edit would not be the one
    // checked here.
    QCOMPARE(setting(FilmStripSettingsKeys::kPresetInfoCreator).toString(), QStringLiteral("Bea"));
    QCOMPARE(PresetInfoWidget::savedCreatorName(), QStringLiteral("Bea"));
    act(QStringLiteral("create"));
    QCOMPARE(creator->text(), QStringLiteral("Bea"));

    // "Me" leaves the saved name; an empty creator removes it and sends "Me".
    creator->setText(QStringLiteral("Me"));
    act(QStringLiteral("ok"));
    // The card was sent with "Me" this time, but the setting keeps "Bea", so using "Me" once does
    // not forget the name.
    QCOMPARE(setting(FilmStripSettingsKeys::kPresetInfoCreator).toString(), QStringLiteral("Bea"));
    act(QStringLiteral("create"));
    creator->clear();
    act(QStringLiteral("ok"));
    QVERIFY(!setting(FilmStripSettingsKeys::kPresetInfoCreator).isValid());
    // Four presets have been created by now, so last() picks the one made with the empty field.
    // The creator sent is "Me" although the field itself was empty.
    QCOMPARE(createSpy.last().at(1).value<PresetIdCard>().creator, QStringLiteral("Me"));
}

void TestPresetInfoWidget::nameAndCreatorFields()
{
    PresetInfoWidget& panel = *m_panel;
    act(QStringLiteral("create"));
    auto* name = panel.findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    auto* ok = panel.findChild<QPushButton*>(QStringLiteral("pbOk"));
    QVERIFY(ok->isEnabled());
    // A preset needs a name, so Ok is switched off as soon as the field is empty and on again with
    // the first accepted character.
    name->clear();
    QVERIFY(!ok->isEnabled());

    // Typed text goes through the validator: no slash or colon, at most 100 characters.
    name->setFocus();
    // The keys are sent one at a time, and a refused character is simply left out while the rest
    // is kept: "a/b:c" becomes "abc". setText() would not do here, because it does not go through
    // the validator.
    QTest::keyClicks(name, QStringLiteral("a/b:c"));
    QCOMPARE(name->text(), QStringLiteral("abc"));
    QVERIFY(ok->isEnabled());
    name->clear();
    // Of the 120 keys the first 100 are accepted and the other 20 have no effect.
    QTest::keyClicks(name, QString(120, QLatin1Char('x')));
    QCOMPARE(name->text().size(), 100);

    auto* creator = panel.findChild<QLineEdit*>(QStringLiteral("leCreator"));
    // This limit is the field's maximum length, which applies to setText() as well: 30 characters
    // are cut to 15.
    creator->setText(QString(30, QLatin1Char('c')));
    QCOMPARE(creator->text().size(), 15);

    // Focusing the creator while it shows "Me" selects it, once the focus change is handled.
    creator->setText(QStringLiteral("Me"));
    // Clears any selection first, so the one found below can come only from the focus change.
    creator->deselect();
    panel.activateWindow();
    // A field receives focus only in an active window, so the test waits for that before it sets
    // the focus.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    creator->setFocus();
    // The selection is made after the focus event, so it is not there yet when setFocus() returns.
    // Made earlier, it could be undone by the field's own focus handling.
    QTRY_COMPARE(creator->selectedText(), QStringLiteral("Me"));
}

void TestPresetInfoWidget::renameInTheFilmStripIsNotSentAgain()
{
    PresetInfoWidget& panel = *m_panel;
    QSignalSpy renameSpy(&panel, &PresetInfoWidget::renamePreset);
    act(QStringLiteral("show:") + kUserId);
    act(QStringLiteral("modify"));
    // The name is being typed in the film strip while this panel is editing the same preset. The
    // field follows each text, though the last argument is still false.
    panel.onSyncTitleChanged(QStringLiteral("Typed in the strip"), kUserId, false);
    auto* name = panel.findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    QCOMPARE(name->text(), QStringLiteral("Typed in the strip"));
    // With true as the last argument the new name also becomes the one Ok compares with, so it no
    // longer counts as a change made in this panel.
    panel.onSyncTitleChanged(QStringLiteral("Renamed in the strip"), kUserId, true);
    // A title for another identifier must leave the field alone, which the next check confirms.
    panel.onSyncTitleChanged(QStringLiteral("Another preset"), QStringLiteral("other"), true);
    QCOMPARE(name->text(), QStringLiteral("Renamed in the strip"));
    act(QStringLiteral("ok"));
    // The field differs from the original "My look", but the strip has already renamed the preset.
    // A second request for the same name would be wrong, so none is sent.
    QCOMPARE(renameSpy.count(), 0);

    m_log.newLines();
    // An empty identifier cannot belong to a preset, so it is reported in the log.
    panel.onSyncTitleChanged(QStringLiteral("x"), QString(), true);
    QCOMPARE(m_log.countNew(QStringLiteral("Bug!!!")), 1);
}

void TestPresetInfoWidget::settingsFollowTheBoxes()
{
    PresetInfoWidget& panel = *m_panel;
    auto* autoShow = panel.findChild<QCheckBox*>(QStringLiteral("autoShow"));
    auto* autoShowHistory = panel.findChild<QCheckBox*>(QStringLiteral("autoShowHistoryEvent"));
    // Both boxes start from the settings that init() switched on before it built the panel.
    QVERIFY(autoShow->isChecked() && autoShowHistory->isChecked());
    autoShow->setChecked(false);
    QCOMPARE(setting(ApplicationSettingsKeys::kShowPresetInfo).toBool(), false);
    // A change made elsewhere (the preferences dialog) shows at once.
    setSetting(ApplicationSettingsKeys::kShowHistoricalInfo, false);
    // No event loop runs between the write and this check, so the panel has to react within the
    // call that changes the setting.
    QVERIFY(!autoShowHistory->isChecked());
    // This switches on the setting that the box itself turned off above, so the link is shown to
    // work in both directions for the same key.
    setSetting(ApplicationSettingsKeys::kShowPresetInfo, true);
    QVERIFY(autoShow->isChecked());
}

void TestPresetInfoWidget::requestsReachThePresetController()
{
    // A panel that lets the test ask whether its signals are connected.
    class CPanelProbe : public PresetInfoWidget
    {
    public:
        using PresetInfoWidget::PresetInfoWidget;
        using QObject::isSignalConnected;
    };
    // The shared m_panel cannot be asked, because isSignalConnected() is protected in QObject.
    // This small subclass makes it public, so the test needs a panel of its own.
    CPanelProbe panel(*m_store, nullptr);
    // A generic lambda, since the signals have different argument lists and therefore different
    // pointer types.
    const auto connected = [&](auto signal) { return panel.isSignalConnected(QMetaMethod::fromSignal(signal)); };
    // Checked before connecting as well, otherwise the checks below could succeed because of a
    // connection the panel had made itself.
    QVERIFY(!connected(&PresetInfoWidget::createPreset));
    // The test looks only at whether the links exist. It sends no request, so the controller does
    // not create or rename anything.
    connectToPresetController(&panel, CPresetController::instance());
    QVERIFY(connected(&PresetInfoWidget::createPreset));
    QVERIFY(connected(&PresetInfoWidget::modifyPresetCard));
    QVERIFY(connected(&PresetInfoWidget::renamePreset));
}

void TestPresetInfoWidget::historyListOfADecade()
{
    HistoryEventWidget list;
    QSignalSpy films(&list, &HistoryEventWidget::filmClicked);
    QSignalSpy clicks(&list, &HistoryEventWidget::historyItemClicked);
    QStandardItemModel empty;
    // A decade without events is allowed and gives an empty list. The film name function is passed
    // along because the events hold identifiers only.
    list.setEvents(&empty, filmName);
    QCOMPARE(list.count(), 0);

    std::unique_ptr<QStandardItemModel> events(eventsModel(3, nullptr, QStringLiteral("1950's")));
    // The same list is filled a second time, as happens when the decade changes, and must then
    // hold just the new events.
    list.setEvents(events.get(), filmName);
    QCOMPARE(list.count(), 3);
    const auto itemAt = [&](int row) { return qobject_cast<HistoryEventWidgetItem*>(list.itemWidget(list.item(row))); };
    // The last event has no separator.
    QVERIFY(!itemAt(0)->findChild<QWidget*>(QStringLiteral("separatorWidget"))->isHidden());
    QVERIFY(itemAt(2)->findChild<QWidget*>(QStringLiteral("separatorWidget"))->isHidden());

    // Three films: two elided buttons and one with the whole name; two films: both elided.
    const auto buttonsOf = [](HistoryEventWidgetItem* item) { return item->findChildren<QPushButton*>(); };
    // The item also contains buttons that are not films, such as the picture. Film buttons are
    // recognised by their "FilmId" property, so the others are taken out before counting.
    QList<QPushButton*> three = buttonsOf(itemAt(2));
    three.removeIf([](QPushButton* b) { return !b->property("FilmId").isValid(); });
    QCOMPARE(three.size(), 3);
    // The tool tip carries the whole name on every film button, so nothing is lost where the text
    // on the button ends in an ellipsis. Of the three, the one for AgfaAPX25 has room for its full
    // name.
    for (QPushButton* button : three) {
        const QString id = button->property("FilmId").toString();
        QCOMPARE(button->toolTip(), filmName(id));
        if (id == QLatin1String("AgfaAPX25"))
            QCOMPARE(button->text(), filmName(id));
        else
            QVERIFY(button->text().endsWith(QChar(0x2026)));
    }
    // Row 1 has two films. Here the texts are measured in pixels with the button's own font, since
    // the ellipsis alone would not prove that they fit.
    QList<QPushButton*> two = buttonsOf(itemAt(1));
    two.removeIf([](QPushButton* b) { return !b->property("FilmId").isValid(); });
    QCOMPARE(two.size(), 2);
    for (QPushButton* button : two)
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text())
                <= HistoryEventWidgetItem::kFilmButtonTextWidth);

    // The click must pass on the film's identifier and not the text on the button, which may have
    // been shortened.
    three.first()->click();
    QCOMPARE(films.count(), 1);
    QCOMPARE(films.at(0).at(0).toString(), three.first()->property("FilmId").toString());
    // A click on the picture reports an index of the events model given to setEvents(), so the
    // receiver can read title, description and picture straight from it.
    itemAt(1)->findChild<QPushButton*>(QStringLiteral("image"))->click();
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toModelIndex(), events->index(1, 0));
    // The full description stays on the label; the shown one is cut.
    auto* description = itemAt(0)->findChild<QLabel*>(QStringLiteral("description"));
    // The label keeps the uncut text in a property, so the full account is still at hand after the
    // shown one was shortened.
    QCOMPARE(description->property("FullDescription").toString(),
             events->index(0, 0).data(HistoryEventRoles::kDescription).toString());
    QVERIFY(description->text().size() < description->property("FullDescription").toString().size());
}

void TestPresetInfoWidget::historyPagingAcrossDecades()
{
    PresetInfoWidget& panel = *m_panel;
    HistoryEventWidget* list = panel.historyEventWidget();
    // A step to another event is reported through the same signal as a click on it, so this spy
    // follows the whole walk through the decades.
    QSignalSpy clicks(list, &HistoryEventWidget::historyItemClicked);
    panel.showHistoryEvents(m_decades->decade(0));
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("decade"))->text(), QStringLiteral("1950's"));
    QCOMPARE(list->count(), 3);

    m_log.newLines();
    // Paging starts from the event that was opened last. None has been opened yet, so the call
    // only leaves a message in the log.
    panel.onNextImageClicked();
    QCOMPARE(m_log.countNew(QStringLiteral("No image has been open")), 1);

    // Open the last event of the 1950's, then step on: the 1960's open at their first event.
    auto* last = qobject_cast<HistoryEventWidgetItem*>(list->itemWidget(list->item(2)));
    last->findChild<QPushButton*>(QStringLiteral("image"))->click();
    // Row 2 is the last of the 1950's, so the panel asks for the next decade. CDecades answers at
    // once with the 1960's, and the panel then opens their first event, all within this call.
    panel.onNextImageClicked();
    QCOMPARE(m_decades->current, 1);
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("decade"))->text(), QStringLiteral("1960's"));
    QCOMPARE(clicks.last().at(0).toModelIndex().data(HistoryEventRoles::kTitle).toString(),
             QStringLiteral("1960's event 0"));
    // Inside a decade the step just moves to the next row. The 1960's have two events, so this is
    // their last.
    panel.onNextImageClicked();
    QCOMPARE(clicks.last().at(0).toModelIndex().data(HistoryEventRoles::kTitle).toString(),
             QStringLiteral("1960's event 1"));
    // Back twice: the first event, then the last event of the 1950's.
    panel.onPrevImageClicked();
    // The second step leaves row 0, which asks for the previous decade. Going backwards the new
    // decade opens at its last event, so the walk continues without a jump.
    panel.onPrevImageClicked();
    QCOMPARE(m_decades->current, 0);
    QCOMPARE(clicks.last().at(0).toModelIndex().data(HistoryEventRoles::kTitle).toString(),
             QStringLiteral("1950's event 2"));
    // From the first decade back wraps to the last.
    panel.onPrevImageClicked();
    panel.onPrevImageClicked();
    // Three steps from event 2 of the 1950's: the first two reach events 1 and 0, and the third
    // crosses into the previous decade.
    panel.onPrevImageClicked();
    // The step from decade 0 gives (0 - 1 + 3) % 3 = 2, the 1970's, which open at their last
    // event, row 2.
    QCOMPARE(m_decades->current, 2);
    QCOMPARE(clicks.last().at(0).toModelIndex().data(HistoryEventRoles::kTitle).toString(),
             QStringLiteral("1970's event 2"));
}

void TestPresetInfoWidget::historyPageFollowsItsSetting()
{
    PresetInfoWidget& panel = *m_panel;
    // Unchecking the box stores the setting, and the request below must respect it: the panel
    // stays hidden and no mode is put on the stack.
    panel.findChild<QCheckBox*>(QStringLiteral("autoShowHistoryEvent"))->setChecked(false);
    panel.showHistoryEvents(m_decades->decade(0));
    QVERIFY(!panel.isVisible());
    QVERIFY(panel.modeStack().isEmpty());
    // An index that points to no decade has no events to show, so it must leave the stack empty
    // too.
    panel.showHistoryEvents(QModelIndex());
    QVERIFY(panel.modeStack().isEmpty());
}

void TestPresetInfoWidget::checkBoxesShowTheirWholeText()
{
    // Under the program's style sheets the longer box needs two lines in the panel's width; it
    // keeps every word and stays above the panel's bottom edge.
    QWidget window;
    // The style sheet is set on the window and passes down to its children, so the panel has to
    // become one to be laid out as in the program.
    m_panel->setParent(&window);
    // The window would delete its children, but the panel belongs to m_panel. Declared after the
    // window, this guard runs first and takes the panel out again, also when a check below ends
    // the test early.
    const auto release = qScopeGuard([this] { m_panel->setParent(nullptr); });
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    window.resize(280, 766);
    m_panel->setGeometry(window.rect());
    window.show();
    // The sizes compared below are final only once the window has been shown and its layout has
    // run.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("autoShow"), QStringLiteral("Show description automatically")},
        {QStringLiteral("autoShowHistoryEvent"), QStringLiteral("Show Time Machine description automatically")}};
    for (const auto& [name, text] : boxes) {
        const QCheckBox* box = m_panel->findChild<QCheckBox*>(name);
        QVERIFY2(box, qPrintable(name));
        // The box may have put a line break where a space was. The break is turned back into a
        // space on a copy, so the comparison finds lost or changed words but accepts the wrapping.
        QCOMPARE(QString(box->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), text);
        // The size hint is the room the box needs for its text. If it is larger than the real size
        // in either direction, part of the text would be cut off.
        QVERIFY2(box->sizeHint().width() <= box->width() && box->sizeHint().height() <= box->height(),
                 qPrintable(name));
        QVERIFY(box->geometry().bottom() < m_panel->height());
    }
}

void TestPresetInfoWidget::buttonsShowHoverAndPressedLooks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("text");
    // The picture buttons have a tool tip and no text, the others a text and no tool tip. The two
    // decade buttons carry the same tips as the preset buttons.
    QTest::newRow("previous preset") << "pbPrevious" << "Previous preset" << "";
    QTest::newRow("next preset") << "pbNext" << "Next preset" << "";
    QTest::newRow("close") << "closeButton" << "" << "Close";
    QTest::newRow("modify description") << "pbModifyDescription" << "" << "Modify description";
    QTest::newRow("previous decade") << "pbPreviousHistory" << "Previous preset" << "";
    QTest::newRow("next decade") << "pbNextHistory" << "Next preset" << "";
    QTest::newRow("close history") << "closeButtonHistory" << "" << "Close";
}

// The panel's buttons are the program's flat tool buttons: the picture
// changes under the pointer and again while pressed, with no frame of their
// own; their texts and tips as the panel gives them.
void TestPresetInfoWidget::buttonsShowHoverAndPressedLooks()
{
    QFETCH(QString, button);
    QFETCH(QString, toolTip);
    QFETCH(QString, text);
    // A user preset's information: every page laid out, the modify button too.
    m_panel->showRequest(kUserId);
    // The looks are taken from painted buttons, so the panel must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    // The search asks for the type as well as the name, so an ordinary button with the right name
    // gives null and fails the next check.
    auto* tool = m_panel->findChild<CVQ5ToolButton*>(button);
    QVERIFY2(tool, "not the program's tool button");
    QCOMPARE(tool->toolTip(), toolTip);
    QCOMPARE(tool->text(), text);
    QVERIFY2(tool->width() >= tool->sizeHint().width(), "the button's picture or text is cut");
    // Three pictures of the same button, at rest, under the pointer and pressed. Comparing them
    // shows that the look changes without fixing what it looks like.
    const auto [normal, hover, pressed] = QovTest::paintedLooks(tool);
    QVERIFY2(hover != normal, "no hover look");
    // The modify button's picture is the hover one while pressed.
    if (button != QLatin1String("pbModifyDescription"))
        QVERIFY2(pressed != hover, "no pressed look");
}

QOV_TEST_MAIN(TestPresetInfoWidget)
#include "tst_presetInfoWidget.moc"
