// Three small services of the window: reloading its style sheet with the
// rules of a "custom.qss" beside the program (a styling aid), the context
// menu of the preview views, and the layout kept between runs that the
// window geometry does not hold: the side panel's splitter and width and the
// screen the window was on.

#include "MainWindow.h"

#include "MainWindowPanelManager.h"
#include "SplitterAnimation.h"
#include "ui_QovMainWindow.h"

#include <graphicScene/graphicScene.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <previewViews/SplittedPicture.h>
#include <snapshot/SnapshotButton.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <cmath>

namespace {

QString programFolderStyleSheet()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("custom.qss"));
}

} // namespace

void CMainWindow::onUpdate_qss()
{
    QFile custom(programFolderStyleSheet());
    QString rules;
    if (custom.open(QIODevice::ReadOnly | QIODevice::Text)) {
        rules = QString::fromUtf8(custom.readAll());
    } else {
        QOV_ztnv7::CMessageBox::warning(this, tr("Warning"),
                                        tr("Error opening custom css file") + QStringLiteral(": ") + custom.fileName(),
                                        QMessageBox::Ok);
    }
    // The window's own sheets again, after the custom rules: where both set
    // the same property for the same selector, the window's own rule wins.
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadBaseStyleSheets);
    setStyleSheet(rules + styleSheet());
}

QMenu* CMainWindow::previewContextMenu()
{
    if (m_previewContextMenu)
        return m_previewContextMenu;
    Ui::QovClass& ui = *m_ui;
    m_previewContextMenu = new QMenu(this);
    m_previewContextMenu->setObjectName(QStringLiteral("previewContextMenu"));
    if (!isHostMode()) {
        m_previewContextMenu->addAction(ui.actionSaveAs);
        m_previewContextMenu->addAction(ui.actionPrint);
        m_previewContextMenu->addSeparator();
    }
    m_previewContextMenu->addAction(ui.actionCreatePreset);
    // Built once: afterwards the action keeps its own enabled state.
    ui.actionCreatePreset->setEnabled(ui.graphicsViewSingle->scene() == static_cast<QGraphicsScene*>(m_afterScene));
    ASSERT_X_RETURN_VALUE(m_snapshotButton, "ASSERT 'm_snapshotButton' failed", m_previewContextMenu);
    m_previewContextMenu->addAction(m_snapshotButton->takeSnapshotAction());
    m_previewContextMenu->addAction(ui.actionResetImageSettings);
    return m_previewContextMenu;
}

void CMainWindow::showGraphicContexMenu(const QPoint& point, QWidget* widget)
{
    // An on-canvas tool takes the right button for itself.
    if (!widget || isCorrectionToolActive())
        return;
    previewContextMenu()->exec(widget->mapToGlobal(point));
}

void CMainWindow::saveLayoutState()
{
    QOV_ztnv7::CSettings settings;
    // Full screen closes the panel: what it looked like before stays stored.
    if (!isFullScreen()) {
        settings.setValue(QLatin1String(ApplicationSettingsKeys::kSettingsPanelSplitterState),
                          m_ui->splitterSettings->saveState());
        if (m_panelManager) {
            // A closed panel: the width it opens to.
            const int width = m_panelManager->isSettingsPanelVisible() ? m_panelManager->settingsPaneWidth()
                                                                       : m_panelManager->animation()->openWidth();
            if (width > 0)
                settings.setValue(QLatin1String(ApplicationSettingsKeys::kSettingsPanelWidth), width);
        }
    }
    settings.setValue(QLatin1String(CommonSettingsKeys::kMainWindowScreenNumber),
                      int(QGuiApplication::screens().indexOf(screen())));
}

void CMainWindow::restoreLayoutState()
{
    QOV_ztnv7::CSettings settings;
    const int screenNumber = settings
                                 .value(QLatin1String(CommonSettingsKeys::kMainWindowScreenNumber),
                                        CommonSettingsKeys::kMainWindowScreenNumberDefault)
                                 .toInt();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A screen used last and since removed leaves the window where it is.
    if (screenNumber >= 0 && screenNumber < screens.size() && screens.at(screenNumber) && !isMaximized()) {
        const QRect available = screens.at(screenNumber)->availableGeometry();
        const QPoint centre = available.center();
        move(centre.x() - int(std::lround(width() * 0.5)), centre.y() - int(std::lround(height() * 0.5)));
    }
    const QByteArray state =
        settings.value(QLatin1String(ApplicationSettingsKeys::kSettingsPanelSplitterState)).toByteArray();
    if (!state.isNull())
        m_ui->splitterSettings->restoreState(state);
}
