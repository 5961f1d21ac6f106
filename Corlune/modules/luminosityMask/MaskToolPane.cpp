/*
 * Builds the brush tool's bar and keeps its controls consistent with each other. The two brush
 * buttons exclude one another, and both may be off. Picking a brush, moving the opacity slider or
 * choosing a new colour turns "Show mask" on, while toggling "Show mask" itself releases the
 * brushes. Because the controls react to each other, signal blockers decide which changes are
 * reported and keep one click from undoing itself. The brush settings panel is a shared instance
 * that follows the pane's visibility and a choice kept for all panes.
 */
#include "MaskToolPane.h"

#include "BrushSettingsWidget.h"
#include "ColorPicker.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/ResetButton.h>
#include <uiControls/Slider.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Whether the brush settings show while a pane does; for the program's run.
bool s_showBrushSettings = true;

QString paneText(const char* text)
{
    // The context has to match the one in the QT_TRANSLATE_NOOP marks in buildForm, or the texts
    // are not found in the translations.
    return QCoreApplication::translate("CMaskToolPane", text);
}

void setIcons(QToolButton* button, const QString& normal, const QString& checked)
{
    // The style rules select the button by its object name, so it must be named first; buildForm
    // does that before the constructor calls this.
    ASSERT_X_RETURN(!button->objectName().isEmpty(), "can't set style");
    const QStringList lines = {
        QStringLiteral("QToolButton#%1"),
        QStringLiteral("{"),
        QStringLiteral("  image: url(%2);"),
        QStringLiteral("}"),
        QStringLiteral("QToolButton#%1:checked, QToolButton#%1:pressed"),
        QStringLiteral("{"),
        QStringLiteral("  image: url(%3);"),
        QStringLiteral("}"),
    };
    // The three-argument form fills all places in one pass, so a percent sign in a name or path is
    // not taken for a placeholder.
    button->setStyleSheet(lines.join(QLatin1Char('\n')).arg(button->objectName(), normal, checked));
}

QToolButton* brushButton(QWidget* parent, const char* name, const char* toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setToolTip(paneText(toolTip));
    button->setFixedSize(28, 28);
    return button;
}

QCheckBox* paneCheckBox(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(paneText(text), parent);
    box->setObjectName(QLatin1String(name));
    // The box after its text.
    box->setLayoutDirection(Qt::RightToLeft);
    // The dark bar needs its own box pictures: the style's check mark is lost on it.
    box->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { image: url(:/icons/mask/check-box.svg); }\n"
                       "QCheckBox::indicator:checked { image: url(:/icons/mask/check-box-checked.svg); }"));
    return box;
}

void addFixedSpace(QHBoxLayout* layout, int width)
{
    layout->addSpacerItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

} // namespace

CMaskToolPane::CMaskToolPane(const QColor& color, int opacity)
{
    buildForm();
    // Set before the signals are connected, like the colour and opacity below, so building the
    // pane reports no changes.
    m_showMask->setChecked(true);
    TSliderParams<int> range;
    range.visualFrom = 0;
    range.visualTo = 100;
    m_opacity->sliderData().init(range);
    m_opacity->setLabel(m_opacityLabel);
    m_opacity->setBubbleEnabled(false);
    m_opacity->setProperty("Serializable", false);
    Slider* slider = m_opacity->innerSlider();
    setIcons(m_add, QStringLiteral(":/icons/mask/brush-icon-add.svg"),
             QStringLiteral(":/icons/mask/brush-icon-add-active.svg"));
    setIcons(m_erase, QStringLiteral(":/icons/mask/brush-icon-erase.svg"),
             QStringLiteral(":/icons/mask/brush-icon-erase-active.svg"));
    setColor(color);
    setOpacity(opacity);

    connect(m_colorPicker, &CColorPicker::clicked, this, &CMaskToolPane::onColorPickerClicked);
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        // If the mask was hidden, this runs onShowMaskToggled first, which releases the brush and
        // reports the mask change before the opacity is reported.
        m_showMask->setChecked(true);
        emit opacityChanged(value);
    });
    // Each button hands over its counterpart, which onBrushButton releases.
    connect(m_add, &QToolButton::toggled, this, [this](bool checked) { onBrushButton(m_erase, Add, checked); });
    connect(m_erase, &QToolButton::toggled, this, [this](bool checked) { onBrushButton(m_add, Erase, checked); });
    connect(m_showMask, &QCheckBox::toggled, this, &CMaskToolPane::onShowMaskToggled);
    brushSettingsWidget();
}

