// Presets made in the real window on the real engine and photos. A look made
// on one photo is kept as a user preset through the create command and its
// page in the preset information panel; applied from its tile on another
// photo it gives the engine the same parameters, key by key, and so again
// after a restart. The strip's information mark opens a film's description,
// the modify page renames a preset as one undoable step, and a photo whose
// camera recorded a film simulation opens with that film.

#include "engineReading.h"
#include "panelLooks.h"

#include <programWindow.h>

#include <cameraFilmFixture.h>

#include <FilmStrip/FilmDelegate.h>
#include <FilmStrip/FilmModel.h>
#include <dataModels/presetInfo/presetInfoManager.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <keys/correctionEngineKeys.h>
#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>
#include <utilsDll/tasks/singleton.h>

#include <QovParameterTable/parameterTable.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <functional>

using namespace QovTest;
using namespace CorrectionEngineKeys;

namespace {

using Look = PanelLook;

// The controls whose values differ between the two collections, with both values.
QStringList differences(const QHash<QString, QVariant>& expected, const QHash<QString, QVariant>& actual)
{
    QStringList keys = expected.keys() + actual.keys();
    keys.sort();
    keys.removeDuplicates();
    QStringList out;
    for (const QString& key : std::as_const(keys)) {
        const QString a = expected.contains(key) ? expected.value(key).toString() : QStringLiteral("(none)");
        const QString b = actual.contains(key) ? actual.value(key).toString() : QStringLiteral("(none)");
        if (a != b)
            out << QStringLiteral("%1: %2, then %3").arg(key, a, b);
    }
    return out;
}

// The strip's tile of a preset, or an invalid index.
QModelIndex tileOf(const CMainWindow& window, const QString& id)
{
    return window.filmWidget()->filmView()->indexById(id);
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

Q_DECLARE_METATYPE(Look)

class TestPresetRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lookRoundTripsThroughAPreset_data();
    void lookRoundTripsThroughAPreset();
    void aRawKeepsItsOwnWhiteBalance();
    void presetsReloadAfterARestart();
    void informationMarkOpensTheFilmsDescription();
    void modifyPageRenamesAsOneUndoStep();
    void cameraFilmSimulationAtOpen_data();
    void cameraFilmSimulationAtOpen();

private:
    CMainWindow& window() { return *m_session.window; }
    CSettingsWidget& panel() { return *window().settingsWidget(); }
    Ui_SettingsWidget& ui() { return *panel().ui(); }
    PresetInfoWidget& info() { return *window().presetInfoWidget(); }
    void startSession();
    void backToDefault();
    // Names a new preset on the create page the create command opens; its id (empty on failure).
    QString createPreset(const QString& name);
    // Opens the photo, applies the preset from its tile; the engine's parameters then.
    Qov::Dictionary applyOnPhoto(const char* photo, const QString& id);
    // Applies the preset from its tile; the engine's parameters then (empty without its tile).
    Qov::Dictionary applyTile(const QString& id);

    CProgramSession m_session;
    // What each preset made by the round trip gave the engine on its first photo.
    QHash<QString, Qov::Dictionary> m_made;
};

void TestPresetRoundTrip::initTestCase()
{
    startSession();
}

void TestPresetRoundTrip::cleanupTestCase()
{
    m_session.stop();
}

void TestPresetRoundTrip::startSession()
{
    m_session.start();
    // The strip's tiles are laid out once the first photo opened.
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg")));
    unfoldPalettes(panel());
}

void TestPresetRoundTrip::backToDefault()
{
    if (!panel().isColorTab())
        panel().switchToColorTabAndApplyControls(true);
    panel().resetAll();
    m_session.settle();
}

QString TestPresetRoundTrip::createPreset(const QString& name)
{
    QSignalSpy appended(&CPresetController::instance(), &CPresetController::customPresetAppend);
    windowAction(window(), "actionCreatePreset")->trigger();
    if (!info().isVisible() || info().currentMode() != PresetInfoWidget::CreateMode) {
        qWarning("the create command opened no create page");
        return {};
    }
    auto* nameEdit = info().findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    // The page proposes a free name, selected for typing over.
    if (nameEdit->text() != window().filmWidget()->defaultName() || nameEdit->selectedText() != nameEdit->text()) {
        qWarning("the create page proposes \"%s\"", qPrintable(nameEdit->text()));
        return {};
    }
    QTest::keyClicks(nameEdit, name);
    QTest::mouseClick(info().findChild<QPushButton*>(QStringLiteral("pbOk")), Qt::LeftButton);
    if (appended.count() != 1)
        return {};
    return appended.at(0).at(0).value<FilmItem>().id;
}

Qov::Dictionary TestPresetRoundTrip::applyOnPhoto(const char* photo, const QString& id)
{
    if (!m_session.open(CProgramSession::photoPath(photo)))
        return {};
    return applyTile(id);
}

Qov::Dictionary TestPresetRoundTrip::applyTile(const QString& id)
{
    window().openPresets(true);
    const QModelIndex tile = tileOf(window(), id);
    if (!tile.isValid())
        return {};
    m_session.afterOf([&] { m_session.clickTile(tile); });
    return m_session.engine->getCurrentParameters();
}

void TestPresetRoundTrip::lookRoundTripsThroughAPreset_data()
{
    QTest::addColumn<Look>("look");
    // The key the look must change (empty: several).
    QTest::addColumn<QString>("key");
    for (const SPanelLook& part : panelLooks())
        QTest::newRow(part.name) << Look(part.look) << part.key;
    QTest::newRow("all of them") << Look(everyPanelLook) << QString();
}

void TestPresetRoundTrip::lookRoundTripsThroughAPreset()
{
    // The look made on one photo, kept through the create command, applied from its tile on
    // another photo: the engine holds the same parameters.
    QFETCH(Look, look);
    QFETCH(QString, key);
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg")));
    backToDefault();
    const Qov::Dictionary base = m_session.engine->getCurrentParameters();
    const QHash<QString, QVariant> baseControls = panel().collectControlValues(true);
    look(panel());
    if (QTest::currentTestFailed())
        return;
    m_session.settle();
    const Qov::Dictionary made = m_session.engine->getCurrentParameters();
    const QHash<QString, QVariant> madeControls = panel().collectControlValues(true);
    if (!key.isEmpty())
        QVERIFY2(differences(base, made).join(QLatin1Char('\n')).contains(key + QLatin1Char(':')),
                 qPrintable(key + QStringLiteral(" was not changed by the look")));

    const QString id = createPreset(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!id.isEmpty());
    QVERIFY(QFile::exists(CPresetUtils::getCustomPresetFilePath(id)));
    QVERIFY(windowAction(window(), "actionExport_All_Presets")->isEnabled());
    // Its tile, in the user's section, is the selection and shows on the presets tab.
    QVERIFY(window().isPresetsOpened());
    const QModelIndex tile = tileOf(window(), id);
    QVERIFY(tile.isValid());
    QCOMPARE(tile.data(FilmRoles::kKind).toInt(), int(FilmItem::Custom));
    QCOMPARE(window().filmWidget()->getSelectedPresetId(), id);
    m_session.settle();
    // The preset was applied to the photo it was made on: nothing changed.
    const QStringList again = differences(made, m_session.engine->getCurrentParameters());
    QVERIFY2(again.isEmpty(), qPrintable(again.join(QLatin1Char('\n'))));

    // The next photo opens with the default preset, which every control shows again.
    QVERIFY(m_session.open(CProgramSession::photoPath("flower_rgb16_small.tif")));
    const QStringList stale = differences(baseControls, panel().collectControlValues(true));
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("the default's controls, first photo, then second:\n")
                                         + stale.join(QLatin1Char('\n'))));
    const Qov::Dictionary applied = applyTile(id);
    QVERIFY(!applied.IsEmpty());
    const QStringList lost = differences(made, applied);
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("first photo, then second:\n") + lost.join(QLatin1Char('\n'))));
    // The controls show the preset too, so that what a later edit, a new preset or the next photo
    // takes from them is the look.
    const QStringList shown = differences(madeControls, panel().collectControlValues(true));
    QVERIFY2(shown.isEmpty(),
             qPrintable(QStringLiteral("the controls, first photo, then second:\n") + shown.join(QLatin1Char('\n'))));
    m_made.insert(id, made);
}

