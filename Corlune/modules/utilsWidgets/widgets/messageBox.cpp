/*
 * Builds and runs the program's modal boxes on top of one styled QMessageBox subclass. A static
 * operation first takes a queued scripted answer where its kind has a queue, otherwise it makes a
 * box on the stack, adds buttons, runs it and turns the clicked button into a result. Boxes share
 * a static marker of the running one, which makes a second box wait its turn. The three questions
 * about saving and quitting also lock the action manager while they are open, and release that
 * lock before returning.
 */
#include "messageBox.h"

#include "actionManager.h"
#include "guiUtils.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <memory>
#include <utility>

namespace QOV_ztnv7 {

namespace {

const int kIconSide = 48;
// The band covers the bottom 51 pixel rows. A bottom margin of 10 and buttons 29 high, both set in
// adjustLayout(), take 39 of them, which leaves 12 above the buttons if the button box adds no
// margin of its own.
const int kBandHeight = 51;
const int kCheckBoxBandClearance = 14;

// The translation context is fixed to CMessageBox, so helpers outside that class find their
// strings under the same context as its members do.
QString boxText(const char* source)
{
    return QCoreApplication::translate("CMessageBox", source);
}

// The box's icon as a 48 x 48 pixmap from the widget's style; null for NoIcon.
QPixmap messageIconPixmap(QWidget* widget, QMessageBox::Icon icon)
{
    QStyle::StandardPixmap standard;
    switch (icon) {
    case QMessageBox::Information:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    case QMessageBox::Warning:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        standard = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        return QPixmap();
    }
    QStyle* style = widget ? widget->style() : nullptr;
    if (!style)
        return QPixmap();
    const QIcon standardIcon = style->standardIcon(standard, nullptr, widget);
    if (standardIcon.isNull())
        return QPixmap();
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    // The picture keeps its proportions and is centred on the transparent square: a size of 64 x
    // 32 becomes 48 x 24 and fills rows 12 to 35, while 32 x 32 is enlarged to 48 x 48.
    QRect target(QPoint(0, 0), sizeOfIcon(standardIcon).scaled(kIconSide, kIconSide, Qt::KeepAspectRatio));
    target.moveCenter(pixmap.rect().center());
    QPainter painter(&pixmap);
    standardIcon.paint(&painter, target, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    return pixmap;
}

// The styled box behind every CMessageBox operation.
class CQovMessageBox final : public QMessageBox
{
public:
    // The operations pass NoButton here and add their buttons afterwards. The style sheet is set
    // before the labels are measured, because it can change their fonts and so their size hints.
    CQovMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent,
                   Qt::WindowFlags flags)
        : QMessageBox(icon, title, text, buttons, parent, flags)
    {
        styleWhenTopLevel(parent);
        setupIconMinHeightFilter();
        setIconPixmap(messageIconPixmap(this, icon));
    }

    // Used for the check box question: it sets no icon and asks to stay above other windows, and
    // it does not take kBoxFlags.
    explicit CQovMessageBox(QWidget* parent)
        : QMessageBox(parent)
    {
        styleWhenTopLevel(parent);
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
        setupIconMinHeightFilter();
    }

    // Runs the box modally once no other styled box is running. The operations ignore the returned
    // code and read clickedButton() instead, so the box must still exist after this returns.
    int exec() override
    {
        if (s_runningBox) {
            // One styled box at a time: wait for the open one to close.
            QEventLoop loop;
            // Both signals end the wait, since a box can be destroyed without ever finishing. The
            // local loop is the receiver, so the connections vanish with it.
            connect(s_runningBox.data(), &QDialog::finished, &loop, &QEventLoop::quit);
            connect(s_runningBox.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Done here and not in the constructor because the buttons are added between the two;
        // sizing them earlier would miss them.
        adjustLayout();
        s_runningBox = this;
        int result = 0;
        try {
            result = QDialog::exec();
        } catch (...) {
            // Without this, a box asked for while the exception unwinds would wait for one that no
            // longer runs.
            s_runningBox = nullptr;
            throw;
        }
        s_runningBox = nullptr;
        return result;
    }

protected:
    bool event(QEvent* event) override
    {
        // The request is consumed, so QMessageBox does not apply its own sizing to it. Only the
        // minimum follows the new content.
        if (event->type() == QEvent::LayoutRequest) {
            setMinimumSize(minimumSizeHint());
            return true;
        }
        return QMessageBox::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Resizes of the text label arrive here through the filter set in
        // setupIconMinHeightFilter(). The icon label's minimum height follows the text's height,
        // and the event still goes on to its target.
        if (event->type() == QEvent::Resize && m_iconLabel && watched->parent() == this) {
            if (auto* child = qobject_cast<QWidget*>(watched))
                m_iconLabel->setMinimumHeight(child->height());
        }
        return QDialog::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        const QRect area = rect();
        if (!area.isValid())
            return;
        QPainter painter(this);
        // bottom() is the last row inside the rectangle, hence the minus one: in a box 200 high it
        // is 199, so the band starts at 149 and covers rows 149 to 199. Child widgets are painted
        // later and appear on top of it.
        painter.fillRect(QRect(area.left(), area.bottom() - (kBandHeight - 1), area.width(), kBandHeight),
                         m_bottomBrush);
    }

    void showEvent(QShowEvent* event) override
    {
        // Painting is held back until the minimum size is set, so the box is not drawn in an
        // intermediate size.
        setUpdatesEnabled(false);
        QMessageBox::showEvent(event);
        setMinimumSize(minimumSizeHint());
        setUpdatesEnabled(true);
    }

private:
    // A box with a parent takes its look from the parent's style sheet; one
    // without a parent gets the resource sheets itself.
    void styleWhenTopLevel(QWidget* parent)
    {
        if (!parent)
            setCustomStyleSheet(this, QssLoadOptions(LoadBaseStyleSheets | SkipEssentialStyleSheet));
    }

    void setupIconMinHeightFilter()
    {
        if (m_iconLabel)
            return;
        // These are the object names Qt gives the labels inside QMessageBox. They are internal to
        // Qt, so a change of Qt version can make the lookup fail.
        m_iconLabel = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        auto* textLabel = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_X_RETURN(m_iconLabel && textLabel, "message box labels not found");
        m_iconLabel->setFixedSize(kIconSide, kIconSide);
        textLabel->installEventFilter(this);
        // A short text gets at least the icon's height: a hint of 16 becomes 48, while a hint of
        // 80 stays 80.
        textLabel->setMinimumHeight(qMax(textLabel->minimumSizeHint().height(), m_iconLabel->height()));
    }

    void adjustLayout()
    {
        const QList<QAbstractButton*> all = buttons();
        for (QAbstractButton* button : all) {
            button->setFixedHeight(29);
            button->setMinimumWidth(90);
        }
        if (QLayout* boxLayout = layout()) {
            QMargins margins = boxLayout->contentsMargins();
            margins.setLeft(25);
            margins.setBottom(10);
            boxLayout->setContentsMargins(margins);
            if (auto* grid = qobject_cast<QGridLayout*>(boxLayout)) {
                // Row 1 is the one that yesNoMessageWithCheckBox() puts its check box in; in the
                // other boxes it gets the same minimum height of 10.
                grid->setRowMinimumHeight(0, 35);
                grid->setRowMinimumHeight(1, 10);
            }
        }
        if (auto* buttonBox = findChild<QDialogButtonBox*>()) {
            if (QLayout* buttonLayout = buttonBox->layout())
                buttonLayout->setSpacing(10);
            buttonBox->setCenterButtons(false);
            buttonBox->setMinimumWidth(450);
        }
    }

    QBrush m_bottomBrush{QColor(QStringLiteral("#1b1b1b")), Qt::SolidPattern};
    // Owned by the message box; null until setupIconMinHeightFilter() has found it, which is also
    // how a repeated setup is recognised.
    QPointer<QLabel> m_iconLabel;

    // The box now inside exec(), or null. It does not own the box and turns null by itself if the
    // box is destroyed.
    static QPointer<CQovMessageBox> s_runningBox;
};

QPointer<CQovMessageBox> CQovMessageBox::s_runningBox;

// Flags for boxes made with the full constructor; the second one asks Windows for a thin frame
// that cannot be resized.
const Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// Created on first use and destroyed at program end. It returns a reference to the pointer itself
// so that initializeScripting() can replace the instance.
std::unique_ptr<CMessageBox>& scriptingSlot()
{
    static std::unique_ptr<CMessageBox> instance;
    return instance;
}

// Takes the oldest queued answer, if the scripting instance holds one.
template <typename T>
bool takeQueued(QList<T>& queue, T& answer)
{
    // An empty queue leaves the answer untouched and the caller shows its box. With Yes and No
    // queued, the first question gets Yes, the second No, and the third is really asked.
    if (queue.isEmpty())
        return false;
    answer = queue.takeFirst();
    return true;
}

QPushButton* namedButton(QMessageBox& box, const QString& text, const QString& objectName)
{
    // The box is the parent and deletes the button, so callers hold plain pointers that are valid
    // only as long as the box.
    auto* button = new QPushButton(text, &box);
    button->setObjectName(objectName);
    return button;
}

// The two answers of a box, named: the first highlighted and the default, the second the escape.
std::pair<QPushButton*, QPushButton*> addTwoAnswers(QMessageBox& box, const QString& boxName, const char* firstText,
                                                    const QString& firstName, const char* secondText,
                                                    const QString& secondName)
{
    box.setObjectName(boxName);
    QPushButton* first = namedButton(box, boxText(firstText), firstName);
    QPushButton* second = namedButton(box, boxText(secondText), secondName);
    highlightWidget(first);
    // Both buttons get the same role, so a role cannot tell them apart; callers compare the
    // clicked button with the returned pointers.
    box.addButton(first, QMessageBox::NoRole);
    box.addButton(second, QMessageBox::NoRole);
    box.setDefaultButton(first);
    box.setEscapeButton(second);
    return {first, second};
}

} // namespace

bool highlightWidget(QWidget* widget)
{
    if (!widget)
        return false;
    widget->setProperty("highlighted", true);
    if (QStyle* style = widget->style()) {
        // The property has to be set before this pair runs: style-sheet selectors on a property
        // are not evaluated again when it merely changes.
        style->unpolish(widget);
        style->polish(widget);
    }
    widget->update();
    return true;
}

CMessageBox::CMessageBox(QObject* parent)
    : QObject(parent)
{
}

CMessageBox::~CMessageBox() = default;

QMessageBox::StandardButton CMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton, bool showIcon)
{
    return messageHelper(parent, title, text, buttons, defaultButton,
                         showIcon ? QMessageBox::Critical : QMessageBox::NoIcon);
}

QMessageBox::StandardButton CMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, bool showIcon)
{
    return messageHelper(parent, title, text, buttons, defaultButton,
                         showIcon ? QMessageBox::Information : QMessageBox::NoIcon);
}

QMessageBox::StandardButton CMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton, bool showIcon)
{
    return messageHelper(parent, title, text, buttons, defaultButton,
                         showIcon ? QMessageBox::Question : QMessageBox::NoIcon);
}

