/*
 * Joins the mask list, its row of buttons and the range picker into one panel and passes changes
 * on as its own signals. An edit by button goes through the view or straight to the model, and the
 * panel then sends a signal for it; setters called from outside go to the model, whose signals for
 * opacity, contrast and activity are forwarded. The masks themselves stay in the model, to which
 * the panel adds the on/off switch m_enabled. serialize and deserialize carry masks, selection and
 * switch together as one block of bytes.
 */
#include "LuminosityWidget.h"

#include "LuminosityModel.h"
#include "LuminosityView.h"

#include <loggerSupport/qovLog.h>
#include <pushButtons/ceSettingsPushButton.h>
#include <uiControls/GroupBox.h>
#include <uiControls/ResetButton.h>
#include <undo/UndoController.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QIODevice>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

QString panelText(const char* text)
{
    // The text comes in as a variable, so the string at the call has to be marked with
    // QT_TRANSLATE_NOOP under this same context to be picked up for translation.
    return QCoreApplication::translate("LuminosityWidget", text);
}

// The identities under which the panel's widgets keep their state.
constexpr char kPickerGuid[] = "{5E2F5822-4A5F-483D-9FBC-97902B0DE0CE}";
constexpr char kViewGuid[] = "{7CB73B69-387C-49CB-A38C-9631F325E6E0}";
constexpr char kAddGuid[] = "{27C48086-0A81-4FB4-8786-EE44F9AC3F9D}";
constexpr char kDuplicateGuid[] = "{F171113A-7DC4-4E13-A023-A35E163754E4}";
constexpr char kInvertGuid[] = "{8FE1BA7C-2463-4730-93B3-6B3255448F3C}";
constexpr char kResetGuid[] = "{9981881C-F0BD-4964-8883-2532B9C36496}";
constexpr char kDeleteGuid[] = "{74233CCB-378B-410C-8F8D-C5159C7F8127}";

void setGuid(QWidget* widget, const char* guid)
{
    widget->setProperty("GUID", QString::fromLatin1(guid));
}

QToolButton* maskButton(QWidget* parent, const char* name, const char* icon, const char* toolTip,
                        const char* guid = nullptr)
{
    auto* button = new QToolButton(parent);
    if (guid)
        setGuid(button, guid);
    // Its own dimmed picture: the style's greying leaves a grey icon as it was.
    QIcon picture(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon)));
    picture.addFile(QStringLiteral(":/icons/%1-disabled.svg").arg(QLatin1String(icon)), {}, QIcon::Disabled);
    button->setIcon(picture);
    button->setAutoRaise(true);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumSize(24, 24);
    button->setMaximumSize(24, 24);
    button->setToolTip(panelText(toolTip));
    return button;
}

} // namespace

// Never seen: it tells the palette's reset button whether there are masks
// to reset.
class LuminosityWidget::ResetButton final : public AbstractResetButton
{
public:
    // Owned by the panel as its child, so m_panel needs no check.
    explicit ResetButton(LuminosityWidget* panel)
        : AbstractResetButton(panel)
        , m_panel(panel)
    {
        setObjectName(QStringLiteral("LuminosityWidget_ResetButton"));
        setNeverPainted();
    }
    bool isResetNeeded() const override { return m_panel->getMasksCount() > 0; }
    QString resetName() const override { return objectName(); }

private:
    LuminosityWidget* m_panel;
};

LuminosityWidget::LuminosityWidget()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LuminosityWidget"));
    // Order matters: initUi creates the widgets and sets m_model, which the two calls after it
    // connect to.
    initUi();
    initButtons();
    initConnections();
}

LuminosityWidget::~LuminosityWidget() = default;