void TestPresetRoundTrip::aRawKeepsItsOwnWhiteBalance()
{
    // A preset made on a JPEG, applied to a raw: the raw keeps the white balance its camera
    // recorded, and gets the look.
    QVERIFY(!m_made.isEmpty());
    const QString id = m_made.constBegin().key();
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    const Qov::Dictionary own = m_session.engine->getCurrentParameters();
    const Qov::Dictionary applied = applyOnPhoto("canon_eos_6d_linear.dng", id);
    QVERIFY(!applied.IsEmpty());
    for (const CCEDualString* key : {&kWhiteBalanceRawPreset, &kWhiteBalanceRawTemperature, &kWhiteBalanceRawTint}) {
        // Absent, the engine takes the camera's own.
        const Qov::Value& held = applied.GetValueForKey(key->stdString());
        QVERIFY2(!held.IsValid() || readAs(held) == readAs(own, key->stdString()),
                 qPrintable(key->qString()
                            + QStringLiteral(": the camera's %1, the preset's %2")
                                  .arg(readAs(own, key->stdString()), readAs(held))));
    }
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toString(),
             readAs(own, kWhiteBalanceRawTemperature.stdString()));
    QCOMPARE(readAs(applied, kColorRenderingType.stdString()),
             readAs(m_made.constBegin().value(), kColorRenderingType.stdString()));
}