QMessageBox::StandardButton CMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, bool showIcon)
{
    return messageHelper(parent, title, text, buttons, defaultButton,
                         showIcon ? QMessageBox::Warning : QMessageBox::NoIcon);
}

// Shared by the four notice kinds, which differ only in the icon they pass. No scripted queue is
// consulted here, so these boxes are shown in scripted runs too.
QMessageBox::StandardButton CMessageBox::messageHelper(QWidget* parent, const QString& title, const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       QMessageBox::Icon icon)
{
    CQovMessageBox box(icon, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    QAbstractButton* closeButton = nullptr;
    // A critical box with just Ok shows "Close" and reports NoButton. With showIcon false the icon
    // arrives as NoIcon, so the same call takes the other branch, shows a standard Ok button and
    // can return Ok.
    if (buttons == QMessageBox::Ok && icon == QMessageBox::Critical) {
        closeButton = box.addButton(boxText("Close"), QMessageBox::AcceptRole);
    } else {
        box.setStandardButtons(buttons);
        const QList<QAbstractButton*> all = box.buttons();
        // Highlighting is only a look; the button that Enter presses is set separately from
        // defaultButton below.
        if (!all.isEmpty())
            highlightWidget(all.last());
    }
    box.setDefaultButton(defaultButton);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // closeButton stays null in the other branch, so there the comparison never matches a real
    // click.
    if (!clicked || clicked == closeButton)
        return QMessageBox::NoButton;
    return box.standardButton(clicked);
}

bool CMessageBox::rotateQuestion(QWidget* parent, const QString& title, const QString& text)
{
    bool answer = false;
    // The queue is tried before a box is built, so a scripted answer shows nothing and does not
    // wait for an open box.
    if (CMessageBox* script = scriptingInstance(); script && takeQueued(script->m_rotateAnswers, answer))
        return answer;
    CQovMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    box.setObjectName(QStringLiteral("rotateQuestionMessage"));
    QPushButton* rotate = box.addButton(boxText("Rotate"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(boxText("Cancel"), QMessageBox::NoRole);
    highlightWidget(rotate);
    box.setDefaultButton(rotate);
    box.setEscapeButton(cancel);
    box.exec();
    // Closing the box by Escape counts as the cancel button, so everything except a click on the
    // rotate button gives false.
    return box.clickedButton() == rotate;
}

QMessageBox::StandardButton CMessageBox::yesNoMessage(QWidget* parent, const QString& title, const QString& text,
                                                      QMessageBox::StandardButton defaultButton)
{
    ASSERT_X(defaultButton == QMessageBox::Yes || defaultButton == QMessageBox::No,
             "default button must be Yes or No, got " << int(defaultButton));
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (CMessageBox* script = scriptingInstance(); script && takeQueued(script->m_yesNoAnswers, answer))
        return answer;
    CQovMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    QPushButton* yes = box.addButton(boxText("Yes"), QMessageBox::NoRole);
    QPushButton* no = box.addButton(boxText("No"), QMessageBox::NoRole);
    highlightWidget(yes);
    // The default button decides what Enter does, while the highlight stays on Yes even when No is
    // the default.
    box.setDefaultButton(defaultButton == QMessageBox::Yes ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No;
}

QPair<QMessageBox::StandardButton, bool>
CMessageBox::yesNoMessageWithCheckBox(QWidget* parent, const QString& title, const QString& text,
                                      const QString& checkBoxText, bool checked,
                                      QMessageBox::StandardButton defaultButton)
{
    ASSERT_X(defaultButton == QMessageBox::Yes || defaultButton == QMessageBox::No,
             "default button must be Yes or No, got " << int(defaultButton));
    // Holds the button and the check box state together, so one queued entry answers both parts of
    // the question.
    QPair<QMessageBox::StandardButton, bool> answer;
    if (CMessageBox* script = scriptingInstance(); script && takeQueued(script->m_checkBoxAnswers, answer))
        return answer;
    CQovMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title);
    QPushButton* yes = box.addButton(boxText("Yes"), QMessageBox::NoRole);
    QPushButton* no = box.addButton(boxText("No"), QMessageBox::NoRole);
    highlightWidget(yes);
    box.setDefaultButton(defaultButton == QMessageBox::No ? no : yes);
    box.setEscapeButton(no);

    // The box owns the check box, whose state is read after exec() while the box is still alive.
    QCheckBox* checkBox = new QCheckBox(checkBoxText, &box);
    checkBox->setChecked(checked);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    ASSERT_X(grid, "the message box has no grid layout");
    if (grid) {
        auto* row = new QHBoxLayout;
        // The bottom margin keeps the check box clear of the dark band that
        // the box paints behind its buttons.
        row->setContentsMargins(10, 0, 0, kCheckBoxBandClearance);
        row->addWidget(checkBox);
        grid->addLayout(row, 1, 1);
    }
    box.exec();
    // The check box state is reported with either answer, so a caller must decide itself whether
    // it matters after No.
    return {box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No, checkBox->isChecked()};
}

QMessageBox::StandardButton CMessageBox::saveDiscardCancelMessage(QWidget* parent, const QString& title,
                                                                  const QString& text,
                                                                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // A scripted answer returns before blockActions(), so it leaves the action lock alone and
    // needs no matching release.
    if (CMessageBox* script = scriptingInstance(); script && takeQueued(script->m_saveDiscardCancelAnswers, answer))
        return answer;
    CActionManager& actions = Singleton<CActionManager>::instance();
    // The lock is taken before the box is built and covers any wait for another open box; the
    // release after exec() must stay paired with it.
    actions.blockActions();
    CQovMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    box.setObjectName(QStringLiteral("saveDiscardCancelMessage"));
    QPushButton* save = namedButton(box, boxText("Save"), QStringLiteral("saveButton"));
    QPushButton* discard = namedButton(box, boxText("Don't save"), QStringLiteral("discardButton"));
    QPushButton* cancel = namedButton(box, boxText("Cancel"), QStringLiteral("cancelButton"));
    highlightWidget(save);
    for (QPushButton* button : {save, discard, cancel})
        box.addButton(button, QMessageBox::NoRole);
    // Any default other than Save or Discard, NoButton included, falls to Cancel, the choice that
    // neither saves nor discards.
    if (defaultButton == QMessageBox::Save)
        box.setDefaultButton(save);
    else if (defaultButton == QMessageBox::Discard)
        box.setDefaultButton(discard);
    else
        box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Ends only the box's own lock: work that was running keeps its lock.
    actions.unBlockActionsDroppingPending();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == save)
        return QMessageBox::Save;
    if (clicked == discard)
        return QMessageBox::Discard;
    // Reached for the cancel button and also when no button was recorded as clicked.
    return QMessageBox::Cancel;
}

// There is no scripted queue for this question, so it is asked in scripted runs as well. The
// answer for "Save As..." is reported as Save.
QMessageBox::StandardButton CMessageBox::saveAsCancelMessage(QWidget* parent, const QString& title, const QString& text)
{
    CActionManager& actions = Singleton<CActionManager>::instance();
    actions.blockActions();
    CQovMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    QPushButton* saveAs = addTwoAnswers(box, QStringLiteral("saveAsCancelMessage"), "Save As...",
                                        QStringLiteral("saveAsButton"), "Cancel", QStringLiteral("cancelButton"))
                              .first;
    box.exec();
    actions.unBlockActionsDroppingPending();
    return box.clickedButton() == saveAs ? QMessageBox::Save : QMessageBox::Cancel;
}

// Can end in two ways: by a button, or by the function handed to the hook, which closes the box
// with Ignore. The box has the same object name as the one in saveDiscardCancelMessage(), so the
// name alone does not tell them apart.
QMessageBox::StandardButton CMessageBox::backgroundProcessingCancelMessage(QWidget* parent, const QString& title,
                                                                           const QString& text,
                                                                           const SettledHook& closeWhenSettled)
{
    CActionManager& actions = Singleton<CActionManager>::instance();
    actions.blockActions();
    CQovMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent, kBoxFlags);
    QPushButton* stay = addTwoAnswers(box, QStringLiteral("saveDiscardCancelMessage"), "Quit without saving",
                                      QStringLiteral("discardButton"), "Don't quit", QStringLiteral("cancelButton"))
                            .second;
    // Records that the hook's function closed the box, since done() is no click and
    // clickedButton() could not show it.
    bool settled = false;
    QList<QMetaObject::Connection> settledConnections;
    if (closeWhenSettled) {
        // Called late (the box gone) it does nothing.
        const QPointer<CQovMessageBox> open(&box);
        // The function holds a reference to a local flag, so the guarded pointer must be checked
        // before the flag is touched. It acts only while the box is visible; before it is shown,
        // or after it has closed, a call has no effect.
        settledConnections = closeWhenSettled([open, &settled] {
            if (!open || !open->isVisible())
                return;
            settled = true;
            open->done(QMessageBox::Ignore);
        });
    }
    box.exec();
    // Undone while the flag and the box still exist, so the sources stop calling into this
    // question once it has been answered.
    for (const QMetaObject::Connection& connection : std::as_const(settledConnections))
        QObject::disconnect(connection);
    actions.unBlockActionsDroppingPending();
    if (settled)
        return QMessageBox::Ignore;
    QAbstractButton* clicked = box.clickedButton();
    // Discard needs an explicit click on "Quit without saving"; a missing click counts as staying.
    return (!clicked || clicked == stay) ? QMessageBox::Cancel : QMessageBox::Discard;
}

void CMessageBox::initializeScripting()
{
    // The constructor is private, so std::make_unique could not call it. Replacing the instance
    // drops its queued answers and leaves pointers obtained earlier dangling.
    scriptingSlot().reset(new CMessageBox);
}

CMessageBox* CMessageBox::scriptingInstance()
{
    return scriptingSlot().get();
}

QString CMessageBox::scriptableObjectName()
{
    return QStringLiteral("messageBoxes");
}

void CMessageBox::setRotateQuestion(bool predefinedValue)
{
    m_rotateAnswers.append(predefinedValue);
}

// Appends and does not overwrite: two calls answer the next two yes/no questions. The check box
// question has its own queue and is not affected.
void CMessageBox::setYesNoMessage(bool predefinedButtonPressed)
{
    m_yesNoAnswers.append(predefinedButtonPressed ? QMessageBox::Yes : QMessageBox::No);
}

void CMessageBox::setYesNoMessageWithCheckBox(bool predefinedButtonPressed, bool predefinedCheckBox)
{
    m_checkBoxAnswers.append({predefinedButtonPressed ? QMessageBox::Yes : QMessageBox::No, predefinedCheckBox});
}

void CMessageBox::setSaveDiscardCancelMessage(int predefinedValue)
{
    switch (predefinedValue) {
    case 0:
        m_saveDiscardCancelAnswers.append(QMessageBox::Save);
        break;
    case 1:
        m_saveDiscardCancelAnswers.append(QMessageBox::Discard);
        break;
    case 2:
        m_saveDiscardCancelAnswers.append(QMessageBox::Cancel);
        break;
    default:
        // Nothing is queued for a wrong number, so the next question of this kind takes an older
        // entry or is shown.
        ASSERT_X(false, "wrong value: " << predefinedValue);
        break;
    }
}

// This and the getters below return copies, so reading them consumes no answer; an entry leaves
// its queue only when a question takes it.
QList<QPair<QMessageBox::StandardButton, bool>> CMessageBox::checkBoxAnswers() const
{
    return m_checkBoxAnswers;
}

QList<QMessageBox::StandardButton> CMessageBox::saveDiscardCancelAnswers() const
{
    return m_saveDiscardCancelAnswers;
}

QList<QMessageBox::StandardButton> CMessageBox::yesNoAnswers() const
{
    return m_yesNoAnswers;
}

QList<bool> CMessageBox::rotateAnswers() const
{
    return m_rotateAnswers;
}

} // namespace QOV_ztnv7
