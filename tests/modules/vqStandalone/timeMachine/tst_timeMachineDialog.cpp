/*
 * Exercises the overlay that shows one historical event on top of a window: its texts, picture,
 * film buttons, ways to close and look under the program's style sheets. For each test, init()
 * writes the fixture, fills a model from it and creates a hidden dialog inside a new window. A
 * test then takes an event index from the decade's nested model, gives it to setCurrentEvent(),
 * usually sizes and shows the dialog, and sends clicks or keys. The dialog reports back through
 * signals and by hiding itself.
 */
#include "timeMachineFixture.h"

#include <qovTestSupport.h>

#include <linkButtons/vq5ToolButton.h>
#include <timeMachine/timeMachineEventDialog.h>
#include <timeMachine/timeMachineModel.h>
#include <timeMachine/timeMachineReader.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/iconViewer.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TimeMachineFixture;

namespace {

QStringList buttonFilms(const QWidget* films)
{
    // Each entry is "id=text", so a single comparison covers the film ids, the labels and their
    // order. A film with an empty name gives "Shared=".
    QStringList ids;
    const QList<QPushButton*> buttons = films->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons)
        ids << button->property("FilmId").toString() + QLatin1Char('=') + button->text();
    return ids;
}

} // namespace

class CTimeMachineDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eventFillsTheOverlay();
    void unusableIndexChangesNothing();
    void filmButtonsFollowTheEvent();
    void filmButtonClosesAndAsksForItsFilm();
    void clicksOutsideThePictureClose_data();
    void clicksOutsideThePictureClose();
    void keysStepAndClose();
    void labelsAndButtonsSitOnTheShade();

private:
    QModelIndex event(int decade, int row) const;

    // One directory serves the whole test class; init() rewrites the same files in it before each
    // test.
    QTemporaryDir m_dir;
    std::unique_ptr<CTimeMachineModel> m_model;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child. The pointer is stale after cleanup() until init() runs
    // again.
    TimeMachineDescriptionBigDialog* m_dialog = nullptr;
};

void CTimeMachineDialogTest::init()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("decades.xml"));
    QVERIFY(writeFile(path, decadesXml()));
    // Only event 1 gets a picture file, so tests that need an image use event(0, 0).
    QVERIFY(writePicture(m_dir.filePath(QStringLiteral("1.jpg")), QSize(300, 200)));
    m_model = std::make_unique<CTimeMachineModel>();
    TimeMachineUtils::fillTimeMachineDataModel(m_model.get(), path, QStringLiteral("en"), QDir(m_dir.path()));
    QCOMPARE(m_model->rowCount(), 3);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 800);
    // Plays the lookup of film names. The empty answer for "Shared" stands for a film that the
    // lookup does not know.
    const auto filmName = [](const QString& id) {
        return id == QLatin1String("Shared") ? QString() : QStringLiteral("Name of ") + id;
    };
    m_dialog = new TimeMachineDescriptionBigDialog(m_window.get(), filmName);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A child created before its parent is shown normally appears along with it, so the dialog has
    // to hide itself explicitly.
    QVERIFY(m_dialog->isHidden());
}

void CTimeMachineDialogTest::cleanup()
{
    // The window goes first and takes the dialog with it, before the model whose events the dialog
    // was given is destroyed.
    m_window.reset();
    m_model.reset();
}

QModelIndex CTimeMachineDialogTest::event(int decade, int row) const
{
    // Each decade row carries a model of its own for its events. The index returned belongs to
    // that nested model, not to m_model, and a row out of range gives an invalid index.
    const auto* events =
        m_model->index(decade, 0).data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
    return events->index(row, 0);
}

