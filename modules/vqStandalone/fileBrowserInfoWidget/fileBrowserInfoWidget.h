#pragma once

// The learning panel at the left of the file browser: on a near-black
// ground an orange bar, the product logo with its version "7", a slogan in
// the interface language and a link to the maker's tutorials. Its close
// button remembers that the user closed it ("app.show_FB_sidebar" false) and
// slides it out to the left before hiding it. Every show and hide is
// announced, so the browser's tool bar can make room.

#include <QWidget>

class CVQ5ToolButton;
class QLabel;

class CFileBrowserInfoWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 290;
    static constexpr int kSlideMs = 150;

    explicit CFileBrowserInfoWidget(QWidget* parent = nullptr);
    ~CFileBrowserInfoWidget() override;

    // The slogan picture of an interface language ("en", "ja", "zh_CN"...);
    // the English one for none chosen yet, and (logged) for a language
    // without its own.
    static QString sloganFor(const QString& language);

    QString slogan() const { return m_slogan; }
    QLabel* link() const { return m_link; }
    CVQ5ToolButton* closeButton() const { return m_close; }

signals:
    void visibilityChanged(bool visible);

public slots:
    void setVisible(bool bSet) override;
    void hideAnimated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildForm();

    QString m_slogan;
    QLabel* m_link = nullptr;
    CVQ5ToolButton* m_close = nullptr;
};
