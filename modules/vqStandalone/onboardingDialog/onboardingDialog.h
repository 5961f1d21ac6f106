#pragma once

// "Qov Hub": the welcome and learning pages in a frameless window, with the
// product's name and version, the choice how often they show at start and a
// Close button. The page is the maker's online one when its host answered,
// else the program's own copy in the interface language.

#include <utilsWidgets/widgets/baseDialog.h>

#include <QRect>
#include <QUrl>

#include <functional>

class QComboBox;

class COnboardingDialog : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    static constexpr QSize kSize{1085, 684};
    // The web view inside the dialog's margins, foot bar and title.
    static constexpr QSize kWebViewSize{1069, 607};

    COnboardingDialog(QWidget* parent, const QUrl& page);
    ~COnboardingDialog() override;

    // Whether the pages show at this start (logged).
    static bool shouldBeShown();
    // Finds the page without blocking: the online page when the probe host
    // answers within 3 s, else the local copy; the program's own copy
    // always while it runs as root, whose web view has no sandbox. Calls
    // `done` with it once, on the GUI thread.
    static void choosePage(QObject* context, const std::function<void(const QUrl&)>& done);

    QComboBox* frequencyChoice() const { return m_frequency; }
    // The web view, or a line saying why the pages cannot show.
    QWidget* view() const { return m_view; }
    QUrl page() const { return m_page; }
    // The part of the screen the pages open over, centred there (the
    // window's picture, so that the film strip beside it stays in sight);
    // the screen's middle when none is given or the pages are wider.
    void setPlacementArea(const QRect& globalArea) { m_placementArea = globalArea; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onFrequencyOptionChanged(int option);

private:
    void buildForm();

    QUrl m_page;
    QRect m_placementArea;
    QComboBox* m_frequency = nullptr;
    QWidget* m_view = nullptr;
};
