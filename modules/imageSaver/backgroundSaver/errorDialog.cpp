/*
 * Builds the popup's list from the collection's entries, one titled section for each code, and
 * sizes, places and paints the window as a bubble with a notch. The list is filled once in the
 * constructor and rebuilt from nothing whenever the collection signals a change; nothing is
 * patched in place. A rebuild is followed by adjustSize and then updatePosition, which grows the
 * window upwards from the anchor. Rows, titles and spacers belong to the scroll area's contents,
 * while the notch and the bottom edge are painted by hand in the margin below the bubble.
 */
#include "errorDialog.h"

#include "errorCollection.h"
#include "ui_ErrorDialog.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ApplicationCommand;

namespace {

constexpr int kGrowthStepPx = 5;
constexpr int kIconSizePx = 20;
constexpr int kRowSpacingPx = 10;
constexpr int kTitleFontSizePx = 14;
constexpr int kNameFontSizePx = 12;
const QColor kBorderColour(0x3b, 0x3b, 0x3b);
const QColor kBubbleColour(0x23, 0x23, 0x23);
constexpr char kFileNameObject[] = "errorFileName";

// Gives the second half of the sentence that errorTitle begins, hence the small first letters and
// the full stops. NoError and a value outside the enum give an empty string. Having no default
// label lets compilers that check enum switches point out a code that was added without a text.
QString reasonText(SaveErrorCode code)
{
    switch (code) {
    case InputFileNotFound:
        return CErrorDialog::tr("the input image could not be found.");
    case OutputFileExists:
        return CErrorDialog::tr("a file with the same name already exists in the destination folder.");
    case NoSpaceOnDestination:
        return CErrorDialog::tr("there's no more space on the destination drive.");
    case DestinationWriteProtected:
        return CErrorDialog::tr("the destination folder is write protected.");
    case DestinationFolderNotFound:
        return CErrorDialog::tr("the destination folder couldn't be found.");
    case ProcessingError:
        return CErrorDialog::tr("a processing error occurred.");
    case OperationCanceled:
        return CErrorDialog::tr("the operation was canceled.");
    case InputFileChanged:
        return CErrorDialog::tr("the image was changed by another program since it was opened.");
    case NoError:
        break;
    }
    return QString();
}

// A file's name, elided in the middle to the width it gets; it asks for no
// size of its own, so a long name never widens the list.
class CElidedNameLabel final : public QWidget
{
public:
    CElidedNameLabel(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        m_font.setFamily(QStringLiteral("Roboto Light"));
        m_font.setPixelSize(kNameFontSizePx);
        // The object name is how listedImageCount finds these labels.
        setObjectName(QLatin1String(kFileNameObject));
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_text.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(m_color);
        painter.setFont(m_font);
        // Elided anew at each paint from the current width, so a resize needs no handling of its
        // own. The metrics must be those of the font the painter uses, or the text would be cut at
        // the wrong width.
        const QString shown = QFontMetrics(m_font).elidedText(m_text, Qt::ElideMiddle, width());
        painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    }

private:
    QFont m_font;
    QColor m_color{0x99, 0x99, 0x99};
    QString m_text;
};

// One failed image: an image icon and its name.
QWidget* fileRow(const QFileInfo& file, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacingPx);
    auto* icon = new QLabel(row);
    // The icon's fixed size also gives the row its height, since the name widget has no size hint.
    icon->setFixedSize(kIconSizePx, kIconSizePx);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/saving/image.svg"))
                        .pixmap(QSize(kIconSizePx, kIconSizePx), QIcon::Normal, QIcon::Off));
    auto* name = new CElidedNameLabel(file.fileName(), row);
    name->setToolTip(file.absoluteFilePath());
    layout->addWidget(icon);
    layout->addWidget(name, 1);
    return row;
}

} // namespace

