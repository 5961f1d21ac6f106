/*
 * Builds a small fixed-size form whose outcome is the row that is current in the preset tree. The
 * constructor lays out the widgets, attaches the preset model and then lets each index change
 * decide again whether Process can be pressed. Process and Cancel end the dialog through accept
 * and reject, so a caller checks the dialog's result first and then asks selectedPresetId() for
 * the choice.
 */
#include "pluginBatchDlg.h"

#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>

#include <QAbstractScrollArea>

#include <treeCombo/treeComboBox.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/dialogButtonFrame.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CPluginBatchDlg::CPluginBatchDlg()
    : CBaseDialog(nullptr)
{
    setObjectName(QStringLiteral("PluginBatchDlg"));
    setWindowTitle(tr("Tintora Batch Processing"));
    setMinimumSize(605, 256);
    setMaximumSize(605, 356);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QVBoxLayout();
    content->setSpacing(0);
    content->setContentsMargins(35, 35, 30, 45);
    auto* topLabel = new QLabel(tr("Please choose the preset with which you want to process these images."), this);
    topLabel->setObjectName(QStringLiteral("topLabel"));
    topLabel->setWordWrap(true);
    content->addWidget(topLabel);
    content->addStretch(1);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    m_comboBox = new CTreeComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("comboBox"));
    m_comboBox->setMinimumWidth(250);
    m_comboBox->setMaxVisibleItems(30);
    m_comboBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_comboBox);
    row->addStretch(1);
    content->addLayout(row);
    content->addStretch(1);
    auto* bottomLabel = new QLabel(
        tr("For more Qov Tintora processing options, please repeat this step with only one image selected"), this);
    bottomLabel->setObjectName(QStringLiteral("bottomLabel"));
    bottomLabel->setWordWrap(true);
    content->addWidget(bottomLabel);
    outer->addLayout(content);
    // The returned buttons are read by position below, so the order of these entries has to match
    // at(0) and at(1).
    const QList<QPushButton*> buttons = QOV_ztnv7::addDialogButtonFrame(
        outer, this,
        {{QStringLiteral("cancelButton"), tr("Cancel")}, {QStringLiteral("processButton"), tr("Process")}});
    m_cancelButton = buttons.at(0);
    m_processButton = buttons.at(1);
    connect(m_processButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadBaseStyleSheets | QOV_ztnv7::SkipEssentialStyleSheet);

    // The model goes in before the signal is connected, so index changes caused by filling the
    // combo box do not reach the slot; the direct call afterwards sets the button for the initial
    // row.
    m_comboBox->setModel(CTintoraModels::batchPresets(this));
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, &CPluginBatchDlg::onCurrentIndexChanged);
    onCurrentIndexChanged();
    // The size is frozen last, when style sheets and model have had their effect on the layout.
    // Width is pinned to 605 by the equal limits above, and the height lands between 256 and 356.
    adjustSize();
    setFixedSize(size());
}

QString CPluginBatchDlg::selectedPresetId() const
{
    const QModelIndex index = m_comboBox->currentModelIndex();
    return index.isValid() ? index.data(CTintoraModels::kIdRole).toString() : QString();
}

void CPluginBatchDlg::onCurrentIndexChanged()
{
    m_processButton->setEnabled(!selectedPresetId().isEmpty());
}
