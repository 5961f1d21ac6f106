/*
 * Assembles the side panel in code and handles its closing. The constructor builds the whole form
 * once, choosing the slogan and the link address for the language current at that moment. A click
 * on the close button stores the choice, slides the panel left and hides it when the slide ends.
 * That hide passes through setVisible, which is where visibilityChanged is emitted, so the signal
 * for a close follows the animation.
 */
#include "fileBrowserInfoWidget.h"

#include <keys/settingsKeys.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <uiControls/AnimationManager.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/redirection/redirectionLinks.h>
#include <utilsDll/settings/settings.h>

#include <QFrame>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {

// Keys are matched whole, so a code such as "de_DE" does not find "de". The "en" entry must stay,
// because sloganFor falls back to it both for an empty language and for an unknown one.
const QHash<QString, QString>& slogans()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("en"), QStringLiteral(":/icons/slogan_en.svg")},
        {QStringLiteral("de"), QStringLiteral(":/icons/slogan_de.svg")},
        {QStringLiteral("fr"), QStringLiteral(":/icons/slogan_fr.svg")},
        {QStringLiteral("ja"), QStringLiteral(":/icons/slogan_jp.svg")},
        {QStringLiteral("zh_CN"), QStringLiteral(":/icons/slogan_zh_CN.svg")},
    };
    return table;
}

// An SVG picture at its natural size, or (`fixed` false) free to grow.
QSvgWidget* picture(const QString& resource, QWidget* parent, bool fixed = true)
{
    auto* svg = new QSvgWidget(resource, parent);
    if (fixed)
        svg->setFixedSize(svg->sizeHint());
    return svg;
}

// The layout is made without a parent. The addLayout call that places it in another layout hands
// over ownership, so each row made here has to be added somewhere.
QHBoxLayout* row(int spacing = 0)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

CFileBrowserInfoWidget::CFileBrowserInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("fileBrowserInfoWidget"));
    // Must come before the connect, since buildForm creates m_close.
    buildForm();
    connect(m_close, &CVQ5ToolButton::clicked, this, &CFileBrowserInfoWidget::hideAnimated);
}

CFileBrowserInfoWidget::~CFileBrowserInfoWidget() = default;

QString CFileBrowserInfoWidget::sloganFor(const QString& language)
{
    // No language chosen yet: English, as the interface shows.
    const auto found = slogans().constFind(language.isEmpty() ? QStringLiteral("en") : language);
    // An empty language was turned into "en" above, so getting past this test means that a
    // language was named but has no entry in the table.
    if (found != slogans().constEnd())
        return found.value();
    ASSERT_X(false, "No slogan for the interface language " << language);
    return slogans().value(QStringLiteral("en"));
}