void TestPresetRoundTrip::presetsReloadAfterARestart()
{
    // The program starts again: each preset file the round trip made is read back into the strip
    // and gives the engine what it gave before.
    QVERIFY(!m_made.isEmpty());
    m_session.stop();
    startSession();
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it) {
        const Qov::Dictionary applied = applyOnPhoto("flower_rgb16_small.tif", it.key());
        QVERIFY2(!applied.IsEmpty(), qPrintable(it.key()));
        const QStringList lost = differences(it.value(), applied);
        QVERIFY2(lost.isEmpty(), qPrintable(it.key() + QLatin1Char('\n') + lost.join(QLatin1Char('\n'))));
    }
}

void TestPresetRoundTrip::informationMarkOpensTheFilmsDescription()
{
    // A press and release on the information mark of a film's tile opens the panel on that film's
    // description, and the film is applied; the panel's next button steps to the next described film.
    window().openPresets(true);
    FilmView* view = window().filmWidget()->filmView();
    QModelIndex tile;
    for (int row = 0; row < view->model()->rowCount() && !tile.isValid(); ++row) {
        const QModelIndex at = view->model()->index(row, 0);
        if (!at.data(FilmRoles::kHeaderMarker).isValid() && at.data(FilmRoles::kKind).toInt() != int(FilmItem::Custom)
            && FilmDelegate::hasInformation(at))
            tile = at;
    }
    QVERIFY(tile.isValid());
    const QString id = tile.data(FilmRoles::kId).toString();
    view->scrollTo(tile);
    QCoreApplication::processEvents();
    auto* delegate = qobject_cast<FilmDelegate*>(view->itemDelegate());
    QVERIFY(delegate);
    const QPoint mark = delegate->informationRectAt(view, tile).center();
    QTest::mouseMove(view->viewport(), mark);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    QTRY_VERIFY(info().isInfoShown());
    QCOMPARE(info().currentPresetId(), id);
    const CPresetInfoManager& store = Singleton<CPresetInfoManager>::instance();
    QCOMPARE(info().findChild<QTextEdit*>(QStringLiteral("teTitle"))->toPlainText(),
             QTextDocumentFragment::fromHtml(store.presetTitle(id)).toPlainText());
    QCOMPARE(window().filmWidget()->getSelectedPresetId(), id);
    QVERIFY(window().isPresetInfoVisible());

    auto* next = info().findChild<QAbstractButton*>(QStringLiteral("pbNext"));
    QVERIFY(next->isVisibleTo(&info()));
    next->click();
    const QString following = window().filmWidget()->getSelectedPresetId();
    QVERIFY(following != id);
    QVERIFY(store.hasPresetInfo(following));
    QCOMPARE(info().currentPresetId(), following);
    // Close hides the panel.
    info().findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
    QTRY_VERIFY(info().isHidden());
}