void CMaskToolPane::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMaskToolPane"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("mainMaskToolPanel"));
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 10, 0);
    addFixedSpace(row, 5);
    // The macro only marks the text for translation; brushButton translates it through paneText.
    m_add = brushButton(panel, "btnBrushAdd", QT_TRANSLATE_NOOP("CMaskToolPane", "Brush"));
    m_erase = brushButton(panel, "btnBrushErase", QT_TRANSLATE_NOOP("CMaskToolPane", "Erase"));
    row->addWidget(m_add);
    row->addWidget(m_erase);
    addFixedSpace(row, 30);
    m_showBrushSettings = paneCheckBox(panel, "checkShowBrushSettings",
                                       QT_TRANSLATE_NOOP("CMaskToolPane", "Show brush settings"));
    row->addWidget(m_showBrushSettings);
    addFixedSpace(row, 30);
    m_showMask = paneCheckBox(panel, "checkShowMask", QT_TRANSLATE_NOOP("CMaskToolPane", "Show mask"));
    row->addWidget(m_showMask);
    addFixedSpace(row, 30);
    m_opacityLabel = new QLabel(paneText(QT_TRANSLATE_NOOP("CMaskToolPane", "Mask opacity")), panel);
    m_opacityLabel->setObjectName(QStringLiteral("opacityLabel"));
    row->addWidget(m_opacityLabel);
    m_opacity = new CIntegerSlider(panel, false);
    m_opacity->setObjectName(QStringLiteral("opacitySlider"));
    m_opacity->setFixedWidth(kOpacitySliderWidth);
    row->addWidget(m_opacity);
    addFixedSpace(row, 30);
    auto* colorLabel = new QLabel(paneText(QT_TRANSLATE_NOOP("CMaskToolPane", "Mask color")), panel);
    colorLabel->setObjectName(QStringLiteral("colorLabel"));
    row->addWidget(colorLabel);
    addFixedSpace(row, 6);
    m_colorPicker = new CColorPicker(panel);
    m_colorPicker->setObjectName(QStringLiteral("colorPicker"));
    m_colorPicker->setFixedSize(15, 15);
    row->addWidget(m_colorPicker);
    // Takes up the spare width, so the controls stay together on the left.
    row->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    resize(967, 50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Null when neither button is down, meaning no brush is in use.
std::optional<BrushType> CMaskToolPane::currentBrushType() const
{
    if (m_add->isChecked())
        return Add;
    if (m_erase->isChecked())
        return Erase;
    return std::nullopt;
}

void CMaskToolPane::setBrushType(std::optional<BrushType> type)
{
    if (type == currentBrushType())
        return;
    // Blocks the pane's signals, not the buttons': onBrushButton still runs and keeps the pair
    // exclusive, but the caller gets no brushToggled for a change it made itself.
    const QSignalBlocker blocker(this);
    // An empty type equals neither value, so both buttons are released.
    m_add->setChecked(type == Add);
    m_erase->setChecked(type == Erase);
}

QColor CMaskToolPane::color() const
{
    return m_colorPicker->color();
}

void CMaskToolPane::setColor(const QColor& color)
{
    m_colorPicker->setColor(color);
}

int CMaskToolPane::opacity() const
{
    return m_opacity->innerSlider()->value();
}

// Both the slider and its inner part are silenced, so a value set by code neither emits
// opacityChanged nor forces "Show mask" on. The caller applies the opacity itself.
void CMaskToolPane::setOpacity(int opacity)
{
    const QSignalBlocker outer(m_opacity);
    const QSignalBlocker inner(m_opacity->innerSlider());
    m_opacity->innerSlider()->setValue(opacity);
}

bool CMaskToolPane::isShowMaskChecked() const
{
    return m_showMask->isChecked();
}

void CMaskToolPane::setShowMaskChecked()
{
    // Not silenced: if the box was off, onShowMaskToggled runs, releasing the brushes and emitting
    // showMaskChanged.
    m_showMask->setChecked(true);
}

// Runs after a button has changed. Going from Add to Erase gives a single brushToggled(Erase),
// since the release of the other button is silent.
void CMaskToolPane::onBrushButton(QToolButton* other, BrushType type, bool checked)
{
    if (!checked) {
        emit brushToggled(std::nullopt);
        return;
    }
    {
        // Without the blocker, the other button's release would come back here and emit an empty
        // type just before the new one.
        const QSignalBlocker blocker(other);
        other->setChecked(false);
    }
    if (!m_showMask->isChecked()) {
        {
            // Left unblocked, the box would run onShowMaskToggled, which releases the very button
            // just pressed. That is why showMaskChanged is emitted by hand below.
            const QSignalBlocker blocker(m_showMask);
            m_showMask->setChecked(true);
        }
        emit showMaskChanged();
    }
    emit brushToggled(type);
}

// Runs for both directions of the box. The buttons are released silently so that one empty
// brushToggled goes out instead of one per button.
void CMaskToolPane::onShowMaskToggled()
{
    for (QToolButton* button : {m_add, m_erase}) {
        const QSignalBlocker blocker(button);
        button->setChecked(false);
    }
    emit brushToggled(std::nullopt);
    emit showMaskChanged();
}

std::optional<QColor> CMaskToolPane::askColor(const QColor& initial)
{
    QColorDialog dialog(initial, this);
    // Blocks until the dialog closes; cancelling gives an empty result, which the caller treats as
    // no change.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void CMaskToolPane::onColorPickerClicked()
{
    const std::optional<QColor> chosen = askColor(m_colorPicker->color());
    // Choosing the present colour again counts as cancelling, so it neither shows the mask nor
    // causes a recolouring.
    if (!chosen || *chosen == m_colorPicker->color())
        return;
    // A new colour would be invisible on a hidden mask. If the box was off, this also releases the
    // brush.
    m_showMask->setChecked(true);
    m_colorPicker->setColor(*chosen);
    emit colorChanged(*chosen);
}

// The first call takes the shared panel, anchors it to this pane and connects the checkbox; later
// calls return the same pointer.
BrushSettingsWidget* CMaskToolPane::brushSettingsWidget()
{
    if (!m_brushSettings) {
        m_brushSettings = BrushSettingsWidget::instance();
        m_brushSettings->setAnchorWidget(this);
        connect(m_showBrushSettings, &QCheckBox::stateChanged, this,
                [this](int state) { showBrushSettings(state != Qt::Unchecked); });
        // Comes after the connection so that ticking the box passes through showBrushSettings.
        // During construction the pane is not yet visible, so the panel stays hidden.
        m_showBrushSettings->setChecked(s_showBrushSettings);
    }
    return m_brushSettings;
}

void CMaskToolPane::showBrushSettings(bool show)
{
    // Remembered even while the pane is hidden; showEvent reads it.
    s_showBrushSettings = show;
    // The panel shows only with its pane.
    if (m_brushSettings)
        m_brushSettings->setVisible(show && isVisible());
}

void CMaskToolPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    brushSettingsWidget();
    // Another pane may have changed the shared choice since this one was last shown.
    m_showBrushSettings->setChecked(s_showBrushSettings);
    if (m_brushSettings) {
        // Set directly because a checkbox already in the right state emits nothing, and the panel
        // was hidden along with the pane.
        m_brushSettings->setVisible(s_showBrushSettings);
        m_brushSettings->raise();
        m_brushSettings->updatePosition();
    }
}

void CMaskToolPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hides the panel without touching the checkbox or the remembered choice, so the next
    // showEvent can bring it back.
    if (m_brushSettings)
        m_brushSettings->hide();
}
