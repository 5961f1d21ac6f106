/*
 * Draws the strip that shows the active filter criteria as clickable links beside a match count,
 * and the search field with a clear button that fades in and out. The strip keeps no list of
 * criteria: the links in its flow layout are the record, each tag link carrying its tag as a
 * property. Clicks on links only emit signals, and a link goes away when the strip is told to drop
 * it. Both counts and every added or removed tag pass through refresh(), which picks the heading
 * and shows or hides the links. In the search field, textChanged drives the clear button and the
 * text margins.
 */
#include "FilmsUniversalFilterSelection.h"

#include <vqPresets/filmTags.h>

#include <flowLayout/flowLayout.h>
#include <loggerSupport/qovLog.h>
#include <uiControls/AnimationManager.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kLinkHeight = 20;
constexpr int kFadeMs = 160;
// Marks a link as a tag link. The heading and the search link never get this property, which is
// how findTagLink() tells them apart.
const char kTagProperty[] = "tagProperty";
const QString kSearchLinkName = QStringLiteral("lbSearchText");

CVQ5LinkButton* makeLink(const QString& text, int rightMargin, QWidget* parent)
{
    auto* link = new CVQ5LinkButton(parent);
    link->setFixedHeight(kLinkHeight);
    link->setSpacing(6);
    link->setIconSize(QSize(12, 12));
    link->setContentsMargins(0, 0, rightMargin, 0);
    link->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    link->setText(text);
    return link;
}

// A custom name wins over the standard one. Its ampersands are escaped because button text treats
// a single one as a shortcut marker.
QString tagLinkText(const QString& tag, const QString& customText)
{
    const QString text = customText.isEmpty() ? FilmTags::displayName(tag) : FilmTags::escapeAmpersands(customText);
    ASSERT_X(!text.isEmpty(), "A criteria link without a text");
    return text;
}

} // namespace

CFilmsUniversalFilterSelection::CFilmsUniversalFilterSelection(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(10);
    m_linksLayout = new CFlowLayout(8, 5);
    m_linksLayout->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_linksLayout, 1);
    auto* countColumn = new QVBoxLayout();
    countColumn->setContentsMargins(0, 0, 0, 0);
    countColumn->setSpacing(0);
    m_countLabel = makeLink(QString(), 0, this);
    m_countLabel->setObjectName(QStringLiteral("labelCriteriaBubble"));
    m_countLabel->setIgnoreInputEvents(true);
    m_countLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_countLabel->setStyleSheet(QStringLiteral("background-color: rgb(85, 170, 0);"));
    countColumn->addWidget(m_countLabel);
    // The stretch keeps the count at the top when the links wrap onto further rows.
    countColumn->addStretch();
    row->addLayout(countColumn);
    m_allPresetsLink = makeLink(QString(), 0, this);
    m_allPresetsLink->setObjectName(QStringLiteral("lbAllPresets"));
    m_allPresetsLink->setIgnoreInputEvents(true);
    // Added first, so the heading stands before every criterion.
    m_linksLayout->addWidget(m_allPresetsLink);
    refresh();
}

CFilmsUniversalFilterSelection::~CFilmsUniversalFilterSelection() = default;

QString CFilmsUniversalFilterSelection::countText() const
{
    return m_countLabel->text();
}

QString CFilmsUniversalFilterSelection::allPresetsText() const
{
    return m_allPresetsLink->text();
}

// Equal counts mean that nothing is filtered out: 40 of 40, and also 0 of 0, reads "All Presets"
// and hides the criteria links, even though they still exist. With 12 of 40 the heading becomes
// "Filtered by" and they appear.
void CFilmsUniversalFilterSelection::refresh()
{
    m_countLabel->setText(tr("%1 of %2").arg(m_matchCount).arg(m_totalCount));
    const bool all = m_matchCount == m_totalCount;
    m_allPresetsLink->setText(all ? tr("All Presets") : tr("Filtered by"));
    m_allPresetsLink->setStyleSheet(QStringLiteral("QAbstractButton { color: #%1; }")
                                        .arg(all ? QStringLiteral("a33f12") : QStringLiteral("626262")));
    for (int i = 0; i < m_linksLayout->count(); ++i) {
        QWidget* widget = m_linksLayout->itemAt(i)->widget();
        if (widget && widget != m_allPresetsLink)
            widget->setVisible(!all);
    }
}

// Answers whether the count changed. The two counts are set separately, so going from 40 of 40 to
// 50 of 50 passes through a filtered state, such as 40 of 50, until the second call.
bool CFilmsUniversalFilterSelection::setMatchCount(unsigned nCount)
{
    if (nCount == m_matchCount)
        return false;
    m_matchCount = nCount;
    refresh();
    return true;
}