void LuminosityWidget::initUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("luminosityLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new CCESettingsPushButton(this);
    m_picker->setObjectName(QStringLiteral("luminosityPicker"));
    setGuid(m_picker, kPickerGuid);
    m_picker->init(tr(QT_TRANSLATE_NOOP("LuminosityWidget", "Pick range")));
    m_picker->setButtonSize(QSize(14, 14));
    m_picker->setContentsMargins(0, 6, 0, 6);
    m_picker->setButtonCheckable(true);
    // Measured from the translated text, so a longer label gets a wider button: 60 pixels of text
    // make 80.
    m_picker->setFixedWidth(m_picker->fontMetrics().horizontalAdvance(tr("Pick range")) + 20);
    layout->addWidget(m_picker);
    m_view = new LuminosityView(this);
    m_view->setObjectName(QStringLiteral("luminosityView"));
    setGuid(m_view, kViewGuid);
    layout->addWidget(m_view);
    m_model = m_view->luminosityModel();
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins margins = row->contentsMargins();
    row->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    m_add = maskButton(this, "addMaskButton", "mask-add", QT_TRANSLATE_NOOP("LuminosityWidget", "Add new mask"),
                       kAddGuid);
    m_duplicate = maskButton(this, "duplicateMaskButton", "mask-duplicate",
                             QT_TRANSLATE_NOOP("LuminosityWidget", "Duplicate selected mask"), kDuplicateGuid);
    m_invert = maskButton(this, "invertMaskButton", "mask-invert",
                          QT_TRANSLATE_NOOP("LuminosityWidget", "Invert selected mask"), kInvertGuid);
    m_reset = maskButton(this, "resetMaskButton", "mask-reset",
                         QT_TRANSLATE_NOOP("LuminosityWidget", "Reset selected mask"), kResetGuid);
    m_delete = maskButton(this, "deleteMaskButton", "mask-delete",
                          QT_TRANSLATE_NOOP("LuminosityWidget", "Delete selected mask"), kDeleteGuid);
    m_delete->setIconSize(QSize(30, 30));
    m_brush = maskButton(this, "brushMaskButton", "mask/brush-icon-add",
                         QT_TRANSLATE_NOOP("LuminosityWidget", "Paint the selected mask with the brush"));
    m_brush->setCheckable(true);
    m_brush->setEnabled(false);
    row->addWidget(m_add);
    row->addWidget(m_duplicate);
    row->addWidget(m_invert);
    row->addWidget(m_brush);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_reset);
    row->addWidget(m_delete);
    layout->addLayout(row);
    connect(m_picker, &CCESettingsPushButton::toggled, this,
            [this](bool checked, const CCEDualString&) { emit luminosityPickerToggled(checked); });
}

void LuminosityWidget::setSelectionButtons(bool selected)
{
    m_delete->setEnabled(selected);
    m_invert->setEnabled(selected);
    m_reset->setEnabled(selected);
    m_picker->setEnabled(selected);
    m_brush->setEnabled(selected);
    // Duplicate needs room as well: with 100 masks a selection enables the other buttons but not
    // this one. The maskLimitReached handler applies the same two conditions from the other side.
    m_duplicate->setEnabled(selected && m_model->rowCount() < LuminosityModel::MaskLimit);
}

void LuminosityWidget::countChange(const std::function<void()>& change)
{
    // The old value is put back rather than false, so a nested call does not end the outer one's
    // span. Signals sent during change() reach their direct slots while the flag is set, which is
    // how selectionChanged can mark a selection that moved because masks were added or removed.
    const bool before = m_insideRowCountChange;
    m_insideRowCountChange = true;
    change();
    m_insideRowCountChange = before;
}