void CTimeMachineDialogTest::eventFillsTheOverlay()
{
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    // The window has no layout, so the test itself makes the dialog cover it.
    m_dialog->setGeometry(m_window->rect());
    m_dialog->show();
    QCOMPARE(m_dialog->title()->text(), QStringLiteral("First"));
    QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("description"))->text(), QStringLiteral("First told"));
    QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("copyright"))->text(), QStringLiteral("Photo: ours"));
    QCOMPARE(m_dialog->image()->pixmap().size(), QSize(300, 200));
    // A translucent shade; the picture keeps its own size; each arrow says where it goes.
    QCOMPARE(m_dialog->palette().window().color().alpha(), 179);
    // Polled because the picture's rectangle depends on the layout that follows show(). A viewer
    // that scaled the picture to its own area would give another size.
    QTRY_COMPARE(m_dialog->image()->outputRect().size(), QSize(300, 200));
    QCOMPARE(m_dialog->arrowPrevious()->toolTip(), QStringLiteral("Previous preset"));
    QCOMPARE(m_dialog->arrowNext()->toolTip(), QStringLiteral("Next preset"));
}

void CTimeMachineDialogTest::unusableIndexChangesNothing()
{
    // Event 2 is loaded first so that there is a title and a film button that the refused index
    // could have wiped.
    QVERIFY(m_dialog->setCurrentEvent(event(0, 1)));
    QVERIFY(!m_dialog->setCurrentEvent(QModelIndex()));
    QCOMPARE(m_dialog->title()->text(), QStringLiteral("Second"));
    QCOMPARE(buttonFilms(m_dialog->matchingFilms()), QStringList{"Alpha=Name of Alpha"});
}

void CTimeMachineDialogTest::filmButtonsFollowTheEvent()
{
    // One button per film in file order, rebuilt for each event; an unknown film keeps its button with no name.
    QLabel* label = m_dialog->findChild<QLabel*>(QStringLiteral("filmsLabel"));
    // Shown before any check, because isVisible() is false for a label inside a hidden dialog.
    m_dialog->show();
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    QCOMPARE(buttonFilms(m_dialog->matchingFilms()),
             (QStringList{"Alpha=Name of Alpha", "BetaGrain=Name of BetaGrain", "Shared="}));
    QVERIFY(label->isVisible());
    QVERIFY(m_dialog->setCurrentEvent(event(0, 1)));
    QCOMPARE(buttonFilms(m_dialog->matchingFilms()), QStringList{"Alpha=Name of Alpha"});
    // Event 3 lists no films, so the buttons of the previous event must go and the label above
    // them with them.
    QVERIFY(m_dialog->setCurrentEvent(event(1, 0)));
    QVERIFY(buttonFilms(m_dialog->matchingFilms()).isEmpty());
    QVERIFY(!label->isVisible());
}

void CTimeMachineDialogTest::filmButtonClosesAndAsksForItsFilm()
{
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    m_dialog->show();
    QSignalSpy selected(m_dialog, &TimeMachineDescriptionBigDialog::signalFilmSelected);
    // Looked up after the event is set, since the buttons are rebuilt for each event and earlier
    // pointers would be stale.
    const QList<QPushButton*> buttons = m_dialog->matchingFilms()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 3);
    // Index 1 is the second film in file order, BetaGrain. The signal must carry its id, not the
    // "Name of BetaGrain" on the button.
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("BetaGrain"));
}

void CTimeMachineDialogTest::clicksOutsideThePictureClose_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left on the title") << "title" << int(Qt::LeftButton) << true;
    QTest::newRow("left on the free area") << "corner" << int(Qt::LeftButton) << true;
    QTest::newRow("left on the picture") << "image" << int(Qt::LeftButton) << false;
    QTest::newRow("right on the title") << "title" << int(Qt::RightButton) << false;
}

