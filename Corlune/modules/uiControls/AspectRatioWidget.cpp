/*
 * Offers aspect ratios in a combo box and lets the user type new ones, which persist between runs.
 * The model lists the predefined ratios, then the custom ones, then the row that starts typing.
 * Activating that last row makes the combo editable; the widget's event filter then turns Enter
 * into a new or existing row, and a loss of focus into a return to the last chosen one. Both ways
 * out pass through onActivated, which ends the editing, while m_lastIndex keeps the last real
 * choice.
 */
#include "AspectRatioWidget.h"

#include "comboTypingMode.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <numeric>

namespace {

const QString kCustomRatiosKey = QStringLiteral("CustomAspectRatioComboboxValues");
const QString kNameKey = QStringLiteral("Name");
const QString kValueKey = QStringLiteral("Value");
// Each side is 1 to 9999999 without a leading zero, so 0/9 and 016/9 fail. The first key, typing
// in progress and the finished text are all checked against it.
const QString kRatioPattern = QStringLiteral("^([1-9][0-9]{0,6})/([1-9][0-9]{0,6})$");
constexpr int kMaxRatio = 10;

} // namespace

// The base class's own string list stays unused; the overrides serve m_entries. The adding row
// must be appended last, since addCustomRow() and customCount() are computed from the size.
ARModel::ARModel(QObject* parent, const QList<AspectRatioEntry>& predefined)
    : QStringListModel(parent)
    , m_entries(predefined)
    , m_predefinedCount(int(predefined.size()))
{
    QOV_ztnv7::CSettings settings;
    const int count = settings.beginReadArray(kCustomRatiosKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        m_entries.append({settings.value(kNameKey).toString(), settings.value(kValueKey).toDouble()});
    }
    settings.endArray();
    m_entries.append({tr("Add Custom..."), kAddCustomValue});
}

ARModel::~ARModel()
{
    QOV_ztnv7::CSettings settings;
    // The old array goes first, so that entries beyond a shorter new list do not linger.
    settings.remove(kCustomRatiosKey);
    settings.beginWriteArray(kCustomRatiosKey);
    for (int row = m_predefinedCount, i = 0; row < addCustomRow(); ++row, ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kNameKey, m_entries.at(row).name);
        settings.setValue(kValueKey, m_entries.at(row).value);
    }
    settings.endArray();
}

int ARModel::rowCount(const QModelIndex&) const
{
    return int(m_entries.size());
}

QVariant ARModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_entries.at(index.row()).name;
}

bool ARModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= m_entries.size() || !value.canConvert<QString>())
        return false;
    m_entries[index.row()] = parseRatio(value.toString());
    emit dataChanged(index, index, {});
    return true;
}

bool ARModel::insertRows(int row, int, const QModelIndex& parent)
{
    beginInsertRows(parent, row, row);
    m_entries.insert(row, AspectRatioEntry());
    endInsertRows();
    return true;
}

bool ARModel::removeRows(int row, int, const QModelIndex& parent)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    beginRemoveRows(parent, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

// Gives -1.0 for a row out of range and kAddCustomValue for the adding row, both negative and so
// distinct from a real ratio.
double ARModel::ratioAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).value : -1.0;
}

// Compares with qFuzzyCompare because the values are floating-point quotients; the first matching
// row wins.
int ARModel::findRatio(double value) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (qFuzzyCompare(m_entries.at(row).value, value))
            return row;
    }
    return -1;
}

int ARModel::findRatio(const QString& text) const
{
    const AspectRatioEntry parsed = parseRatio(text);
    return parsed.name.isEmpty() ? -1 : findRatio(parsed.value);
}

// 1080/1920 has the divisor 120, becomes 9/16 and then 16/9 with a value of about 1.78, so
// orientation is lost. 25/2 gives 12.5, above kMaxRatio, and becomes 10/1.
AspectRatioEntry ARModel::parseRatio(const QString& text)
{
    static const QRegularExpression pattern(kRatioPattern);
    const QRegularExpressionMatch match = pattern.match(text);
    if (text.isEmpty() || !match.hasMatch())
        return {};
    qint64 width = match.captured(1).toLongLong();
    qint64 height = match.captured(2).toLongLong();
    if (width == 0 || height == 0)
        return {};
    const qint64 divisor = std::gcd(width, height);
    width /= divisor;
    height /= divisor;
    qint64 larger = std::max(width, height);
    qint64 smaller = std::min(width, height);
    if (double(larger) / double(smaller) > kMaxRatio) {
        larger = kMaxRatio;
        smaller = 1;
    }
    return {QStringLiteral("%1/%2").arg(larger).arg(smaller), double(larger) / double(smaller)};
}

