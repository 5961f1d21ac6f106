/*
 * Lays out the tool's picture, its pane and four buttons in a row, and passes the buttons' clicks
 * on as the bar's own signals. The bar does not track the current tool: its user calls
 * showToolIcon() and showButtonsFor() on a change of tool and puts the pane into the container's
 * layout.
 */
#include "CanvasToolBar.h"

#include <utilsWidgets/widgets/iconViewer.h>

#include <QHBoxLayout>
#include <QPushButton>

CCanvasToolBar::CCanvasToolBar(QWidget* parent)
    : QWidget(parent)
    , m_toolIcon(new CIconViewer(this))
    , m_paneContainer(new QWidget(this))
    , m_reset(new QPushButton(tr("Reset"), this))
    , m_preview(new QPushButton(tr("Preview"), this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
    , m_apply(new QPushButton(tr("Apply"), this))
{
    setObjectName(QStringLiteral("canvasToolBar"));
    m_apply->setObjectName(QStringLiteral("canvasToolApply"));
    m_cancel->setObjectName(QStringLiteral("canvasToolCancel"));
    m_reset->setObjectName(QStringLiteral("canvasToolReset"));
    m_preview->setObjectName(QStringLiteral("canvasToolPreview"));
    // The layout is made here so that paneContainer()->layout() exists before the first pane
    // arrives.
    auto* paneLayout = new QHBoxLayout(m_paneContainer);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    m_toolIcon->setObjectName(QStringLiteral("correctionIcon"));
    m_toolIcon->setFixedWidth(57);
    m_toolIcon->setShowShadow(false);
    m_toolIcon->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_toolIcon);
    // The stretch gives the spare width to the pane and keeps the buttons at the right end.
    layout->addWidget(m_paneContainer, 1);
    for (QPushButton* button : {m_reset, m_preview, m_cancel, m_apply}) {
        // Enter belongs to the picture's tool, never to a button here.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    connect(m_apply, &QPushButton::clicked, this, &CCanvasToolBar::applyClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CCanvasToolBar::cancelClicked);
    connect(m_reset, &QPushButton::clicked, this, &CCanvasToolBar::resetClicked);
    connect(m_preview, &QPushButton::clicked, this, &CCanvasToolBar::previewClicked);
}

void CCanvasToolBar::showButtonsFor(CorrectionFlags flags)
{
    // Cancel depends on no flag, so it is left as it is for every tool.
    m_apply->setVisible(flags.testFlag(HasApply));
    m_reset->setVisible(flags.testFlag(HasReset));
    m_preview->setVisible(flags.testFlag(HasPreview));
}

void CCanvasToolBar::showToolIcon(const QString& iconPath)
{
    // Cleared first, so that an empty path does not leave the previous tool's picture behind.
    m_toolIcon->clear();
    if (!iconPath.isEmpty())
        m_toolIcon->setIcon(iconPath);
    // Visibility follows what the viewer holds, not whether a path was given.
    m_toolIcon->setVisible(!m_toolIcon->isEmpty());
}