void CTimeMachineDialogTest::clicksOutsideThePictureClose()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, closes);
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    m_dialog->setGeometry(m_window->rect());
    m_dialog->show();
    // Until the picture has been laid out its rectangle is empty, and the centre used below would
    // not lie on it.
    QTRY_VERIFY(!m_dialog->image()->outputRect().isEmpty());
    QWidget* target = m_dialog;
    // Default for the "corner" case: a point of the dialog itself, near its top left. The point is
    // relative to the target, so the other cases replace both.
    QPoint at(5, 5);
    if (where == QLatin1String("title")) {
        target = m_dialog->title();
        at = target->rect().center();
    } else if (where == QLatin1String("image")) {
        target = m_dialog->image();
        // The centre of the drawn picture, not of the viewer, which may be larger than the
        // picture.
        at = m_dialog->image()->outputRect().center();
    }
    QTest::mouseClick(target, Qt::MouseButton(button), {}, at);
    QCOMPARE(m_dialog->isHidden(), closes);
}

void CTimeMachineDialogTest::keysStepAndClose()
{
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    m_dialog->setGeometry(m_window->rect());
    m_dialog->show();
    m_window->activateWindow();
    // Keys are sent to the window and not to the dialog, so the window has to be active before the
    // first one.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy previous(m_dialog, &TimeMachineDescriptionBigDialog::prevImageClicked);
    QSignalSpy next(m_dialog, &TimeMachineDescriptionBigDialog::nextImageClicked);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QCOMPARE(next.count(), 2);
    QCOMPARE(previous.count(), 1);
    // The arrow button sends the same signal as the Left key, which brings the count from 1 to 2.
    QTest::mouseClick(m_dialog->arrowPrevious(), Qt::LeftButton);
    QCOMPARE(previous.count(), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(m_dialog->isHidden());
    // Hidden, the keys no longer reach it.
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QCOMPARE(next.count(), 2);
}

void CTimeMachineDialogTest::labelsAndButtonsSitOnTheShade()
{
    // Under the program's style sheets the texts have no plate of their own (the base sheet
    // gives every widget one) and the film buttons are round at their ends.
    QOV_ztnv7::setCustomStyleSheet(m_window.get(), QOV_ztnv7::LoadBaseStyleSheets);
    QVERIFY(m_dialog->setCurrentEvent(event(0, 0)));
    m_dialog->setGeometry(m_window->rect());
    m_dialog->show();
    QTRY_VERIFY(m_dialog->matchingFilms()->isVisible());
    const QImage shown = m_window->grab().toImage();
    // Maps a widget's point into the window and reads the grabbed pixel there. Points and pixels
    // agree at a device pixel ratio of 1.
    const auto at = [&shown, this](const QWidget* widget, const QPoint& point) {
        return shown.pixelColor(widget->mapTo(m_window.get(), point));
    };
    // The top rows of the overlay hold nothing but the shade.
    const QColor shade = at(m_dialog, QPoint(3, 3));
    for (const char* name : {"title", "description", "filmsLabel", "copyright"}) {
        const QLabel* label = m_dialog->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label && label->isVisible(), name);
        // A top corner away from the text, which is shorter than the column.
        const bool right = label->alignment().testFlag(Qt::AlignRight);
        // One pixel in from the edges: a label 400 wide is read at x = 398, or at x = 1 if its
        // text is right-aligned.
        QCOMPARE(at(label, QPoint(right ? 1 : label->width() - 2, 1)), shade);
    }
    const QList<QPushButton*> buttons = m_dialog->matchingFilms()->findChildren<QPushButton*>();
    // Without this check the loop below would pass with no buttons at all.
    QVERIFY(!buttons.isEmpty());
    for (const QPushButton* button : buttons) {
        QVERIFY2(button->height() >= 34, qPrintable(QString::number(button->height())));
        // Outside the rounded border; the middle of the top edge is on it.
        QCOMPARE(at(button, QPoint(1, 1)), shade);
        QCOMPARE(at(button, QPoint(button->width() - 2, button->height() - 2)), shade);
        // For a button of 100 by 34 the points read are (1, 1), (98, 32) and (50, 0). The last
        // proves that a border is drawn, as an invisible button would pass the two corner checks.
        QVERIFY(at(button, QPoint(button->width() / 2, 0)) != shade);
    }
}

QOV_TEST_MAIN(CTimeMachineDialogTest)
#include "tst_timeMachineDialog.moc"
