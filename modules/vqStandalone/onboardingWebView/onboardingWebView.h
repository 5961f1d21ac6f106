#pragma once

// The web view of the welcome pages. After every load it keeps the page at
// 100 % zoom and stops Ctrl + wheel zooming; it remembers the link under the
// pointer, and a page's request for a new tab opens that link in the user's
// browser (web addresses only). Nothing ever opens inside the program.
// Plug-ins stay off.

#include <QUrl>
#include <QWebEngineView>

class COnboardingWebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    COnboardingWebEngineView(QWidget* parent, const QUrl& page);
    ~COnboardingWebEngineView() override;

    QString hoveredLink() const { return m_hoveredLink; }
    // Opens the hovered link in the user's browser when asked for a new tab
    // and the link is a web address; never makes a view.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    QString m_hoveredLink;
};
