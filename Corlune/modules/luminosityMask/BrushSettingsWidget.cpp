/*
 * Builds the brush panel from three sliders and keeps it on the single-image page. The sliders
 * hold the only copy of the values: brushParams() reads them, and a change to one of them is
 * passed on as settingsChanged(). instance() creates the panel on demand, and the constructor
 * itself looks for the page to sit on.
 */
#include "BrushSettingsWidget.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/ResetButton.h>
#include <uiControls/Slider.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 280;
const char* const kSinglePageName = "pageSingle";

LabeledSlider* brushSlider(QWidget* parent, const QString& label, const QString& suffix, int from, int value)
{
    auto* slider = new LabeledSlider(parent);
    slider->label()->setText(label);
    slider->slider()->setRange(from, 100);
    slider->slider()->setDefaultValue(value);
    slider->slider()->setValue(value);
    // The brush is not part of a picture's or the window's saved state.
    slider->setProperty("Serializable", false);
    slider->setObjectNames(parent->objectName() + suffix);
    return slider;
}

} // namespace

BrushSettingsWidget::BrushSettingsWidget()
{
    // The sliders derive their object names from this one, so it must be set before they are made.
    setObjectName(QStringLiteral("BrushSettingsWidget"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QCoreApplication::translate("BrushSettingsWidget", "Brush settings"), this);
    caption->setObjectName(QStringLiteral("BrushSettingsWidget_caption"));
    layout->addWidget(caption);
    m_size = brushSlider(this, QCoreApplication::translate("CSettingsWidget", "Size"), QStringLiteral("_size"), 10,
                         kDefaultSize);
    m_feather = brushSlider(this, QCoreApplication::translate("BrushSettingsWidget", "Feathering"),
                            QStringLiteral("_feathering"), 0, kDefaultFeather);
    m_opacity = brushSlider(this, QCoreApplication::translate("CSettingsWidget", "Opacity"), QStringLiteral("_opacity"),
                            10, kDefaultOpacity);
    // Connected only after the sliders have their first values, so building the panel sends no
    // settingsChanged().
    for (LabeledSlider* slider : sliders()) {
        layout->addWidget(slider);
        connect(slider->slider(), &QSlider::valueChanged, this, &BrushSettingsWidget::settingsChanged);
    }
    // This also sets the minimum height, from which updatePosition() works out the panel's place,
    // so it comes before changeSuitableParent().
    setFixedSize(kPanelWidth, minimumSizeHint().height());
    changeSuitableParent();
}

BrushSettingsWidget* BrushSettingsWidget::instance()
{
    // The page owns the panel as its parent and deletes it along with itself; the guarded pointer
    // then reads null and the next call builds another.
    static QPointer<BrushSettingsWidget> shared;
    if (!shared)
        shared = new BrushSettingsWidget;
    return shared;
}

BrushParams BrushSettingsWidget::brushParams() const
{
    return {m_size->slider()->value(), m_feather->slider()->value(), m_opacity->slider()->value()};
}

QList<LabeledSlider*> BrushSettingsWidget::sliders() const
{
    return {m_size, m_feather, m_opacity};
}

// Each slider that really changes reports it by itself, so one reset can send settingsChanged() up
// to three times.
void BrushSettingsWidget::resetToDefaults()
{
    m_size->slider()->setValue(kDefaultSize);
    m_feather->slider()->setValue(kDefaultFeather);
    m_opacity->slider()->setValue(kDefaultOpacity);
}

void BrushSettingsWidget::changeSuitableParent()
{
    QList<QWidget*> pages;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == this)
            continue;
        // findChildren() looks only below the window, so a window that is itself the page needs
        // its own test.
        if (window->objectName() == QLatin1String(kSinglePageName))
            pages.append(window);
        pages.append(window->findChildren<QWidget*>(QLatin1String(kSinglePageName)));
    }
    ASSERT_X_RETURN(pages.size() == 1, "change way to find needed");
    reparent(pages.constFirst());
    // Changing the parent hides a widget, so it has to be shown again.
    show();
    raise();
    updatePosition();
}
