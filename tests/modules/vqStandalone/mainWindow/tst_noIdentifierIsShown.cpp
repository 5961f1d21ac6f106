// No raw text id shows: in every launch mode, with no photo and with a photo
// open, no text, tool tip or menu entry the user can see in the window the
// program composes is an identifier of the code ("SaveAsToolTip",
// "actionOpenNextFile", a widget's object name). The English wording comes
// from the translation files the window installs.

#include "testApplication.h"
#include <programWindow.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>

namespace {

using CModeApplication = WindowTest::CTestApplication;

// What a user reads of a text: mnemonics, markup and a trailing shortcut
// ("(Ctrl+S)") left out.
QString readable(QString text)
{
    // Markup is resolved before the ampersands go: the other way round, an HTML entity would lose
    // its ampersand and could no longer be decoded.
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // Each ampersand goes, so "&Open..." reads "Open...". A literal one is lost as well, which
    // does no harm because the result is only tested, not shown.
    text.remove(QLatin1Char('&'));
    // Matches one bracketed group without inner brackets at the very end. "SaveAsToolTip
    // (Ctrl+Alt+S)" becomes "SaveAsToolTip"; with the shortcut left on, the space and brackets
    // would keep it from matching as a single word and the id would go unnoticed.
    static const QRegularExpression shortcut(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    text.remove(shortcut);
    return text.trimmed();
}

// An identifier of the code: one word joining words by capitals or
// underscores ("SaveAsToolTip", "minimizeFullscreenMode", "action_Open"),
// or the object name of what shows it.
bool isIdentifier(const QString& shown, const QString& objectName)
{
    const QString text = readable(shown);
    // A text that is nothing but a bracketed shortcut is empty by now too, and counts as no
    // identifier.
    if (text.isEmpty())
        return false;
    // Catches plain one-word names such as "fit", which have neither an inner capital nor an
    // underscore and would pass the patterns below. The comparison is exact, case included, and is
    // skipped for unnamed objects.
    if (!objectName.isEmpty() && text == objectName)
        return true;
    // Both patterns must match. The first wants the whole text to be one word of ASCII letters,
    // digits and underscores, the second a join inside it. "actionOpenNextFile" joins at "nO";
    // "HISTOGRAM" is one word without a join and passes as wording.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression joined(QStringLiteral("[a-z][A-Z]|[A-Za-z]_[A-Za-z]"));
    return word.match(text).hasMatch() && joined.match(text).hasMatch();
}

// One text with what is needed to judge and report it: `where` only feeds the failure message,
// `objectName` is what isIdentifier() compares the text with.
struct SShownText
{
    QString where;
    QString text;
    QString objectName;
};

// Qt derives an action's tool tip and icon text from its text when they are not set, so one raw id
// can be reported up to three times, each under its own `where`.
void addAction(const QAction* action, QList<SShownText>& into)
{
    const QString where = QStringLiteral("action ") + action->objectName();
    into.append({where + QStringLiteral(" text"), action->text(), action->objectName()});
    into.append({where + QStringLiteral(" tool tip"), action->toolTip(), action->objectName()});
    into.append({where + QStringLiteral(" icon text"), action->iconText(), action->objectName()});
}

// Every text the shown widgets of `window` put in front of the user.
QList<SShownText> shownTexts(CMainWindow& window)
{
    QList<SShownText> texts;
    texts.append({QStringLiteral("window title"), window.windowTitle(), window.objectName()});
    // Actions are not widgets, so the search below would not find them. They are taken whether or
    // not their menu is open.
    const QList<QAction*> commands = QovTest::windowCommands(window);
    for (const QAction* action : commands)
        addAction(action, texts);
    // The search goes through all descendants but leaves out the window itself, which is why its
    // title was added by hand.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // Asks whether the widget would show if the window did, so the result does not hang on the
        // window being on screen. Widgets on hidden pages or in hidden palettes are skipped.
        if (!widget->isVisibleTo(&window))
            continue;
        const QString name = widget->objectName();
        const QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + name;
        texts.append({where + QStringLiteral(" tool tip"), widget->toolTip(), name});
        // The casts are separate tests, not a chain: each yields null for a widget of another
        // class, and the tool tip above has been taken for every class.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append({where, label->text(), name});
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append({where, button->text(), name});
        if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            texts.append({where, box->title(), name});
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts.append({where + QStringLiteral(" placeholder"), edit->placeholderText(), name});
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // All items count, not just the current one, since opening the list shows them all.
            for (int i = 0; i < combo->count(); ++i)
                texts.append({where + QStringLiteral(" item"), combo->itemText(i), name});
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts.append({where + QStringLiteral(" tab"), tabs->tabText(i), name});
                texts.append({where + QStringLiteral(" tab tool tip"), tabs->tabToolTip(i), name});
            }
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            texts.append({where + QStringLiteral(" title"), menu->title(), name});
    }
    return texts;
}

