#pragma once

#include <utilsDll/tasks/singleshotTimer.h>
#include <utilsDll/tasks/singleton.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <chrono>

class QAction;
class QSignalMapper;

namespace QOV_ztnv7 {
class CActionManager;
} // namespace QOV_ztnv7

// The one manager of the whole program, whichever module asks for it.
template <>
UTILSWIDGETS_EXPORT QOV_ztnv7::CActionManager& Singleton<QOV_ztnv7::CActionManager>::instance();

namespace QOV_ztnv7 {

class CBoolActionAbstractProxy;
class CSettingsPushButton;

// The dispatcher through which menu, shortcut and button commands reach their
// handlers, called by method name. While locked (processing, a modal question)
// commands do not run; the last one is replayed a while (1000 ms) after the
// unlock that ends the lock, and a checkable source toggled during the lock is
// put back at once. GUI thread only.
class UTILSWIDGETS_EXPORT CActionManager : public QObject, public Singleton<CActionManager>
{
    Q_OBJECT
    friend class Singleton<CActionManager>;

public:
    // Singleton<CActionManager>::instance() (also reachable as
    // CActionManager::instance()) gives the one manager, created on first use
    // and destroyed at program exit.
    ~CActionManager() override;

    // Registers a plain command; `member` is the name of a slot or invokable
    // of `receiver` without arguments. The name is copied.
    void addAction(QAction* action, QObject* receiver, const char* member);
    // Registers a checkable action; `member` takes one bool, the new state.
    void addBooleanAction(QAction* action, QObject* receiver, const char* member);
    // Registers a settings push button with a checkable tool button;
    // `member` takes one bool.
    void addSettingsPushButtonAction(CSettingsPushButton* button, QObject* receiver, const char* member);

    // Unlocked, drops the remembered command; tables and timer stay.
    void clearLock();
    // As clearLock(), and forgets every registration.
    void clear();
    // Ends one lock level taken by blockActions() and forgets the command
    // given meanwhile, without replaying it and without touching the levels
    // held by others: a modal question ends its own lock this way, so that
    // commands given after it closes still wait for a running process.
    void unBlockActionsDroppingPending();

    // Lock depth; 0 means unlocked.
    int lockCount() const;

    // How long after an unlock the last command given during the lock is
    // replayed; 1000 ms unless set. Tests shorten it.
    void setReplayDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replayDelay() const;

public slots:
    void blockActions();
    void unBlockActions();

private slots:
    void onAction(QObject* action);
    void onBoolAction(QOV_ztnv7::CBoolActionAbstractProxy* action, bool toggled);
    void maybeCallLastAction();

private:
    struct ActionTarget
    {
        QPointer<QObject> receiver;
        QByteArray member;
        bool savedChecked = false;
    };
    struct BoolEntry
    {
        QPointer<CBoolActionAbstractProxy> proxy;
        ActionTarget target;
    };

    explicit CActionManager(QObject* parent = nullptr);

    void addBoolActionAbstractProxy(CBoolActionAbstractProxy* proxy, QObject* receiver, const char* member);
    void callLastAction();
    void blockActionForSomeTime();
    void saveBoolActionState();
    void hideActivePopupMenu();
    void forgetAction(QAction* action);
    void forgetProxy(CBoolActionAbstractProxy* proxy);

    QSignalMapper* m_signalMapper = nullptr;
    QMap<QAction*, ActionTarget> m_actions;
    // Keyed by address; an entry leaves the table when its proxy is destroyed.
    QMap<CBoolActionAbstractProxy*, BoolEntry> m_boolProxies;
    QList<QAction*> m_boolActions;
    QList<CSettingsPushButton*> m_settingsButtons;
    int m_lockCount = 0;
    QAction* m_lastAction = nullptr;
    CBoolActionAbstractProxy* m_lastBoolProxy = nullptr;
    bool m_lastBoolValue = false;
    std::chrono::milliseconds m_replayDelay;
    SingleshotTimer m_replayTimer;
};

} // namespace QOV_ztnv7
