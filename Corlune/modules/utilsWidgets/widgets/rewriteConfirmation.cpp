/*
 * Asks whether to overwrite an existing file and turns the three buttons into a dialog result plus
 * a cancel flag. The constructor builds the layout, freezes the size and only then fits the path
 * into its label. After exec() the caller reads the result, then isCancelled() to tell the two
 * rejecting buttons apart, and rememberChoice().
 */
#include "rewriteConfirmation.h"

#include "dialogButtonFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace QOV_ztnv7 {

namespace {

constexpr int kLabelHeight = 27;
constexpr int kMinimumWidth = 605;
constexpr int kMinimumHeight = 248;

} // namespace

RewriteConfirmation::RewriteConfirmation(const QString& existingPath, QWidget* parent)
    : CBaseDialog(parent)
{
    setObjectName(QStringLiteral("rewriteConfirmation"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* hint = new QLabel(tr("The following file already exists:"), this);
    hint->setObjectName(QStringLiteral("lbMainHint"));
    hint->setMinimumHeight(kLabelHeight);
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName(QStringLiteral("lbFilename"));
    // A long path must not widen the dialog: it is elided to the label instead.
    m_fileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With automatic detection, a path that looks like markup would be rendered as rich text.
    m_fileNameLabel->setTextFormat(Qt::PlainText);
    auto* ask = new QLabel(tr("Do you want to overwrite it?"), this);
    ask->setObjectName(QStringLiteral("lbOverwriteAsk"));
    ask->setMinimumHeight(kLabelHeight);
    m_rememberCheckBox = new QCheckBox(tr("Remember this choice"), this);
    m_rememberCheckBox->setObjectName(QStringLiteral("rememberCheckBox"));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(38, 28, 38, 48);
    texts->addWidget(hint);
    texts->addWidget(m_fileNameLabel);
    texts->addStretch();
    texts->addWidget(ask);
    texts->addWidget(m_rememberCheckBox);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(texts, 1);
    const QList<QPushButton*> buttons = addDialogButtonFrame(layout, this,
                                                             {{QStringLiteral("pushButtonSkip"), tr("Skip")},
                                                              {QStringLiteral("pushButtonCancel"), tr("Cancel")},
                                                              {QStringLiteral("pushButtonAccept"), tr("Accept")}});
    // These positions rely on the order of the list passed above; change both together.
    QPushButton* skip = buttons.at(0);
    QPushButton* cancel = buttons.at(1);
    QPushButton* accept = buttons.at(2);

    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &RewriteConfirmation::onCancelClicked);

    setWindowTitle(tr("Qov Tintora 7"));
    adjustSize();
    // The size is settled from the translated texts before the path is set, so the path has no
    // part in it.
    setFixedSize(size());
    const int labelWidth = m_fileNameLabel->contentsRect().width() > 0 ? m_fileNameLabel->contentsRect().width()
                                                                       : width() - 2 * 38;
    // Eliding in the middle keeps the start of the path and the file name's end readable; the tool
    // tip has it whole.
    m_fileNameLabel->setText(m_fileNameLabel->fontMetrics().elidedText(existingPath, Qt::ElideMiddle, labelWidth));
    m_fileNameLabel->setToolTip(existingPath);
}

RewriteConfirmation::~RewriteConfirmation() = default;

bool RewriteConfirmation::rememberChoice() const
{
    return m_rememberCheckBox->isChecked();
}

void RewriteConfirmation::onCancelClicked()
{
    // Set before reject(), which emits the dialog's signals, so that a connected slot already sees
    // the cancellation. Nothing clears it again.
    m_cancelled = true;
    reject();
}

} // namespace QOV_ztnv7