void LuminosityWidget::initButtons()
{
    // Found by the palette's reset button among its children; never shown,
    // so it takes no room under the icon row.
    m_resetParticipant = new ResetButton(this);
    m_resetParticipant->hide();
    connect(this, &LuminosityWidget::maskCountChangedManually, m_resetParticipant,
            &AbstractResetButton::notifyGroupResetButton);
    connect(this, &LuminosityWidget::modelAndViewReset, m_resetParticipant,
            &AbstractResetButton::notifyGroupResetButton);
    m_delete->setEnabled(false);
    m_duplicate->setEnabled(false);
    m_invert->setEnabled(false);
    connect(m_add, &QToolButton::clicked, this, [this] {
        // Selecting inside countChange makes selectionChanged arrive with its second argument
        // true. The count signal goes out after the flag is back.
        countChange([this] {
            const QModelIndex index = m_model->createNewItem();
            m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            if (index.isValid())
                m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
        });
        emit maskCountChangedManually();
    });
    connect(m_duplicate, &QToolButton::clicked, this, [this] {
        m_view->duplicateItem();
        emit maskCountChangedManually();
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        bool deleted = false;
        countChange([this, &deleted] { deleted = m_view->deleteSelectedItem(); });
        if (deleted)
            emit maskCountChangedManually();
    });
    connect(m_invert, &QToolButton::clicked, this, [this] {
        // The signal comes after the model has changed, so a listener that reads the mask gets the
        // new state. The model's own maskInverted is not forwarded: setMaskInverted therefore
        // raises no signal of the panel.
        if (const std::optional<int> row = m_view->selectedRow()) {
            m_view->invertSelectedItem();
            emit maskManualyInverted(*row);
        }
    });
    connect(m_reset, &QToolButton::clicked, this, [this] {
        // The model reports a reset as dataChanged alone, so this signal is how the panel's
        // listeners learn of it.
        if (const std::optional<int> row = m_view->selectedRow()) {
            m_view->resetSelectedItem();
            emit maskManualyReset(*row);
        }
    });
    connect(m_view, &LuminosityView::selectionChanged, this, [this](std::optional<int> row) {
        setSelectionButtons(row.has_value());
        emit selectionChanged(row, m_insideRowCountChange);
    });
}

void LuminosityWidget::initConnections()
{
    connect(m_model, &LuminosityModel::maskLimitReached, this, [this](bool reached) {
        m_add->setDisabled(reached);
        m_duplicate->setEnabled(!reached && m_view->selectedRow().has_value());
    });
    connect(m_model, &LuminosityModel::opacityChanged, this, &LuminosityWidget::opacityChanged);
    connect(m_model, &LuminosityModel::contrastChanged, this, &LuminosityWidget::contrastChanged);
    connect(m_model, &LuminosityModel::microContrastChanged, this, &LuminosityWidget::microContrastChanged);
    connect(m_model, &LuminosityModel::maskActivated, this, &LuminosityWidget::maskActivated);
    connect(m_model, &LuminosityModel::modelCleaned, this, &LuminosityWidget::modelAndViewReset);
}

void LuminosityWidget::uncheckRangePicker()
{
    m_picker->checkButton(false);
    // Sent here without a check, so it goes out even if the picker was off already.
    emit luminosityPickerToggled(false);
}

LocalParametersBuilder LuminosityWidget::localParametersBuilder() const
{
    // The builder gets its own list, so masks edited afterwards do not alter what it builds.
    return LocalParametersBuilder(m_enabled, m_model->items());
}

float LuminosityWidget::getMaskOpacity(int maskRow) const
{
    // A row out of range gives 0, since the model answers with an empty variant.
    return m_model->data(maskRow, LuminosityModel::MaskOpacityRole).toFloat();
}

TrapezoidPoints LuminosityWidget::getMaskPoints(int maskRow) const
{
    // For a row out of range the empty variant is no list of four doubles: it is logged and gives
    // four zeros.
    return TrapezoidPoints::fromVariant(m_model->data(maskRow, LuminosityModel::MaskRangeRole));
}

bool LuminosityWidget::isMaskActive(int maskRow) const
{
    return m_model->data(maskRow, LuminosityModel::MaskActiveRole).toBool();
}

bool LuminosityWidget::isMaskInverted(int maskRow) const
{
    return m_model->data(maskRow, LuminosityModel::MaskInvertedRole).toBool();
}

int LuminosityWidget::getMasksCount() const
{
    return m_model->rowCount();
}

std::optional<int> LuminosityWidget::getSelectedMask() const
{
    return m_view->selectedRow();
}

std::optional<int> LuminosityWidget::getSelectedMaskIfEnabled() const
{
    return m_enabled ? getSelectedMask() : std::nullopt;
}

bool LuminosityWidget::enableLuminosity(bool on)
{
    // Just sets the switch and tells whether it moved; sending the new state on is left to the
    // caller.
    if (m_enabled == on)
        return false;
    m_enabled = on;
    return true;
}

void LuminosityWidget::setMaskOpacity(int maskRow, float opacity)
{
    // A value equal to the stored one ends in the model without a signal, so opacityChanged is not
    // sent again.
    m_model->setData(maskRow, opacity, LuminosityModel::MaskOpacityRole);
}

