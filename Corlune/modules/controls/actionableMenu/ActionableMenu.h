#pragma once

// A menu whose entries can be a submenu and a command at once: hovering opens
// the submenu, a press runs the linked controller action and closes the menu,
// and the controller action's shortcuts work for the entry.

#include <QMenu>

#include <memory>

class CActionableMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CActionableMenu(QWidget* parent = nullptr);
    ~CActionableMenu() override;

    // The new submenu, or null for a null or separator action or an action
    // already linked.
    QMenu* addActionableMenu(const QString& title, QAction* action);
    QMenu* addActionableMenu(QAction* action);

    static bool hasShortcut(QAction* action);
    // Copies the shortcuts; with a filter, installs it on both actions when
    // `from` has a shortcut and removes it otherwise.
    static void copyShortcuts(QAction* from, QAction* to, QObject* filter);

    // The submenu linked to a controller action (null when none or gone).
    QMenu* linkedMenu(QAction* action) const;

private slots:
    void removeControllerActionData(QObject* pAction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    class pimpl;
    std::unique_ptr<pimpl> d;
};
