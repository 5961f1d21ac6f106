#pragma once

// The file browser's path bar: a folder button that asks the window to let
// the user pick a folder, then the shown folder's path, shortened in the
// middle when it does not fit (the whole path is then its tool tip).

#include <QPointer>
#include <QString>
#include <QWidget>

class CVQ5ToolButton;
class QLabel;

class CFolderPathWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit CFolderPathWidget(QWidget* parent = nullptr);

    QString currentPath() const { return m_currentPath; }

public slots:
    // Shows the folder. The first path of the widget's life emits nothing;
    // later a different path emits currentPathChanged once.
    void setCurrentPath(const QString& path);

signals:
    void choiceButtonClicked();
    void currentPathChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshLabel();

    QPointer<QLabel> m_pathLabel;
    QPointer<CVQ5ToolButton> m_folderButton;
    QString m_currentPath;
};
