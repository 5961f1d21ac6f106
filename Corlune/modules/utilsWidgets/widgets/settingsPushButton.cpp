/*
 * Builds a caption and tool-button row, and turns its state into bytes and back. The button's
 * clicked and toggled signals are forwarded as the row's own, so listeners need not know the
 * button. Saving writes a flag and then a map of named values; restoring reads them in the same
 * order and applies just the keys it finds. The checked state goes into the map on each save,
 * while visibility passes through two virtual hooks that run only when the flag is set. Both
 * directions rely on the same keys, stream version and order.
 */
#include "settingsPushButton.h"

#include <loggerSupport/qovLog.h>

#include <QDataStream>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace QOV_ztnv7 {

namespace {

// The column is 6 pixels wider than the cap on reported caption widths (124 against 118).
const int kLabelColumnWidth = 124;
const int kMaxCaptionWidth = 118;
const int kButtonSide = 30;

// The key is part of the saved bytes: after renaming it, states saved earlier no longer restore
// the checked state.
const QString& serializePropIsChecked()
{
    static const QString key = QStringLiteral("SettingsPushButtonSerializePropIsChecked");
    return key;
}

} // namespace

CSettingsPushButton::CSettingsPushButton(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Child widgets belong to their Qt parents and the spacer to the layout, so the destructor has
    // nothing to delete.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::NoFocus);

    m_labelColumn = new QWidget(this);
    m_labelColumn->setFixedWidth(kLabelColumnWidth);
    auto* columnLayout = new QHBoxLayout(m_labelColumn);
    columnLayout->setSpacing(0);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label = new QLabel(m_labelColumn);
    m_label->setObjectName(QStringLiteral("settingsPushButtonLabel"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    columnLayout->addWidget(m_label);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("settingsPushButtonButton"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With no focus policy on the button either, a click leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedSize(kButtonSide, kButtonSide);
    m_button->setIconSize(QSize(kButtonSide, kButtonSide));
    connect(m_button, &QToolButton::clicked, this, &CSettingsPushButton::clicked);
    connect(m_button, &QToolButton::toggled, this, &CSettingsPushButton::toggled);

    layout->addWidget(m_labelColumn);
    layout->addWidget(m_button);
    // Takes up the spare width, which keeps the caption and the button together at the left.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

CSettingsPushButton::~CSettingsPushButton() = default;

// The width is measured with the label's current font: a 90-pixel caption gives 90, a 140-pixel
// one gives 118.
int CSettingsPushButton::init(const QString& text)
{
    m_label->setText(text);
    return qMin(m_label->fontMetrics().horizontalAdvance(text), kMaxCaptionWidth);
}

void CSettingsPushButton::adjustWidth(int width)
{
    if (width > kMaxCaptionWidth)
        m_labelColumn->setFixedWidth(width);
}

QString CSettingsPushButton::labelText() const
{
    return m_label->text();
}

void CSettingsPushButton::setLeftContentMargin(int margin)
{
    if (QLayout* outer = layout()) {
        // Starts from the current margins so that the other three sides keep their values.
        QMargins margins = outer->contentsMargins();
        margins.setLeft(margin);
        outer->setContentsMargins(margins);
    }
}

void CSettingsPushButton::setButtonSize(QSize size)
{
    m_button->setFixedSize(size);
    // A picture larger than a small button is not drawn at all.
    m_button->setIconSize(size);
}

void CSettingsPushButton::setButtonIcon(const QIcon& icon)
{
    m_button->setIcon(icon);
}

void CSettingsPushButton::setButtonCheckable(bool checkable)
{
    m_button->setCheckable(checkable);
}

bool CSettingsPushButton::isButtonCheckable() const
{
    return m_button->isCheckable();
}

// A button that is not checkable ignores this, so setButtonCheckable(true) has to come first.
void CSettingsPushButton::checkButton(bool checked)
{
    m_button->setChecked(checked);
}

bool CSettingsPushButton::isButtonChecked() const
{
    return m_button->isChecked();
}

void CSettingsPushButton::clickButton()
{
    m_button->click();
}

void CSettingsPushButton::setButtonToolTip(const QString& toolTip)
{
    m_button->setToolTip(toolTip);
}

// Affects later saves only; restoring follows the flag stored in the bytes.
void CSettingsPushButton::setAllowToSerializationOfAdditionalData(bool allow)
{
    m_serializeAdditionalData = allow;
}

void CSettingsPushButton::click()
{
    ASSERT(m_button->isEnabled());
    m_button->click();
}

QByteArray CSettingsPushButton::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The fixed version keeps the format the same under newer Qt releases; deserializeExclusive()
    // must set the same one.
    stream.setVersion(QDataStream::Qt_6_0);
    stream << m_serializeAdditionalData;

    // QMap writes its entries in key order, so equal contents give equal bytes whatever the order
    // of insertion, which a byte-wise comparison needs.
    QMap<QString, QVariant> map;
    map.insert(serializePropIsChecked(), m_button ? m_button->isChecked() : false);
    if (m_serializeAdditionalData)
        serializeAdditionalData(map);
    stream << map;
    return bytes;
}

void CSettingsPushButton::deserializeExclusive(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_0);
    bool withAdditionalData = false;
    stream >> withAdditionalData;
    if (stream.status() != QDataStream::Ok)
        withAdditionalData = false;
    QMap<QString, QVariant> map;
    stream >> map;
    // A map that fails to read is dropped whole, so a partly read one changes nothing. A failed
    // flag read ends here too, because the stream keeps its first error.
    if (stream.status() != QDataStream::Ok)
        map.clear();

    const auto checked = map.constFind(serializePropIsChecked());
    // Emits toggled() when the state changes, so listeners react to a restore as to a user's
    // switch, but without clicked().
    if (checked != map.constEnd())
        m_button->setChecked(checked->toBool());
    // The map may be empty here, when the flag was read but the map was not, so overrides must
    // cope with absent keys.
    if (withAdditionalData)
        deserializeAdditionalData(map);
}

QObject* CSettingsPushButton::getObject()
{
    return this;
}

const QObject* CSettingsPushButton::getObject() const
{
    return this;
}

// An override shares the map with the checked state: it needs keys of its own, and must call this
// version to keep the visibility entry.
void CSettingsPushButton::serializeAdditionalData(QMap<QString, QVariant>& map) const
{
    map.insert(serializePropIsVisible(), isVisible() && !testAttribute(Qt::WA_WState_Hidden));
}

void CSettingsPushButton::deserializeAdditionalData(const QMap<QString, QVariant>& map)
{
    const auto visible = map.constFind(serializePropIsVisible());
    // Without the entry the row keeps its present visibility.
    if (visible != map.constEnd())
        setVisible(visible->toBool());
}

const QString& CSettingsPushButton::serializePropIsVisible()
{
    static const QString key = QStringLiteral("SettingsPushButtonSerializePropIsVisible");
    return key;
}

} // namespace QOV_ztnv7
