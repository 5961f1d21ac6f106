#pragma once

// The print manager's application object: the product's fonts, style and
// icon, a flag the window reads to tell the application's own closing of
// all windows from the user's, and tool tips shown without the widget.

#include <QApplication>

class CPrintApplication : public QApplication
{
public:
    CPrintApplication(int& argc, char** argv);
    ~CPrintApplication() override;

    // The running application as this class, or null.
    static CPrintApplication* instance();
    bool isClosing() const { return m_closing; }

protected:
    bool event(QEvent* event) override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool m_closing = false;
};
