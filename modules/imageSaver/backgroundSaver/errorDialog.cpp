#include "errorDialog.h"

#include "errorCollection.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ApplicationCommand;

namespace {

constexpr int kWidth = 330;
constexpr int kMaximumHeight = 585;

QString reasonText(SaveErrorCode code)
{
    switch (code) {
    case InputFileNotFound:
        return CErrorDialog::tr("the input image could not be found.");
    case OutputFileExists:
        return CErrorDialog::tr("a file with the same name already exists in the destination folder.");
    case NoSpaceOnDestination:
        return CErrorDialog::tr("there's no more space on the destination drive.");
    case DestinationWriteProtected:
        return CErrorDialog::tr("the destination folder is write protected.");
    case DestinationFolderNotFound:
        return CErrorDialog::tr("the destination folder couldn't be found.");
    case ProcessingError:
        return CErrorDialog::tr("a processing error occurred.");
    case OperationCanceled:
        return CErrorDialog::tr("the operation was canceled.");
    case NoError:
        break;
    }
    return QString();
}

// One failed image: an image icon and the name, elided in the middle.
QWidget* fileRow(const QFileInfo& file, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setFixedSize(20, 20);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/saving/image.svg")).pixmap(20, 20));
    auto* name = new QLabel(row);
    name->setObjectName(QStringLiteral("errorFileName"));
    name->setText(QFontMetrics(name->font()).elidedText(file.fileName(), Qt::ElideMiddle, kWidth - 100));
    name->setToolTip(file.absoluteFilePath());
    layout->addWidget(icon);
    layout->addWidget(name, 1);
    return row;
}

} // namespace

CErrorDialog::CErrorDialog(ErrorCollection* errors, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_errors(errors)
{
    setObjectName(QStringLiteral("ErrorDialog"));
    setFixedWidth(kWidth);
    setMaximumHeight(kMaximumHeight);
    setStyleSheet(QStringLiteral("#ErrorDialog { background: #232323; border: 1px solid #3b3b3b; }"
                                 "#ErrorDialog QLabel { color: #999999; font-size: 12px; }"
                                 "#ErrorDialog QLabel#errorHeader { color: #d9d9d9; font-size: 27px; }"
                                 "#ErrorDialog QLabel#errorTitle { color: #d9d9d9; font-size: 14px; }"
                                 "#ErrorDialog QScrollArea, #ErrorDialog #errorList { background: #232323; "
                                 "border: none; }"
                                 "#ErrorDialog QToolButton { border: none; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 9, 10, 30);
    layout->setSpacing(0);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(16, 16);
    closeButton->setIcon(QIcon(QStringLiteral(":/icons/saving/cancel.svg")));
    closeButton->setToolTip(tr("Close"));
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    auto* header = new QLabel(tr("What went wrong?"), this);
    header->setObjectName(QStringLiteral("errorHeader"));
    layout->addWidget(header);
    layout->addSpacing(14);

    auto* scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("errorList"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 4, 15, 0);
    m_listLayout->setSpacing(10);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    fillErrorsList();
    connect(closeButton, &QToolButton::clicked, this, &CErrorDialog::close);
    if (m_errors)
        connect(m_errors, &ErrorCollection::errorsChanged, this, &CErrorDialog::fillErrorsList);
}

QString CErrorDialog::errorTitle(SaveErrorCode code, int count)
{
    const QString title = count >= 2 ? tr("%1 images couldn't be saved as ").arg(count)
                                     : tr("1 image couldn't be saved as ");
    return title + reasonText(code);
}

void CErrorDialog::fillErrorsList()
{
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_errors)
        return;
    std::optional<SaveErrorCode> section;
    for (const ErrorCollection::SEntry& entry : m_errors->entries()) {
        if (entry.code != section) {
            section = entry.code;
            auto* title = new QLabel(errorTitle(entry.code, m_errors->countOf(entry.code)), this);
            title->setObjectName(QStringLiteral("errorTitle"));
            title->setWordWrap(true);
            m_listLayout->addSpacing(10);
            m_listLayout->addWidget(title);
        }
        m_listLayout->addWidget(fileRow(entry.file, this));
    }
    m_listLayout->addStretch(1);
    adjustSize();
}

void CErrorDialog::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}