CErrorDialog::CErrorDialog(ErrorCollection* errors, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_ui(std::make_unique<Ui::ErrorDialog>())
    , m_errors(errors)
{
    m_ui->setupUi(this);
    ASSERT_X(layout(), "the popup's form has no layout");
    m_borderPen = QPen(kBorderColour);
    // The room below the bubble must stay free of child widgets, because they would cover the
    // notch that paintEvent draws there.
    if (layout())
        layout()->setContentsMargins(0, 0, 0, m_arrowSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ui->errorWidgetInternal->setAttribute(Qt::WA_StyledBackground);
    QOV_ztnv7::setCustomStyleSheet(this, {}, QStringLiteral(":/qss/errorPopup.qss"));
    // Filled before adjustSize, so that the first size already counts the rows.
    fillErrorsList();
    adjustSize();
    // Closing hides the window, and hideEvent emits closed, so the button and a click outside end
    // in the same way.
    connect(m_ui->closeButton, &QToolButton::clicked, this, &QWidget::close);
    if (m_errors)
        connect(m_errors, &ErrorCollection::errorsChanged, this, &CErrorDialog::onErrorsChanged);
}

// Defined here because the unique_ptr needs the complete Ui::ErrorDialog to delete it, and the
// header only declares that class.
CErrorDialog::~CErrorDialog() = default;

void CErrorDialog::setAnchor(const QPoint& anchor)
{
    // Before the popup is shown the point is just kept; showEvent does the placing.
    m_anchor = anchor;
    if (isVisible())
        updatePosition();
}

int CErrorDialog::listedImageCount() const
{
    // By name: the label class has no meta-object of its own.
    return int(m_ui->scrollAreaWidgetContents->findChildren<QWidget*>(QLatin1String(kFileNameObject)).size());
}

bool CErrorDialog::isScrollBarShown() const
{
    // Tells the policy, not whether a bar is on the screen: under ScrollBarAsNeeded a list that
    // fits still shows none.
    return m_ui->scrollArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

QString CErrorDialog::errorTitle(SaveErrorCode code, int count)
{
    // A count below 2 gets the singular. Three images with NoSpaceOnDestination give "3 images
    // couldn't be saved as there's no more space on the destination drive."
    const QString title = count >= 2 ? tr("%1 images couldn't be saved as ").arg(count)
                                     : tr("1 image couldn't be saved as ");
    return title + reasonText(code);
}

void CErrorDialog::onErrorsChanged()
{
    QLayout* list = m_ui->scrollAreaWidgetContents->layout();
    ASSERT_X_RETURN(list, "the list of failed images has no layout");
    // The layout hands over the item but not its widget, so both are deleted; for a spacer
    // widget() is null and that delete does nothing. Deleting at once keeps old rows out of the
    // new size and out of listedImageCount.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    fillErrorsList();
    // Goes back to the size hint first, because updatePosition can enlarge the window but not
    // shrink it.
    adjustSize();
    updatePosition();
}

void CErrorDialog::fillErrorsList()
{
    auto* list = qobject_cast<QVBoxLayout*>(m_ui->scrollAreaWidgetContents->layout());
    ASSERT_X_RETURN(list, "the list of failed images has no layout");
    SaveErrorCode previous = NoError;
    int rows = 0;
    if (m_errors) {
        for (const ErrorCollection::SEntry& entry : m_errors->entries()) {
            // Relies on the entries being sorted by code: a change of code opens a section. Two
            // entries of one code followed by one of another give a title for 2 images, two rows,
            // a title for 1 image and one row.
            if (entry.code != previous) {
                list->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
                auto* title = new QLabel(errorTitle(entry.code, m_errors->countOf(entry.code)),
                                         m_ui->scrollAreaWidgetContents);
                title->setObjectName(QStringLiteral("errorTitle"));
                title->setWordWrap(true);
                title->setStyleSheet(
                    QStringLiteral("QLabel{font-family: \"Roboto Light\";font-size: %1px;color: #d9d9d9;}")
                        .arg(kTitleFontSizePx));
                list->addWidget(title);
                // Shown now, not later from the event loop: the popup's size follows them at once.
                title->show();
                previous = entry.code;
            }
            QWidget* row = fileRow(entry.file, m_ui->scrollAreaWidgetContents);
            list->addWidget(row);
            row->show();
            ++rows;
        }
    }
    ASSERT_X(rows > 0, "no failed image to list");
    // Takes up the spare height, so that a short list stays at the top.
    list->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void CErrorDialog::updatePosition()
{
    // The scroll area takes the list's new size now (its range says whether
    // the list would need a scroll bar), not later from the event loop.
    m_ui->scrollAreaWidgetContents->layout()->activate();
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_ui->scrollArea, &layoutRequest);
    // The bar's range is kept up even while its policy hides it, so it can be asked about an
    // overflow without being shown.
    const QScrollBar* bar = m_ui->scrollArea->verticalScrollBar();
    // Ends when the range is empty or the maximum height is reached; the min cuts the last step
    // short, so 298 with a maximum of 300 becomes 300, not 303.
    while (bar->minimum() != bar->maximum() && height() < maximumHeight())
        resize(width(), std::min(height() + kGrowthStepPx, maximumHeight()));
    // Comes after the growth because it uses the final height. With a notch size of 10, a 300 by
    // 200 popup anchored at (1000, 600) goes to (730, 395): the tip, 30 left of the right edge, is
    // at x 1000, and the window ends 5 px above the anchor.
    move(m_anchor.x() - width() + 3 * m_arrowSize, m_anchor.y() - height() - m_arrowSize / 2);
}

void CErrorDialog::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CErrorDialog::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CErrorDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The bubble's bottom edge with its notch, whose tip lies 3 notch sizes
    // left of the right edge; the style sheet draws the other three edges.
    const QRect bubble = m_ui->errorWidgetInternal->geometry();
    const int a = m_arrowSize;
    const int x1 = bubble.left();
    const int x2 = bubble.right();
    // QRect::bottom() is the last row inside the bubble, so this is the first row below it.
    const int y = bubble.bottom() + 1;
    QPainter painter(this);
    QPainterPath notch;
    notch.moveTo(x2 - 4 * a, y);
    notch.lineTo(x2 - 3 * a, y + a);
    notch.lineTo(x2 - 2 * a, y);
    notch.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(notch, kBubbleColour);
    // The edge is drawn in pieces that leave the notch's base open, so bubble and notch look like
    // one shape. With a = 10 and x2 = 299 the gap runs from 259 to 279 and the tip is at 269.
    painter.setPen(m_borderPen);
    painter.drawLine(x2, y, x2 - 2 * a, y);
    painter.drawLine(x2 - 3 * a, y + a, x2 - 2 * a, y);
    painter.drawLine(x2 - 3 * a, y + a, x2 - 4 * a, y);
    painter.drawLine(x1, y, x2 - 4 * a, y);
}

void CErrorDialog::showEvent(QShowEvent* event)
{
    // Runs before the window appears on the screen, so it does not jump into place.
    updatePosition();
    QWidget::showEvent(event);
}

void CErrorDialog::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Emitted last, as the strip answers by giving up the popup; it uses deleteLater because this
    // handler is still running then.
    emit closed();
}