AREdit::AREdit(QWidget* parent)
    : QLineEdit(parent)
    , m_ratioValidator(QRegularExpression(kRatioPattern))
{
    setFont(createComboFont(this, QFont::Light));
    connect(this, &QLineEdit::textChanged, this, &AREdit::onTextChanged);
}

QString AREdit::promptText()
{
    return tr("Enter ratio (W/H)");
}

void AREdit::showPrompt()
{
    showComboPrompt(this, promptText());
}

// Until typing starts, the first key is tried against the pattern on its own: 5 can begin a ratio
// and passes, while 0, / or a letter is Invalid and swallowed. Clicks are swallowed too, which
// keeps the cursor and selections out of the prompt.
bool AREdit::event(QEvent* e)
{
    if (!m_inputStarted) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* key = dynamic_cast<QKeyEvent*>(e);
            if (!key) {
                ASSERT_BARE(key);
                break;
            }
            QString text = key->text();
            int position = 0;
            if (m_ratioValidator.validate(text, position) == QValidator::Invalid)
                return true;
            // Clearing comes before the flag is set: onTextChanged would otherwise see an empty
            // text in a started input and bring the prompt back. QLineEdit::event below then
            // handles the key itself.
            clear();
            m_inputStarted = true;
            setValidator(&m_ratioValidator);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(e);
}

void AREdit::onTextChanged(const QString& text)
{
    // Deleting the last typed character returns the edit to its prompt state. The validator is
    // taken off because the prompt is no ratio; with the flag down, the next fitting key clears
    // the prompt again.
    if (text.isEmpty() && cursorPosition() == 0 && m_inputStarted) {
        setValidator(nullptr);
        m_inputStarted = false;
        showPrompt();
    }
}

ARWidget::ARWidget(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto* combo = new QComboBox(this);
    m_ratioCombo = combo;
    combo->setInsertPolicy(QComboBox::InsertBeforeCurrent);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    combo->setFrame(true);
    combo->setContextMenuPolicy(Qt::NoContextMenu);
    combo->setMaxVisibleItems(10);
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    connect(combo, &QComboBox::activated, this, &ARWidget::onActivated);
    connect(combo, &QComboBox::currentIndexChanged, this, &ARWidget::onCurrentIndexChanged);
    new ARWidgetMouseObserver(this, combo);
}

void ARWidget::setAspectRatios(const QList<AspectRatioEntry>& predefined)
{
    if (!m_ratioCombo)
        return;
    // The combo is the model's parent, so the custom ratios are stored when the combo goes.
    // m_ratioModel is set before setModel, which selects a first row that onCurrentIndexChanged
    // can record only if it has the model.
    m_ratioModel = new ARModel(m_ratioCombo, predefined);
    m_ratioCombo->setModel(m_ratioModel);
}

double ARWidget::currentAspectRatio() const
{
    if (!m_ratioCombo || !m_ratioModel || m_ratioCombo->currentIndex() < 0)
        return -1.0;
    const int row = m_ratioCombo->currentIndex();
    // While the adding row is current, the ratio chosen before it still counts.
    return m_ratioModel->ratioAt(row == m_ratioModel->addCustomRow() ? m_lastIndex : row);
}

void ARWidget::setCurrentAspectRatio(double value)
{
    if (!m_ratioCombo || !m_ratioModel)
        return;
    const int row = m_ratioModel->findRatio(value);
    if (row < 0)
        return;
    // Set directly, since onCurrentIndexChanged does not run while the combo's signals are
    // blocked, as in onActivated.
    m_lastIndex = row;
    m_ratioCombo->setCurrentIndex(row);
}

void ARWidget::setCurrentAspectRatioAndEmitSignal(double value)
{
    setCurrentAspectRatio(value);
    emit aspectRatioChanged(currentAspectRatio());
}

void ARWidget::blockComboSignals(bool block)
{
    if (m_ratioCombo)
        m_ratioCombo->blockSignals(block);
}

