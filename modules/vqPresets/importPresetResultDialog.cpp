/*
 * Shows a fixed-size dialog with a sentence counting the failed files, a read-only list of them
 * and a Close button. The constructor creates the widgets in setupUi(), sets their texts in
 * retranslateUi(), and then fills in the counts and the list. The size is fixed last, once the
 * content that determines it is in place.
 */
#include "importPresetResultDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

constexpr int kListHeight = 134;
constexpr int kButtonBoxHeight = 50;
// Added to the width found by adjustSize(), which leaves more room for long file names.
constexpr int kExtraWidth = 150;
// Qt's own default maximum for a widget, so the width stays unlimited while the height is fixed.
constexpr int kMaximumExtent = 16777215;

} // namespace

CImportPresetResultDialog::CImportPresetResultDialog(const QStringList& failedFiles, unsigned totalFiles,
                                                     QWidget* parent)
    : QOV_ztnv7::CBaseDialog(parent)
{
    // The order matters: retranslateUi() writes to widgets that setupUi() creates, and the next
    // statement fills the placeholders that retranslateUi() has just set.
    setupUi();
    retranslateUi();
    // With 2 failed files out of 5 the label reads "2 out of 5 files could not be imported."
    m_labelPresets->setText(
        m_labelPresets->text().arg(QString::number(failedFiles.size())).arg(QString::number(totalFiles)));

    // The view does not own its model, so the dialog is made the parent and deletes it.
    m_model = new QStringListModel(failedFiles, this);
    m_listView->setModel(m_model);
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);

    m_pushButton->setFocus();
    // The button closes the dialog with the same result as the Escape key.
    connect(m_pushButton, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the label has its final text, because the layout's size hint depends on it.
    adjustSize();
    setFixedSize(width() + kExtraWidth, height());
}

CImportPresetResultDialog::~CImportPresetResultDialog() = default;

void CImportPresetResultDialog::setupUi()
{
    setObjectName(QStringLiteral("CImportPresetResultDialog"));
    resize(400, 301);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* verticalLayout2 = new QVBoxLayout();
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(10);
    verticalLayout2->setContentsMargins(30, 30, 30, 30);

    m_labelPresets = new QLabel(this);
    m_labelPresets->setObjectName(QStringLiteral("labelPresets"));
    verticalLayout2->addWidget(m_labelPresets);
    verticalLayout2->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* listViewWidget = new QWidget(this);
    listViewWidget->setObjectName(QStringLiteral("listViewWidget"));
    auto* verticalLayout3 = new QVBoxLayout(listViewWidget);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout3->setSpacing(0);
    verticalLayout3->setContentsMargins(0, 0, 0, 0);
    m_listView = new QListView(listViewWidget);
    m_listView->setObjectName(QStringLiteral("listView"));
    // Equal minimum and maximum heights pin the list at 134 pixels; longer lists scroll.
    m_listView->setMinimumSize(0, kListHeight);
    m_listView->setMaximumSize(kMaximumExtent, kListHeight);
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setFrameShadow(QFrame::Plain);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalLayout3->addWidget(m_listView);
    verticalLayout2->addWidget(listViewWidget);
    verticalLayout->addLayout(verticalLayout2);

    auto* toolButtonBox = new QWidget(this);
    toolButtonBox->setObjectName(QStringLiteral("toolButtonBox"));
    toolButtonBox->setMinimumSize(0, kButtonBoxHeight);
    toolButtonBox->setMaximumSize(kMaximumExtent, kButtonBoxHeight);
    auto* horizontalLayout2 = new QHBoxLayout(toolButtonBox);
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(12);
    horizontalLayout2->setContentsMargins(0, 0, 15, 0);
    // The expanding spacer pushes the button to the right edge.
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButton = new QPushButton(toolButtonBox);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setFixedSize(100, 30);
    // Enter then triggers Close.
    m_pushButton->setDefault(true);
    horizontalLayout2->addWidget(m_pushButton);
    verticalLayout->addWidget(toolButtonBox);

    QMetaObject::connectSlotsByName(this);
}

void CImportPresetResultDialog::retranslateUi()
{
    setWindowTitle(tr("Import preset"));
    // Calling this again would bring back the bare placeholders, because the counts are filled in
    // by the constructor alone.
    m_labelPresets->setText(tr("%1 out of %2 files could not be imported."));
    m_pushButton->setText(tr("Close"));
}

#include "moc_importPresetResultDialog.cpp"