void CFileBrowserInfoWidget::buildForm()
{
    // Only a starting size; a layout or a later resize may change it.
    resize(kPanelWidth, 860);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    // The 6 pixels on the right keep the content off the dotted line that paintEvent draws in the
    // first column of this margin.
    outer->setContentsMargins(0, 0, 6, 0);
    QHBoxLayout* left = row();
    // As wide as drawn, as tall as the panel.
    QSvgWidget* bar = picture(QStringLiteral(":/icons/orange-bar.svg"), this, false);
    bar->setFixedWidth(bar->sizeHint().width());
    left->addWidget(bar);
    left->addStretch();
    outer->addLayout(left);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setSpacing(0);
    column->setContentsMargins(35, 0, 0, 0);

    auto* top = new QWidget(central);
    top->setObjectName(QStringLiteral("widget_top"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 70, 0, 0);
    auto* frame = new QFrame(top);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedSize(223, 148);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(17);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* logoRow = row(5);
    QHBoxLayout* logo = row();
    logo->addWidget(picture(QStringLiteral(":/icons/logo.svg"), frame, false));
    logo->addStretch();
    logo->setContentsMargins(0, 0, 0, 8);
    logoRow->addLayout(logo);
    auto* version = new QLabel(QStringLiteral("7"), frame);
    version->setObjectName(QStringLiteral("logoVersionLabel"));
    version->setMaximumHeight(71);
    version->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    version->setStyleSheet(QStringLiteral("font-size:%1px").arg(45));
    logoRow->addWidget(version);
    logoRow->addStretch();
    frameLayout->addLayout(logoRow);
    // Read once while building. A language change during the panel's life leaves the slogan, the
    // link address and the texts as they are.
    m_slogan = sloganFor(QOV_ztnv7::CLanguageManager::getInstance().currentLanguageAbbrv());
    QHBoxLayout* sloganRow = row();
    auto* sloganPicture = picture(m_slogan, frame);
    sloganPicture->setObjectName(QStringLiteral("slogan"));
    sloganRow->addWidget(sloganPicture);
    sloganRow->addStretch();
    frameLayout->addLayout(sloganRow);
    topLayout->addWidget(frame);
    topLayout->addSpacing(32);
    QHBoxLayout* title = row();
    title->addWidget(picture(QStringLiteral(":/icons/vq-s.svg"), top));
    title->addStretch();
    topLayout->addLayout(title);
    topLayout->addSpacing(194);

    auto* academy = new QWidget(top);
    academy->setObjectName(QStringLiteral("widgetAcademy"));
    auto* academyLayout = new QVBoxLayout(academy);
    academyLayout->setSpacing(5);
    academyLayout->setContentsMargins(0, 0, 38, 0);
    auto* linkRow = new QHBoxLayout;
    QHBoxLayout* linkImage = row();
    linkImage->addWidget(picture(QStringLiteral(":/icons/screen-rireruzavu.svg"), academy));
    linkImage->addSpacing(5);
    linkRow->addLayout(linkImage);
    m_link = new QLabel(academy);
    m_link->setObjectName(QStringLiteral("labelLink"));
    m_link->setWordWrap(true);
    // The label opens the address itself when clicked, so no slot is connected to linkActivated.
    m_link->setOpenExternalLinks(true);
    const QString address = CRedirectionLinks::get(CRedirectionLinks::Learning,
                                                   QOV_ztnv7::CLanguageManager::getInstance());
    // Both places are filled by one arg call, so a percent escape inside the address cannot be
    // taken for a place marker, as it could with two chained calls. Escaping the address keeps
    // quotes and ampersands from breaking the attribute it stands in.
    m_link->setText(QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; font-size: 13px; "
                                   "color:#A33F12;\">%2</span></a>")
                        .arg(address.toHtmlEscaped(), tr("Check out the Qov Academy.")));
    linkRow->addWidget(m_link);
    linkRow->addStretch();
    academyLayout->addLayout(linkRow);
    auto* description =
        new QLabel(QCoreApplication::translate(
                       "fileBrowserInfoWidget",
                       "Discover how to process your first images, find many tutorials, webinars and video."),
                   academy);
    description->setObjectName(QStringLiteral("labelLinkDescription"));
    description->setWordWrap(true);
    academyLayout->addWidget(description);
    topLayout->addWidget(academy);
    column->addWidget(top);
    // Takes up the spare height, which keeps the bottom bar with the close button at the lower
    // edge however tall the panel becomes.
    column->addStretch();

    auto* bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("widget_bottom"));
    bottom->setFixedHeight(45);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(0);
    bottomLayout->setContentsMargins(10, 0, 10, 0);
    bottomLayout->addStretch();
    m_close = new CVQ5ToolButton(QStringLiteral(":/icons/close-icon2-default.svg"),
                                 QStringLiteral(":/icons/close-icon2-hover.svg"),
                                 QStringLiteral(":/icons/close-icon2-selected-hover.svg"), bottom);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setLayoutDirection(Qt::RightToLeft);
    m_close->setIconSize(QSize(30, 30));
    // The form's texts are translated in the form's context; the link's in the class's.
    m_close->setText(QCoreApplication::translate("fileBrowserInfoWidget", "Close"));
    bottomLayout->addWidget(m_close);
    column->addWidget(bottom);
}

// QWidget's show and hide both end in this virtual method, so overriding it catches them as well
// as direct calls. The signal comes after the base call and carries the requested value, even when
// nothing changed. With a hidden parent, setVisible(true) announces true although isVisible() is
// still false.
void CFileBrowserInfoWidget::setVisible(bool bSet)
{
    QWidget::setVisible(bSet);
    emit visibilityChanged(bSet);
}

void CFileBrowserInfoWidget::hideAnimated()
{
    // Stored before the slide starts, so the choice is kept even if the panel is destroyed before
    // the animation ends.
    QOV_ztnv7::CSettings().setValue(QLatin1String(ApplicationSettingsKeys::kShowFileBrowserSidebar), false);
    // The animation is a child of the panel and so cannot outlive the widget whose geometry it
    // changes.
    auto* slide = new QPropertyAnimation(this, "geometry", this);
    slide->setStartValue(geometry());
    // Moves left by the panel's own width and keeps the size: a panel 290 wide at x 0 ends at x
    // -290, just outside its parent's left edge.
    slide->setEndValue(geometry().translated(-width(), 0));
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::InQuad);
    // Hiding waits for the end of the slide; hiding at once would leave nothing to see moving.
    connect(slide, &QPropertyAnimation::finished, this, &QWidget::hide);
    CAnimationManager::startPropertyAnimation(this, slide);
}

// Paints in layers: the ground first, then whatever the base class paints, then the dotted line on
// top.
void CFileBrowserInfoWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class is called, because a widget may
        // have only one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(QStringLiteral("#030303")));
    }
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#444444")), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    // The sixth column from the right: at a width of 290 this is x 284, with columns 285 to 289
    // free beside it. It has to agree with the right margin set in buildForm.
    const int x = width() - 1 - 5;
    painter.drawLine(x, 0, x, height() - 1);
}
