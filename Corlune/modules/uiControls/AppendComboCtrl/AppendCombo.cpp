/*
 * Implements a combo box whose last row lets the user type a new value. Choosing that row makes
 * AppendComboWidget put an AppendComboEdit into the combo; the edit shows a prompt until a key
 * fits its validator, and Enter with acceptable text asks the owner through a signal and then adds
 * the value if allowed. Losing the focus or the edit normally leads back to onActivated with
 * m_lastChosenRow, which ends typing and restores that row. That row must be a value row, as
 * valueDataByIndex rejects the separator and the append row.
 */
#include "AppendCombo.h"

#include "../comboTypingMode.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStylePainter>

namespace {

constexpr int kFaceElideMargin = 20;
constexpr int kSpacerThreshold = 3;

// Ends the typing mode on a click elsewhere.
class AppendComboWidgetMouseObserver : public QObject
{
public:
    AppendComboWidgetMouseObserver(QObject* parent, QComboBox* combo)
        : QObject(parent)
        , m_combo(combo)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        endTypingOnClickElsewhere(qobject_cast<QComboBox*>(m_combo.data()), watched, event);
        return false;
    }

private:
    // Events also arrive while the combo is being destroyed, when it is no
    // longer a QComboBox; qobject_cast then gives null.
    QPointer<QObject> m_combo;
};

} // namespace

AppendComboModel::AppendComboModel(QObject* parent, const QList<AppendComboItem>& values, const QString& appendText,
                                   bool pinFirstRow)
    : QStringListModel(parent)
    , m_items(values)
    , m_pinFirstRow(pinFirstRow)
{
    m_items.append(AppendComboItem());        // separator
    m_items.append({appendText, QVariant()}); // append row
    m_insertRow = pinFirstRow ? 1 : 0;
}

int AppendComboModel::rowCount(const QModelIndex&) const
{
    return int(m_items.size());
}

QVariant AppendComboModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_items.at(index.row()).text;
    // Hidden rows stay in the model, so row numbers count them; height 0 here and the empty flags
    // keep them out of sight and out of reach.
    if (role == Qt::SizeHintRole)
        return QSize(100, isHiddenRow(index.row()) ? 0 : 24);
    return QVariant();
}

Qt::ItemFlags AppendComboModel::flags(const QModelIndex& index) const
{
    if (index.isValid() && isHiddenRow(index.row()))
        return Qt::NoItemFlags;
    return QStringListModel::flags(index);
}

bool AppendComboModel::setData(const QModelIndex&, const QVariant&, int)
{
    ASSERT_X(false, "Something is wrong!!!");
    return false;
}

bool AppendComboModel::insertRows(int, int, const QModelIndex&)
{
    ASSERT_X(false, "Something is wrong!!!");
    return false;
}

void AppendComboModel::sort(int, Qt::SortOrder order)
{
    if (m_items.size() == 2)
        return;
    if (m_sortMode != 0 || order != Qt::AscendingOrder) {
        ASSERT_X(false, "Not implemented yet!!!");
    } else {
        // The range stops before the separator and skips a pinned row. A spacer in row 1 lies
        // inside the range but holds its place, since its empty text sorts first.
        const auto first = m_items.begin() + (m_pinFirstRow ? 1 : 0);
        const auto last = m_items.begin() + separatorRow();
        if (first < last) {
            std::sort(first, last, [](const AppendComboItem& a, const AppendComboItem& b) {
                return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
            });
        }
    }
    // The rows are reported as changed, not moved, so a view keeps its row number and not its
    // item; eventFilter therefore looks the new row up after the sort.
    emit dataChanged(index(0), index(rowCount() - 1), {});
}

void AppendComboModel::setDataByValue(const QString& text, const QVariant& dataToSet)
{
    for (AppendComboItem& item : m_items) {
        if (item.text == text) {
            item.data = dataToSet;
            return;
        }
    }
    ASSERT_X(false, "Invalid value!!!");
}

AppendComboItem AppendComboModel::valueDataByIndex(int row) const
{
    const bool valid = row >= 0 && row < m_items.size() && row != separatorRow() && row != appendRow();
    ASSERT_X_RETURN_VALUE(valid, "You shouldn't request data by this index!!!", AppendComboItem());
    return m_items.at(row);
}

