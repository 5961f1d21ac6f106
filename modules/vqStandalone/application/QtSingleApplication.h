#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class QtLocalPeer;

// The application base that owns the single-instance guard: the first
// instance of the program receives the messages of later ones as
// messageReceived.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(int& argc, char** argv);
    ~QtSingleApplication() override;

    bool otherInstanceRunning();
    QtLocalPeer* peer() const { return m_peer; }

    void setActivationWindow(QWidget* window) { m_activationWindow = window; }
    QWidget* activationWindow() const { return m_activationWindow; }

signals:
    void messageReceived(const QString& message);

public slots:
    bool sendMessage(const QString& message, int timeoutMs = 5000);
    void activateWindow();

private:
    void initPeer();

    QtLocalPeer* m_peer = nullptr;
    QPointer<QWidget> m_activationWindow;
};
