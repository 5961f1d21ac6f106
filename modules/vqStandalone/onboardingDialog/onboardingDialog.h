#pragma once

// "Qov Hub": the welcome and learning pages in a frameless window, with the
// product's name and version, the choice how often they show at start and a
// Close button. The page is the maker's online one when its host answered,
// else the program's own copy in the interface language.

#include <utilsWidgets/widgets/baseDialog.h>

#include <QPointer>
#include <QUrl>

#include <functional>

class QComboBox;

class COnboardingDialog : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    // The size the pages are made for, and the web view's share of it
    // inside the dialog's margins, foot bar and title.
    static constexpr QSize kSize{1085, 684};
    static constexpr QSize kWebViewSize{1069, 607};
    // The least the dialog shrinks to when its area is smaller, and never
    // narrower than its foot bar's texts, choice and Close button need; the
    // pages reflow and scroll.
    static constexpr QSize kSmallestSize{400, 360};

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
    // The widget the pages open over, centred on it and shrunk to it when it
    // is smaller (the window's picture, so that the film strip beside it
    // stays in sight), again whenever it or its window changes size or moves
    // while the pages show; over the screen, shrunk to it when it is smaller,
    // when none is given or it is hidden.
    void setPlacementWidget(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onFrequencyOptionChanged(int option);

private:
    void buildForm();
    // Sizes and places the dialog as setPlacementWidget says.
    void place();
    void setDialogSize(const QSize& size);

    QUrl m_page;
    QPointer<QWidget> m_placementWidget;
    QComboBox* m_frequency = nullptr;
    QWidget* m_footBar = nullptr;
    QWidget* m_view = nullptr;
};