int AppendComboModel::rowOfText(const QString& text) const
{
    for (int row = 0; row < separatorRow(); ++row) {
        if (m_items.at(row).text == text)
            return row;
    }
    return -1;
}

int AppendComboModel::rowOfData(const QVariant& data) const
{
    for (int row = 0; row < appendRow(); ++row) {
        // Hidden rows are created without data and would otherwise match a search for an empty
        // QVariant.
        if (!isHiddenRow(row) && m_items.at(row).data == data)
            return row;
    }
    return -1;
}

void AppendComboModel::insertItem(int row, const AppendComboItem& item)
{
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, item);
    endInsertRows();
}

bool AppendComboModel::appendValue(const QString& text, const QVariant& data)
{
    insertItem(m_insertRow, {text, data});
    // Example with a pinned row: None, separator and append row are 3 items; adding A makes 4, so
    // a spacer goes in at row 1 and later values enter at row 2. It is added once, as m_spacerRow
    // then differs from -1.
    if (m_pinFirstRow && m_spacerRow == -1 && m_items.size() > kSpacerThreshold) {
        insertItem(1, AppendComboItem());
        m_spacerRow = 1;
        m_insertRow = 2;
    }
    sort(0, Qt::AscendingOrder);
    return true;
}

AppendComboEdit::AppendComboEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFont(createComboFont(this, QFont::Light));
    connect(this, &QLineEdit::textChanged, this, &AppendComboEdit::onTextChanged);
}

void AppendComboEdit::showPrompt()
{
    showComboPrompt(this, m_editPrompt);
}

void AppendComboEdit::setValidatorPattern(const QString& pattern)
{
    m_validator.setRegularExpression(QRegularExpression(pattern));
}

bool AppendComboEdit::isInputAcceptable() const
{
    // While the prompt is shown its text never counts as input, so Enter cannot add it.
    if (!m_typingStarted)
        return false;
    QString content = text();
    int position = 0;
    return m_validator.validate(content, position) == QValidator::Acceptable;
}

bool AppendComboEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!m_typingStarted) {
            QString typed = key->text();
            int position = 0;
            // The first key is tested alone; one that cannot begin a valid text is swallowed and
            // the prompt stays.
            if (m_validator.validate(typed, position) == QValidator::Invalid)
                return true;
            // Cleared while m_typingStarted is still false; with the flag set, onTextChanged would
            // see the empty text and bring the prompt back. The key then goes on to QLineEdit
            // below.
            clear();
            m_typingStarted = true;
            setValidator(&m_validator);
        } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !isInputAcceptable()) {
            return true;
        }
    } else if (!m_typingStarted
               && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        return true;
    }
    return QLineEdit::event(e);
}

void AppendComboEdit::onTextChanged(const QString& text)
{
    // Deleting the last character returns the edit to the prompt; the validator comes off first
    // because the prompt need not match the pattern.
    if (text.isEmpty() && cursorPosition() == 0 && m_typingStarted) {
        setValidator(nullptr);
        m_typingStarted = false;
        showPrompt();
    }
}

void AppendCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, width() - kFaceElideMargin);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

AppendComboWidget::AppendComboWidget(const QList<AppendComboItem>& values, const QString& appendText, QWidget* parent,
                                     bool pinFirstRow)
    : QWidget(parent)
{
    auto* combo = new AppendCombo(this);
    m_appendCombo = combo;
    m_appendModel = new AppendComboModel(combo, values, appendText, pinFirstRow);
    combo->setModel(m_appendModel);
    // Without NoInsert the editable combo would add the typed text itself on Enter, past the
    // owner's consent.
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    connect(combo, &QComboBox::activated, this, &AppendComboWidget::onActivated);
    connect(combo, &QComboBox::currentIndexChanged, this, &AppendComboWidget::onCurrentIndexChanged);
    new AppendComboWidgetMouseObserver(this, combo);
}