QStringList identifiersShown(CMainWindow& window)
{
    // Empty means that nothing was found. Otherwise each entry names the place and quotes the text
    // as shown, before readable() shortened it.
    QStringList found;
    const QList<SShownText> texts = shownTexts(window);
    for (const SShownText& shown : texts) {
        if (isIdentifier(shown.text, shown.objectName))
            found << QStringLiteral("%1: \"%2\"").arg(shown.where, shown.text);
    }
    // Unnamed widgets of one class share the same `where`, so equal texts in them would repeat.
    // Sorting keeps the message independent of the order of the widgets.
    found.removeDuplicates();
    found.sort();
    return found;
}

} // namespace

// The first test proves the check itself on known texts; without it, a check that matches nothing
// would make the window test pass.
class CNoIdentifierIsShownTest : public QObject
{
    Q_OBJECT
private slots:
    void theCheckKnowsAnIdentifier_data();
    void theCheckKnowsAnIdentifier();
    void noIdentifierIsShown_data();
    void noIdentifierIsShown();
};

void CNoIdentifierIsShownTest::theCheckKnowsAnIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("identifier");
    QTest::newRow("joined by capitals") << "SaveAsToolTip (Ctrl+Alt+S)" << "" << true;
    QTest::newRow("starting small") << "actionOpenNextFile" << "" << true;
    QTest::newRow("underscore") << "action_Import_preset" << "" << true;
    // Flagged only because text and object name are equal; with an empty object name "fit" would
    // pass as a word.
    QTest::newRow("the object's own name") << "fit" << "fit" << true;
    QTest::newRow("words") << "Save image as (Ctrl+Alt+S)" << "" << false;
    QTest::newRow("one word") << "HISTOGRAM" << "" << false;
    QTest::newRow("mnemonic") << "&Open..." << "" << false;
    // The spaces already fail the single-word pattern, so names and file names in a title are left
    // alone.
    QTest::newRow("product name") << "Qov Tintora 7 - a.jpg" << "" << false;
}

void CNoIdentifierIsShownTest::theCheckKnowsAnIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QString, objectName);
    QFETCH(bool, identifier);
    QCOMPARE(isIdentifier(text, objectName), identifier);
}

void CNoIdentifierIsShownTest::noIdentifierIsShown_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::newRow("stand-alone") << LaunchMode::Standalone;
    QTest::newRow("catalogue host") << LaunchMode::Lightroom;
    QTest::newRow("photo host") << LaunchMode::Photoshop;
}

void CNoIdentifierIsShownTest::noIdentifierIsShown()
{
    QFETCH(LaunchMode, mode);
    CModeApplication::instance().mode = mode;
    QovTest::CProgramSession session;
    session.launchMode = mode;
    session.start();
    // The application object gets a plain pointer to a window the session owns, so it has to be
    // cleared before the session stops.
    CModeApplication::instance().window = session.window.get();
    CMainWindow& window = *session.window;

    // The first pass covers the window without a photo; its findings are kept and reported
    // together with those of the second.
    QStringList found = identifiersShown(window);
    // With a photo open the commands and tool bars say what they do with it.
    QVERIFY(session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    found += identifiersShown(window);
    // Texts that are the same with and without a photo were found twice.
    found.removeDuplicates();
    CModeApplication::instance().window = nullptr;
    session.stop();
    // The verdict comes last because a failing QVERIFY2 returns at once, which would leave the
    // session running and the pointer set.
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("identifiers shown: ") + found.join(QStringLiteral("; "))));
}

QOV_TEST_MAIN_IMPL(CNoIdentifierIsShownTest, CModeApplication)
#include "tst_noIdentifierIsShown.moc"
