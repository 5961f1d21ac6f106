#pragma once

// The about box: product logo, slogan, name, version, web link and the
// trademark and patent notice on one page, the acknowledgement and the
// licence texts of the installation on a second page.
//
// The licence texts are the "*.txt" files of the installation's licence
// folder, found the first time the page is shown:
//   1. "<QovPSQtPlugInDllDir>/Licenses", where QovPSQtPlugInDllDir is the
//      installation folder recorded in the machine-wide settings
//      ($XDG_CONFIG_DIRS, by default /etc/xdg, file "Qov Labs/Qov Tintora 7.conf");
//   2. otherwise "<program folder>/Licenses", where the build copies them.
// Files are read as UTF-8 text and shown HTML-escaped, so their content never
// becomes markup or links. GUI thread only.

#include <utilsWidgets/utilsWidgetsExport.h>
#include <utilsWidgets/widgets/baseDialog.h>

class QFile;
class Ui_aboutDlg;

namespace QOV_ztnv7 {

class UTILSWIDGETS_EXPORT CAboutDlg : public CBaseDialog
{
    Q_OBJECT
public:
    // Frameless and fixed in size; shows the about page.
    explicit CAboutDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CAboutDlg() override;

    // Shows the dialog without modality and returns at once.
    virtual void myExec();
    // Whether the global point lies on the dialog, edges included.
    bool isPointInside(const QPoint& globalPoint) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onBack();
    void onLinkClicked(const QString& link);

private:
    void switchView(bool showLicenses);
    QString get3rdPartyLicensesDir() const;
    static QString readLicenseFile(QFile* file);

    Ui_aboutDlg* m_ui = nullptr;
};

// The about box for a host application that hands over only a native window
// handle: parented to that window (see CWidgetFromHWND), with a normal frame,
// modal, centred on its screen and carrying the application icon.
class UTILSWIDGETS_EXPORT CPhotoshopAboutDlg : public CAboutDlg
{
public:
    explicit CPhotoshopAboutDlg(WId hostWindow);
    ~CPhotoshopAboutDlg() override;

    // Runs the dialog modally; returns when it is closed.
    void myExec() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace QOV_ztnv7
