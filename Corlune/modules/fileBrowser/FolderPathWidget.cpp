/*
 * Keeps the cleaned full path apart from the text the label shows, which is worked out again from
 * it on each path change and each resize. The shortened text is never read back, so currentPath()
 * gives the whole path however narrow the bar is.
 */
#include "FolderPathWidget.h"

#include <linkButtons/vq5ToolButton.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Room the label leaves at its end, so an elided path never touches the bar's edge.
constexpr int kLabelEndMargin = 40;

} // namespace

CFolderPathWidget::CFolderPathWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addSpacing(10);

    m_folderButton = new CVQ5ToolButton(":/icons/fileBrowser/folder-default.svg",
                                        ":/icons/fileBrowser/folder-hover.svg",
                                        ":/icons/fileBrowser/folder-selected.svg", this);
    m_folderButton->setIconSize(QSize(30, 30));
    m_folderButton->setFixedSize(30, 30);
    m_folderButton->setToolTip(tr("Open folder"));
    m_folderButton->setObjectName("fileBrowserChoiceButton");
    connect(m_folderButton, &CVQ5ToolButton::clicked, this, &CFolderPathWidget::choiceButtonClicked);
    layout->addWidget(m_folderButton);
    layout->addSpacing(0);

    m_pathLabel = new QLabel(this);
    m_pathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setObjectName("fileBrowserPathLabel");
    // The label never asks for the whole path's width: it elides to what it gets.
    m_pathLabel->setMinimumWidth(0);
    m_pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_pathLabel, 1);
}

void CFolderPathWidget::setCurrentPath(const QString& path)
{
    // Paths compare as they are on Linux: with letter case.
    const QString cleaned = QDir::cleanPath(path);
    // The cleaned form is compared, so "/data/a/" after "/data/a" changes nothing and emits
    // nothing.
    if (cleaned == m_currentPath)
        return;
    // Taken before the member is overwritten, as it decides whether the signal is sent.
    const bool hadPath = !m_currentPath.isEmpty();
    m_currentPath = cleaned;
    refreshLabel();
    if (hadPath)
        emit currentPathChanged();
}

void CFolderPathWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLabel();
}

void CFolderPathWidget::refreshLabel()
{
    // The label is held by a QPointer, which turns null once the label is deleted.
    if (!m_pathLabel)
        return;
    // A label 300 wide elides to 260. Below 40 the difference would be negative, so it is held at
    // 0.
    const QString shown = m_currentPath.isEmpty()
                              ? m_currentPath
                              : fontMetrics().elidedText(m_currentPath, Qt::ElideMiddle,
                                                         qMax(0, m_pathLabel->width() - kLabelEndMargin));
    m_pathLabel->setText(shown);
    // A tool tip is set only when the text was shortened; an empty one removes that of an earlier,
    // longer path.
    m_pathLabel->setToolTip(shown == m_currentPath ? QString() : m_currentPath);
}
