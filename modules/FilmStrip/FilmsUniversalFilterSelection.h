#pragma once

// The criteria bubble under the film strip's filter bar: "%1 of %2", then
// "All Presets" or "Filtered by" and one link per selected tag and for the
// search text; clicking a link removes that criterion. And the search field
// of the Search button's popup, with a clear button that fades in while
// there is text.

#include <linkButtons/vq5LinkButton.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <QBrush>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

class CFlowLayout;

class CFilmsUniversalFilterSelection : public QWidget
{
    Q_OBJECT
public:
    explicit CFilmsUniversalFilterSelection(QWidget* parent = nullptr);
    ~CFilmsUniversalFilterSelection() override;

    // Each answers whether a link was added or removed.
    bool addTagLink(const QString& tag);
    bool removeTagLink(const QString& tag);
    bool setTagLinkVisible(const QString& tag, bool shown);
    // The link of the tag (ignoring case); null when none.
    CVQ5LinkButton* findTagLink(const QString& tag) const;
    CVQ5LinkButton* searchLink() const;
    QString countText() const;
    QString allPresetsText() const;
    void refresh();

signals:
    void tagClicked(const QString& strTagName);
    void removeSearchText();

public slots:
    bool setMatchCount(unsigned nCount = 0);
    bool setTotalCount(unsigned nCount = 0);
    void setTagCustomName(const QString& strTagName, const QString& strCustomName = QString());
    void setSearchText(const QString& strText);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTagClicked();

private:
    QString linkText(const QString& tag) const;
    void takeOut(QWidget* link);

    QBrush m_background{QColor(QStringLiteral("#1b1b1b"))};
    CFlowLayout* m_linksLayout = nullptr;
    CVQ5LinkButton* m_countLabel = nullptr;
    CVQ5LinkButton* m_allPresetsLink = nullptr;
    unsigned m_matchCount = 0;
    unsigned m_totalCount = 0;
    QHash<QString, QString> m_customNames;
};

// The clear button of the search field, painted with its own opacity.
class CClearButton : public CVQ5LinkButton
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit CClearButton(QWidget* parent);
    double opacity() const override { return m_opacity; }

signals:
    void hideEventTriggered();

public slots:
    void setOpacity(double fV);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    double m_opacity = 1.0;
};

class CFilmSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 25;

    explicit CFilmSearchEdit(QWidget* parent = nullptr);
    CClearButton* clearButton() const { return m_clearButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private slots:
    void onClear();
    void onTextChanged(const QString& s);
    void alignClearButton();

private:
    QMargins m_savedTextMargins;
    CClearButton* m_clearButton = nullptr;
    SingleshotTimer m_alignTimer;
};