// Runs for a row picked in the list, and eventFilter calls it for Enter and focus loss. The
// combo's signals are blocked so that the index changes made here do not re-enter the slots; each
// path past the guard must unblock them.
void ARWidget::onActivated(int index)
{
    if (!m_ratioCombo || !m_ratioModel)
        return;
    m_ratioCombo->blockSignals(true);
    if (index == m_ratioModel->addCustomRow()) {
        m_ratioCombo->setEditable(true);
        auto* edit = new AREdit(m_ratioCombo);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_ratioCombo->setLineEdit(edit);
        edit->showPrompt();
        // Keys reach the edit before the combo inserts what was typed.
        edit->installEventFilter(this);
        m_ratioCombo->installEventFilter(this);
        m_ratioCombo->blockSignals(false);
        return;
    }
    int row = index;
    if (m_ratioCombo->isEditable()) {
        m_ratioCombo->setEditable(false);
        // Read before the removal, which shifts rows. With 3 predefined and 5 custom ratios, a
        // sixth lands in row 8 and customCount() is 6; row 3, the oldest custom one, goes, and the
        // new ratio moves to row 7.
        const double chosen = currentAspectRatio();
        if (m_ratioModel->customCount() > m_ratioModel->maxCustomRatios()) {
            m_ratioModel->removeRows(m_ratioModel->predefinedCount(), 1);
            // The row just activated moved up with the removal: select the
            // entry just added, never "Add Custom...".
            row = m_ratioModel->findRatio(chosen);
        }
        setCurrentAspectRatio(chosen);
    }
    m_ratioCombo->setCurrentIndex(row);
    m_ratioCombo->blockSignals(false);
    emit aspectRatioChanged(m_ratioModel->ratioAt(row));
}

void ARWidget::onCurrentIndexChanged(int index)
{
    if (m_ratioCombo && m_ratioModel && index != m_ratioModel->addCustomRow())
        m_lastIndex = index;
}

bool ARWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_ratioCombo || (watched != m_ratioCombo && watched != m_ratioCombo->lineEdit()))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && m_ratioCombo->isEditable()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        {
            // Nothing new was chosen, so the widget's signals are blocked while onActivated
            // restores the last row; aspectRatioChanged is not emitted.
            const QSignalBlocker blocker(this);
            onActivated(m_lastIndex);
        }
        m_ratioCombo->removeEventFilter(this);
        watched->removeEventFilter(this);
        if (reason == Qt::OtherFocusReason)
            m_ratioCombo->setFocus();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = dynamic_cast<QKeyEvent*>(event);
        if (!key) {
            ASSERT_BARE(key);
            return false;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_ratioCombo->lineEdit() && m_ratioModel) {
            const QString text = m_ratioCombo->lineEdit()->text();
            const AspectRatioEntry typed = ARModel::parseRatio(text);
            // Unfinished input such as 16/ keeps the edit open, and returning true stops the key
            // before the combo handles it.
            if (typed.name.isEmpty() || !m_ratioCombo->lineEdit()->hasAcceptableInput())
                return true;
            // An equal ratio is reused: with 16/9 listed, 1920/1080 selects that row and adds
            // nothing.
            int row = m_ratioModel->findRatio(typed.value);
            if (row < 0) {
                // A new ratio goes just before "Add Custom...", normalised.
                row = m_ratioModel->addCustomRow();
                m_ratioModel->insertRows(row, 1);
                m_ratioModel->setData(m_ratioModel->index(row), text);
            }
            m_lastIndex = row;
            // The row must be current before onActivated, which learns the chosen value from
            // currentAspectRatio().
            m_ratioCombo->setCurrentIndex(row);
            onActivated(row);
            return true;
        }
    }
    return false;
}

ARWidgetMouseObserver::ARWidgetMouseObserver(QObject* parent, QComboBox* combo)
    : QObject(parent)
    , m_watchedCombo(combo)
{
    // A filter on the application also sees clicks on other widgets, which one on the combo would
    // miss. eventFilter returns false, so the events still reach their targets.
    qApp->installEventFilter(this);
}

bool ARWidgetMouseObserver::eventFilter(QObject* watched, QEvent* event)
{
    endTypingOnClickElsewhere(qobject_cast<QComboBox*>(m_watchedCombo.data()), watched, event);
    return false;
}