void LuminosityWidget::setMaskContrast(int maskRow, int val)
{
    m_model->setData(maskRow, val, LuminosityModel::MaskContrastRole);
}

void LuminosityWidget::setMaskMicroContrast(int maskRow, int val)
{
    m_model->setData(maskRow, val, LuminosityModel::MaskMicroContrastRole);
}

void LuminosityWidget::setMaskPoints(int maskRow, TrapezoidPoints points)
{
    m_model->setData(maskRow, points.toVariant(), LuminosityModel::MaskRangeRole);
}

void LuminosityWidget::setMaskActive(int maskRow, bool active)
{
    // Set even when the mask is being switched off, and before setData, so that a slot on
    // maskActivated already sees the masks as enabled.
    m_enabled = true;
    m_model->setData(maskRow, active, LuminosityModel::MaskActiveRole);
    if (GroupBox* palette = GroupBox::parentGroupBox(this)) {
        // Lives to the end of this block and so covers the press that follows.
        const CUndoSuspension suspension;
        palette->pressEnableButton(true);
    }
}

void LuminosityWidget::setMaskActiveNoEmit(int maskRow)
{
    // Blocks the panel's signals, not the model's: the list still redraws, but maskActivated is
    // not passed on.
    const QSignalBlocker blocker(this);
    setMaskActive(maskRow, true);
}

void LuminosityWidget::addBrushStroke(BrushStroke stroke)
{
    const std::optional<int> row = m_view->selectedRow();
    if (!row)
        return;
    m_model->addStroke(*row, std::move(stroke));
    emit brushStrokeAdded();
}

void LuminosityWidget::setMaskInverted(int maskRow, bool inverted)
{
    m_model->setData(maskRow, inverted, LuminosityModel::MaskInvertedRole);
}

void LuminosityWidget::selectMask(int row)
{
    // A row out of range clears the selection. Selecting the row that is selected already sends
    // nothing, unlike the view's restore.
    m_view->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void LuminosityWidget::clear()
{
    countChange([this] { m_model->clear(); });
    m_add->setEnabled(true);
    // Done by hand: a model reset empties the selection without a selectionChanged signal, so the
    // buttons would keep their old state.
    setSelectionButtons(false);
    emit maskCountChangedManually();
}

std::optional<LuminosityMaskItem> LuminosityWidget::itemAt(int row) const
{
    ASSERT_X_RETURN_VALUE(row >= 0 && row < m_model->rowCount(), "bug", std::nullopt);
    return m_model->items().at(row);
}

const QList<LuminosityMaskItem>& LuminosityWidget::items() const
{
    return m_model->items();
}

QByteArray LuminosityWidget::serialize() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // deserialize reads the three values in this same order.
    stream << m_model->toMap() << m_view->serialize() << m_enabled;
    return bytes;
}

void LuminosityWidget::deserialize(const QByteArray& bytes, bool, const QString&)
{
    QDataStream stream(bytes);
    QVariantMap masks;
    QVariantMap selection;
    bool enabled = false;
    // Empty input leaves both maps empty and the switch off, which restores a panel without masks.
    stream >> masks >> selection >> enabled;
    // Taken before fromMap, whose reset drops the selection. It wins over the saved one: with mask
    // 5 selected and 3 saved, 5 stays selected if it is in the restored list, otherwise 3 is
    // selected.
    std::optional<int> previousId;
    if (const std::optional<int> row = m_view->selectedRow())
        previousId = m_model->data(*row, LuminosityModel::MaskIdRole).toInt();
    // The switch comes first because restoring the selection sends signals, and the masks come
    // before the selection because its id is looked up among them.
    m_enabled = enabled;
    m_model->fromMap(masks);
    m_view->deserialize(selection, previousId);
    emit modelAndViewReset();
}

QString LuminosityWidget::id() const
{
    // The round trip through QUuid gives the lower-case form, so the result is not equal to the
    // literal as text.
    return QUuid(QStringLiteral("{B14E3F59-62D0-473C-B742-B044F83FE960}")).toString();
}