void TestPresetRoundTrip::modifyPageRenamesAsOneUndoStep()
{
    // "Modify description" on a user preset's description: a new name and description on the
    // page, Ok renames the file and the tile and writes the description; undo gives the old name back.
    backToDefault();
    moveSlider(ui().brightnessSlider, 12);
    const QString id = createPreset(QStringLiteral("Before rename"));
    QVERIFY(!id.isEmpty());
    // Ok has left the new preset's description on show.
    QTRY_VERIFY(info().isInfoShown());
    QCOMPARE(info().currentPresetId(), id);
    auto* modify = info().findChild<QAbstractButton*>(QStringLiteral("pbModifyDescription"));
    QVERIFY(modify->isVisibleTo(&info()));
    modify->click();
    QCOMPARE(info().currentMode(), int(PresetInfoWidget::ModifyMode));
    auto* nameEdit = info().findChild<QLineEdit*>(QStringLiteral("lePresetName"));
    QCOMPARE(nameEdit->text(), QStringLiteral("Before rename"));
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, QStringLiteral("After rename"));
    info().findChild<QPlainTextEdit*>(QStringLiteral("pteDescription"))->setPlainText(QStringLiteral("Warm, soft."));
    QTest::mouseClick(info().findChild<QPushButton*>(QStringLiteral("pbOk")), Qt::LeftButton);

    const QString path = CPresetUtils::getCustomPresetFilePath(id);
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("After rename")));
    QVERIFY(fileText(path).contains(QStringLiteral("Warm, soft.")));
    QCOMPARE(CPresetUtils::customPresetNameById(id), QStringLiteral("After rename"));
    QCOMPARE(tileOf(window(), id).data(Qt::DisplayRole).toString(), QStringLiteral("After rename"));

    CUndoController& undo = CUndoController::instance();
    QVERIFY(undo.canUndo());
    undo.undo();
    QCOMPARE(CPresetUtils::customPresetNameById(id), QStringLiteral("Before rename"));
    QCOMPARE(tileOf(window(), id).data(Qt::DisplayRole).toString(), QStringLiteral("Before rename"));
    undo.redo();
    QCOMPARE(CPresetUtils::customPresetNameById(id), QStringLiteral("After rename"));
    info().findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
    QTRY_VERIFY(info().isHidden());
}

void TestPresetRoundTrip::cameraFilmSimulationAtOpen_data()
{
    QTest::addColumn<int>("filmMode"); // the maker note's film mode; -1: none
    QTest::addColumn<QString>("film"); // empty: the default preset's film
    QTest::newRow("classic chrome") << 0x600 << QStringLiteral("FujiClassicChrome");
    QTest::newRow("eterna") << 0x700 << QStringLiteral("FujiEterna");
    QTest::newRow("no film simulation") << -1 << QString();
}

void TestPresetRoundTrip::cameraFilmSimulationAtOpen()
{
    // A photo whose camera recorded a film simulation opens with that film, labelled
    // "(Camera matching)" in the strip, as the start of its history (no step to undo); without
    // the tag it opens with the default preset and nothing is labelled.
    QFETCH(int, filmMode);
    QFETCH(QString, film);
    QTemporaryDir folder;
    const QString path =
        QovTest::writeCameraFilmFixture(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"), folder.path(),
                                        QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'), 0, filmMode);
    QVERIFY(!path.isEmpty());
    QVERIFY(m_session.open(path));

    const Qov::Value rendering =
        m_session.engine->getCurrentParameters().GetValueForKey(kColorRenderingType.stdString());
    StringsMap defaults;
    QVERIFY(CPresetUtils::findPresetParams(kDefault.qString(), defaults));
    const QString expected = film.isEmpty() ? defaults.value(kColorRenderingType.qString()) : film;
    QCOMPARE(rendering.IsValid() ? QString::fromStdString(rendering.AsString()) : QString(), expected);
    QCOMPARE(ui().colorRenderingType->getValue(), expected);
    QCOMPARE(window().filmWidget()->getSelectedPresetId(), film);
    QVERIFY(!CUndoController::instance().canUndo());

    // The strip shows its film's tile with the label, and no other.
    const QAbstractItemModel* strip = window().filmWidget()->filmView()->model();
    QStringList labelled;
    for (int row = 0; row < strip->rowCount(); ++row) {
        const QModelIndex at = strip->index(row, 0);
        if (at.data(Qt::DisplayRole).toString().endsWith(QStringLiteral(" (Camera matching)")))
            labelled << at.data(FilmRoles::kId).toString();
    }
    QCOMPARE(labelled, film.isEmpty() ? QStringList() : QStringList{film});
}

QOV_TEST_MAIN(TestPresetRoundTrip)
#include "tst_presetRoundTrip.moc"