bool CFilmsUniversalFilterSelection::setTotalCount(unsigned nCount)
{
    if (nCount == m_totalCount)
        return false;
    m_totalCount = nCount;
    refresh();
    return true;
}

CVQ5LinkButton* CFilmsUniversalFilterSelection::findTagLink(const QString& tag) const
{
    for (int i = 0; i < m_linksLayout->count(); ++i) {
        auto* link = qobject_cast<CVQ5LinkButton*>(m_linksLayout->itemAt(i)->widget());
        const QVariant property = link ? link->property(kTagProperty) : QVariant();
        // The validity test matters for an empty tag: a missing property also converts to an empty
        // string, so the heading would otherwise match.
        if (property.isValid() && property.toString().compare(tag, Qt::CaseInsensitive) == 0)
            return link;
    }
    return nullptr;
}

CVQ5LinkButton* CFilmsUniversalFilterSelection::searchLink() const
{
    return findChild<CVQ5LinkButton*>(kSearchLinkName);
}

QString CFilmsUniversalFilterSelection::linkText(const QString& tag) const
{
    return tagLinkText(tag, m_customNames.value(tag));
}

// Refuses an empty tag or one already shown in any letter case. The new link gets its visibility
// from refresh(), so it stays hidden while the counts are equal.
bool CFilmsUniversalFilterSelection::addTagLink(const QString& tag)
{
    if (tag.isEmpty() || findTagLink(tag))
        return false;
    // Painting is held back until the link is in place and refresh() has settled what is visible.
    setUpdatesEnabled(false);
    CVQ5LinkButton* link = makeLink(linkText(tag), 1, this);
    link->setProperty(kTagProperty, tag);
    link->setObjectName(QStringLiteral("tagLink"));
    connect(link, &QAbstractButton::clicked, this, &CFilmsUniversalFilterSelection::onTagClicked);
    m_linksLayout->addWidget(link);
    refresh();
    setUpdatesEnabled(true);
    return true;
}

// Deletion is deferred because the removal may run inside the link's own clicked signal, where
// deleting the sender at once would be unsafe.
void CFilmsUniversalFilterSelection::takeOut(QWidget* link)
{
    // Must come before any refresh(), which walks the layout and could show the dying link again.
    m_linksLayout->removeWidget(link);
    link->hide();
    link->setObjectName(QString()); // no longer found while it waits for deletion
    link->setProperty(kTagProperty, QVariant());
    link->deleteLater();
}

bool CFilmsUniversalFilterSelection::removeTagLink(const QString& tag)
{
    CVQ5LinkButton* link = findTagLink(tag);
    if (!link)
        return false;
    setUpdatesEnabled(false);
    takeOut(link);
    refresh();
    setUpdatesEnabled(true);
    return true;
}

// Creates or discards the link rather than toggling it, and answers whether anything changed.
bool CFilmsUniversalFilterSelection::setTagLinkVisible(const QString& tag, bool shown)
{
    return shown ? addTagLink(tag) : removeTagLink(tag);
}

// The name is kept apart from the link, so it can be set before the link exists and survives its
// removal. A name of spaces only is trimmed to empty, and the standard name is then used.
void CFilmsUniversalFilterSelection::setTagCustomName(const QString& strTagName, const QString& strCustomName)
{
    if (strCustomName.isEmpty())
        m_customNames.remove(strTagName);
    else
        m_customNames.insert(strTagName, strCustomName.trimmed());
    if (CVQ5LinkButton* link = findTagLink(strTagName))
        link->setText(linkText(strTagName));
}

void CFilmsUniversalFilterSelection::setSearchText(const QString& strText)
{
    CVQ5LinkButton* link = searchLink();
    if (strText.isEmpty()) {
        if (link)
            takeOut(link);
        return;
    }
    if (!link) {
        link = makeLink(QString(), 0, this);
        link->setObjectName(kSearchLinkName);
        connect(link, &QAbstractButton::clicked, this, &CFilmsUniversalFilterSelection::removeSearchText);
        m_linksLayout->addWidget(link);
        // refresh() is not called here, so the new link has to apply the same visibility rule
        // itself.
        link->setVisible(m_matchCount != m_totalCount);
    }
    link->setText(tr("Name: \"%1\"").arg(strText));
}

void CFilmsUniversalFilterSelection::onTagClicked()
{
    if (const QObject* link = sender())
        emit tagClicked(link->property(kTagProperty).toString());
}

void CFilmsUniversalFilterSelection::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), m_background);
}

// --- The search field ---