void AppendComboWidget::setValueData(QString value, QVariant dataToSet)
{
    if (!m_appendModel) {
        ASSERT_BARE(m_appendModel);
        return;
    }
    m_appendModel->setDataByValue(value, dataToSet);
}

void AppendComboWidget::onEnableEventFilter(bool enable)
{
    m_focusOutHandled = enable;
}

void AppendComboWidget::onObjectDestroyed(QObject* obj)
{
    // The QPointer is already null when destroyed is emitted, hence the second test. onActivated
    // disconnects this slot before it drops the edit, so only a removal from elsewhere gets here.
    if (obj == m_lineEdit.data() || m_lineEdit.isNull())
        onActivated(m_lastChosenRow);
}

void AppendComboWidget::onActivated(int index)
{
    if (!m_appendCombo || !m_appendModel)
        return;
    if (index == m_appendModel->appendRow()) {
        const QSignalBlocker blocker(this);
        m_appendCombo->setEditable(true);
        auto* edit = new AppendComboEdit(m_appendCombo);
        m_lineEdit = edit;
        connect(edit, &QObject::destroyed, this, &AppendComboWidget::onObjectDestroyed);
        edit->setPromptText(m_promptText);
        edit->setValidatorPattern(m_validatorPattern);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_appendCombo->setLineEdit(edit);
        edit->showPrompt();
        // Keys reach the edit before the combo acts on them.
        edit->installEventFilter(this);
        m_appendCombo->installEventFilter(this);
        return;
    }
    {
        const QSignalBlocker blocker(this);
        if (m_appendCombo->isEditable()) {
            // Disconnected first, or dropping the edit would call onObjectDestroyed and enter this
            // method a second time.
            if (m_lineEdit)
                disconnect(m_lineEdit, &QObject::destroyed, this, &AppendComboWidget::onObjectDestroyed);
            m_appendCombo->setEditable(false);
        }
        m_lastChosenRow = index;
        const QSignalBlocker comboBlocker(m_appendCombo);
        m_appendCombo->setCurrentIndex(index);
    }
    // The blockers end with the inner scope, so currentValueChanged goes out unless a caller has
    // blocked this widget, as the focus-out path does.
    const AppendComboItem item = m_appendModel->valueDataByIndex(index);
    emit currentValueChanged(item.text, item.data);
}

void AppendComboWidget::onCurrentIndexChanged(int index)
{
    if (m_appendModel && index != m_appendModel->appendRow())
        m_lastChosenRow = index;
}

bool AppendComboWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_appendCombo || (watched != m_appendCombo && watched != m_lineEdit))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && m_focusOutHandled && m_appendCombo->isEditable()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        {
            // Blocked because losing the focus cancels: the previous row returns without a
            // currentValueChanged.
            const QSignalBlocker blocker(this);
            onActivated(m_lastChosenRow);
        }
        m_appendCombo->removeEventFilter(this);
        if (reason == Qt::OtherFocusReason)
            m_appendCombo->setFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_lineEdit || !m_appendModel)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !m_lineEdit->isInputAcceptable())
        return false;
    const QString text = m_lineEdit->text();
    const int existing = m_appendModel->rowOfText(text);
    // A text already in the list selects its row instead of being added, unless duplicates are
    // allowed; rowOfText compares case-sensitively, so "abc" and "ABC" are two values.
    if (existing >= 0 && !m_duplicatesAllowed) {
        m_lastChosenRow = existing;
        onActivated(existing);
        return true;
    }
    bool willBeAppend = true;
    QVariant userData;
    // Turned off during the signal, so a handler that takes the focus, for example with a dialog,
    // does not end typing halfway.
    m_focusOutHandled = false;
    emit requetToAppendData(text, willBeAppend, userData);
    m_focusOutHandled = true;
    if (willBeAppend) {
        m_appendModel->appendValue(text, userData);
        // Looked up by data, since sorting may have moved the value; the handler must supply data
        // no other row holds for the new row to be found.
        m_lastChosenRow = m_appendModel->rowOfData(userData);
    }
    // Also reached after a refusal, which ends typing and goes back to the former row; returning
    // true keeps the key from the combo.
    onActivated(m_lastChosenRow);
    return true;
}