CClearButton::CClearButton(QWidget* parent)
    : CVQ5LinkButton(parent)
{
    setIconFiles(QStringLiteral(":/icons/side_bars/presetsFilter/delete-criteria.svg"),
                 QStringLiteral(":/icons/side_bars/presetsFilter/delete-criteria-hover.svg"), QString(),
                 QStringLiteral(":/icons/side_bars/presetsFilter/delete-criteria-hover.svg"));
    setIconSize(QSize(16, 16));
    setFixedSize(QSize(16, 16));
    setCursor(Qt::ArrowCursor);
    setToolTip(QCoreApplication::translate("CFilmSearchEdit", "Reset search"));
}

// Called for each step of the fade; repaints only when the value really changes.
void CClearButton::setOpacity(double fV)
{
    if (qFuzzyCompare(fV, m_opacity))
        return;
    m_opacity = fV;
    update();
}

// Lets the search field take the focus back once the button has gone.
void CClearButton::hideEvent(QHideEvent* event)
{
    CVQ5LinkButton::hideEvent(event);
    emit hideEventTriggered();
}

CFilmSearchEdit::CFilmSearchEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setMaxLength(kMaxLength);
    m_savedTextMargins = textMargins();
    m_clearButton = new CClearButton(this);
    connect(m_clearButton, &QAbstractButton::clicked, this, &CFilmSearchEdit::onClear);
    connect(m_clearButton, &CClearButton::hideEventTriggered, this, [this] { setFocus(); });
    // An explicit hide keeps the button from appearing together with the field when that is first
    // shown.
    m_clearButton->hide();
    connect(this, &QLineEdit::textChanged, this, &CFilmSearchEdit::onTextChanged);
    connect(&m_alignTimer, &QTimer::timeout, this, &CFilmSearchEdit::alignClearButton);
}

void CFilmSearchEdit::onClear()
{
    setFocus();
    clear();
}

// Acts when the button's visibility disagrees with the text, so typing further letters beside a
// visible button changes nothing.
void CFilmSearchEdit::onTextChanged(const QString& s)
{
    const bool show = !s.isEmpty();
    if (show == m_clearButton->isVisible())
        return;
    if (show) {
        // The margins are saved before being widened, so that emptying the field can restore them.
        // The right margin reaches to the button's left edge, which relies on alignClearButton()
        // having placed it: in a field 200 wide the button is at x = 177, giving 199 - 177 = 22.
        m_savedTextMargins = textMargins();
        setTextMargins(m_savedTextMargins.left(), m_savedTextMargins.top(), rect().right() - m_clearButton->x(),
                       m_savedTextMargins.bottom());
        // Set before show(), otherwise the button could flash at the opacity left from an earlier
        // fade.
        m_clearButton->setOpacity(0);
        m_clearButton->show();
    }
    CAnimationManager::stopAnimation(m_clearButton);
    auto* fade = new QPropertyAnimation(m_clearButton, "opacity");
    fade->setStartValue(show ? 0.0 : 1.0);
    fade->setEndValue(show ? 1.0 : 0.0);
    fade->setDuration(kFadeMs);
    fade->setEasingCurve(QEasingCurve::Linear);
    if (!show) {
        // The button is hidden only when the fade has finished, so it stays visible while fading.
        connect(fade, &QAbstractAnimation::finished, m_clearButton, &QWidget::hide);
        setTextMargins(m_savedTextMargins);
    }
    CAnimationManager::startPropertyAnimation(m_clearButton, fade);
}

// Centres the button vertically, 7 pixels from the right edge. For a 200 by 26 field and the 16
// pixel button that is x = 200 - 7 - 16 = 177 and y = (26 - 16) / 2 = 5.
void CFilmSearchEdit::alignClearButton()
{
    // Stopping here makes the timer fire once per start; a repeating zero timer would otherwise
    // run on every pass of the event loop.
    m_alignTimer.stop();
    m_clearButton->move(width() - 7 - m_clearButton->width(), (height() - m_clearButton->height()) / 2);
}

void CFilmSearchEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // Escape is consumed only when there is text to clear. In an empty field the event keeps the
    // state the base class gave it, so a parent may still react to it.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
    }
}

void CFilmSearchEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Realigning waits for the event loop, so several resizes in a row lead to one move.
    m_alignTimer.start(0);
}

void CFilmSearchEdit::showEvent(QShowEvent* event)
{
    alignClearButton();
    QLineEdit::showEvent(event);
    setFocus();
}

// With "ab" in the field and "c" being composed, listeners receive "abc" while text() is still
// "ab". The result is cut to the maximum length, as the composed part is not yet limited by the
// field.
void CFilmSearchEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    // The strip follows a word while it is still being composed.
    emit textChanged((text() + event->preeditString()).left(maxLength()));
}
