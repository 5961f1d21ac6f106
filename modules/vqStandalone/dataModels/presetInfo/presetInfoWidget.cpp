/*
 * Runs a side panel with three stacked pages: a preset's texts, a form for a user preset's card,
 * and the events of a decade. A stack of modes remembers the opened pages, so closing one uncovers
 * the one below, and closing the last slides the panel out to the left. Texts come from
 * CPresetInfoManager, while edits leave as signals that connectToPresetController ties to the
 * preset controller. The information and history pages have no layouts; updateInternalContent
 * computes their geometry and has to run whenever the texts, the font or the panel's size change.
 */
#include "presetInfoWidget.h"

#include "presetInfoManager.h"

#include <keys/settingsKeys.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/settings/settingsChangeNotificator.h>
#include <vqPresets/presetConverter.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 280;
constexpr int kContentLeft = 15;
// The panel's width less the left margin on both sides: 280 - 2 * 15 = 250.
constexpr int kContentWidth = 250;
constexpr int kSlideMs = 300;
// Enforced by the validator's expression, whereas the creator's limit below is set on its field
// directly.
constexpr int kNameMaxLength = 100;
constexpr int kCreatorMaxLength = 15;
// The sizes the buttons' pictures are drawn for.
constexpr int kArrowIconSide = 44;
constexpr int kCloseIconSide = 16;
constexpr int kModifyIconSide = 15;
// A preset file is read for its identity card only up to this size.
constexpr qint64 kMaxPresetFileBytes = 4 * 1024 * 1024;
// Decade rows of the time machine: the decade's name and its events model.
constexpr int kDecadeNameRole = Qt::UserRole + 1;
constexpr int kDecadeEventsRole = Qt::UserRole + 4;

QString tr(const char* text)
{
    // For the free helpers, which have no tr of their own. The context equals the class name, so
    // they share the translations of the panel's methods, where tr means the one from QObject.
    return QCoreApplication::translate("PresetInfoWidget", text);
}

QString settingKey(const char* key)
{
    return QString::fromLatin1(key);
}

// Places a check box whose bottom edge rests at `bottom`. A text wider than
// `width` breaks after the last word that still fits, and the box grows
// upwards to hold its lines: the box never cuts its text.
void placeCheckBox(QCheckBox* box, const QString& text, int left, int bottom, int width)
{
    box->ensurePolished(); // measured in the font its style sheet gives
    box->setText(text);
    // Each try starts again from the whole text, so at most one break stands: "Show description
    // automatically" breaks before "automatically" first, and before "description" if the first
    // line is still too wide. The test at > 0 also keeps at - 1 from becoming -1, which Qt would
    // take as the last character and search from the end again.
    for (qsizetype at = text.lastIndexOf(QLatin1Char(' ')); at > 0 && box->sizeHint().width() > width;
         at = text.lastIndexOf(QLatin1Char(' '), at - 1))
        box->setText(text.left(at) + QLatin1Char('\n') + text.mid(at + 1));
    // At least 20 pixels high. With a bottom of 761 and a hint of 34, the box starts at 727.
    const int height = std::max(20, box->sizeHint().height());
    box->setGeometry(left, bottom - height, width, height);
}

bool boolSetting(const char* key)
{
    // A key that was not saved yet reads as true, so both automatic displays are on until the user
    // turns them off.
    return QOV_ztnv7::CSettings().value(settingKey(key), true).toBool();
}

QIcon stateIcon(const QString& normal, const QString& active, const QString& selected, bool disabledToo)
{
    QIcon icon;
    // Without a picture of its own for the disabled state, Qt derives a greyed one from the normal
    // picture; disabledToo prevents that.
    icon.addFile(normal, QSize(), QIcon::Normal);
    if (disabledToo)
        icon.addFile(normal, QSize(), QIcon::Disabled);
    icon.addFile(active, QSize(), QIcon::Active);
    icon.addFile(selected, QSize(), QIcon::Selected);
    return icon;
}

QIcon arrowIcon(const char* side)
{
    // "left" gives ":/icons/arrows/left-icon-default.svg" and its hover and pressed variants.
    const QString base = QStringLiteral(":/icons/arrows/%1-icon-").arg(QLatin1String(side));
    return stateIcon(base + QStringLiteral("default.svg"), base + QStringLiteral("hover.svg"),
                     base + QStringLiteral("onpressed.svg"), true);
}

QIcon closeIcon()
{
    const QString base = QStringLiteral(":/icons/PresetInfo/close-icon-");
    return stateIcon(base + QStringLiteral("default.svg"), base + QStringLiteral("hover.svg"),
                     base + QStringLiteral("onpressed.svg"), true);
}

// The program's flat tool button: its picture changes under the pointer
// and while pressed. `iconSide` is the size its pictures are drawn for.
CVQ5ToolButton* toolButton(const QString& name, const QString& toolTip, const QIcon& icon, int iconSide,
                           QWidget* parent)
{
    auto* button = new CVQ5ToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

CVQ5ToolButton* closeButton(const QString& name, QWidget* parent)
{
    CVQ5ToolButton* button = toolButton(name, QString(), closeIcon(), kCloseIconSide, parent);
    button->setText(tr("Close"));
    // Puts the cross to the right of the word, as the icon otherwise leads the text.
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

QTextEdit* htmlView(const QString& name, QWidget* parent)
{
    auto* view = new QTextEdit(parent);
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setCursor(Qt::ArrowCursor);
    view->setUndoRedoEnabled(false);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    // The width is fixed from the start so that the text wraps as it will be shown;
    // updateInternalContent takes the view's height from the wrapped document.
    view->setFixedWidth(kContentWidth);
    // With a margin the document would be taller than its text and the gaps computed in
    // updateInternalContent would grow.
    view->document()->setDocumentMargin(0);
    return view;
}

// A bottom bar: previous, next, a stretch and the close button.
QWidget* bottomBar(const QString& name, const QString& previous, const QString& next, const QString& close,
                   QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The buttons are not returned. Callers find them by object name, so a name passed here has to
    // match the one searched for later.
    layout->addWidget(toolButton(previous, tr("Previous preset"), arrowIcon("left"), kArrowIconSide, bar));
    layout->addWidget(toolButton(next, tr("Next preset"), arrowIcon("right"), kArrowIconSide, bar));
    layout->addStretch();
    layout->addWidget(closeButton(close, bar));
    return bar;
}

// The file-name characters a preset name may hold (no path separators,
// wildcards, quotes or control characters), at most kNameMaxLength of them.
QRegularExpression presetNameExpression()
{
    // The lower bound 0 lets the user clear the field while typing; an empty name is stopped by
    // onPresetNameChanged, which disables Ok.
    return QRegularExpression(QStringLiteral("^[^\\\\/:\\*\\?\"<>\\|\\a\\n\\r\\t\\v]{0,%1}$").arg(kNameMaxLength));
}

// Gives the preset controller the creator name saved in the panel.
class CSavedCreatorSource final : public IPresetCreatorSource
{
public:
    QString savedCreatorName() const override { return PresetInfoWidget::savedCreatorName(); }
};

} // namespace

// The panel's state and its child widgets. The widgets belong to their Qt parents, so the raw
// pointers are not deleted here.
struct PresetInfoWidget::PresetInfoWidgetData
{
    explicit PresetInfoWidgetData(CPresetInfoManager& store)
        : store(store)
    {
    }

    // Held by reference, so the store must outlive the panel.
    CPresetInfoManager& store;
    // A persistent index follows its row when the model changes and turns invalid when the row or
    // the model goes, which stepToEvent checks.
    QPersistentModelIndex lastHistoryEvent;
    const QStandardItemModel* events = nullptr; // not owned: the time machine's data
    QBrush background{QColor(3, 3, 3, 204), Qt::SolidPattern};
    QPen border{QColor(QStringLiteral("#3B3B3B")), 1, Qt::SolidLine};
    QPen inner{QBrush(QColor(QStringLiteral("#444444"))), 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin};
    QPen history{QColor(QStringLiteral("#999999")), 1, Qt::SolidLine};

    // The form.
    QStackedWidget* swMode = nullptr;
    QWidget* wPageInfo = nullptr;
    QWidget* wPageEdit = nullptr;
    QWidget* wPageHistory = nullptr;
    QTextEdit* teTitle = nullptr;
    QTextEdit* teDescription = nullptr;
    QWidget* wModifyButtonContainer = nullptr;
    CVQ5ToolButton* pbModifyDescription = nullptr;
    QWidget* bottomPanel = nullptr;
    CVQ5ToolButton* pbPrevious = nullptr;
    CVQ5ToolButton* pbNext = nullptr;
    QCheckBox* autoShow = nullptr;
    QLineEdit* lePresetName = nullptr;
    QLineEdit* leCreator = nullptr;
    QLabel* lbCreationYear = nullptr;
    QPlainTextEdit* pteDescription = nullptr;
    QPushButton* pbCancel = nullptr;
    QPushButton* pbOk = nullptr;
    HistoryEventWidget* historyEventWidget = nullptr;
    QLabel* decade = nullptr;
    QCheckBox* autoShowHistoryEvent = nullptr;
    QWidget* bottomPanelHistory = nullptr;

    QString currentPresetId;
    // The mode pushed last, or -1 when the panel is closed. popMode leaves it alone, so it can
    // differ from the top of the stack for a moment.
    int currentMode = -1;
    // The opened pages from oldest to newest. pushMode keeps each mode in it at most once.
    QList<int> modes;
    // The card and name as the edit page received them; processOk compares against these to find
    // what the user changed.
    QString initialCreator;
    QString initialDescription;
    QString initialName;
    // The translated label text with its "%1", kept because the label itself gets overwritten with
    // a year.
    QString creationYearTemplate;
    FilmNameFunction filmName;
    QPropertyAnimation* animation = nullptr;
    // The x position of the panel when no slide is running; slides start or end here.
    int restX = 0;
    // Direction of the current slide, which tells onAnimationFinished whether to hide the panel.
    bool hiding = false;
};

PresetInfoWidget::PresetInfoWidget(QWidget* parent)
    : PresetInfoWidget(Singleton<CPresetInfoManager>::instance(), parent)
{
}

PresetInfoWidget::PresetInfoWidget(CPresetInfoManager& store, QWidget* parent)
    : QWidget(parent)
    , m_data(std::make_unique<PresetInfoWidgetData>(store))
{
    // Hidden until a request slides it in; animatedShow returns early for a visible panel.
    setVisible(false);
    // Has to come first: the connections below use the widgets it creates, some of them found by
    // object name.
    buildForm();
    initConnections();
    initEditConnections();
    connect(findChild<CVQ5ToolButton*>(QStringLiteral("pbNextHistory")), &QAbstractButton::clicked, this,
            &PresetInfoWidget::requestNextDecade);
    connect(findChild<CVQ5ToolButton*>(QStringLiteral("pbPreviousHistory")), &QAbstractButton::clicked, this,
            &PresetInfoWidget::requestPreviousDecade);
    connect(m_data->historyEventWidget, &HistoryEventWidget::historyItemClicked, this,
            &PresetInfoWidget::onHistoryItemClicked);
    for (const char* name : {"closeButton", "closeButtonHistory"}) {
        connect(findChild<CVQ5ToolButton*>(QLatin1String(name)), &QAbstractButton::clicked, this,
                &PresetInfoWidget::animatedHide);
    }
}

PresetInfoWidget::~PresetInfoWidget()
{
    // Focus moves while the child widgets are destroyed, after this part of
    // the object is gone: the slot must not be called then.
    disconnect(qApp, &QApplication::focusChanged, this, &PresetInfoWidget::onGlobalFocusChanged);
}

void PresetInfoWidget::buildForm()
{
    PresetInfoWidgetData& d = *m_data;
    setObjectName(QStringLiteral("PresetInfoWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kPanelWidth, 766);
    setMinimumSize(kPanelWidth, 0);
    setMaximumWidth(kPanelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    d.swMode = new QStackedWidget(this);
    d.swMode->setObjectName(QStringLiteral("swMode"));
    outer->addWidget(d.swMode);

    // Information page: children placed by updateInternalContent.
    d.wPageInfo = new QWidget(d.swMode);
    d.wPageInfo->setObjectName(QStringLiteral("wPageInfo"));
    d.teTitle = htmlView(QStringLiteral("teTitle"), d.wPageInfo);
    d.teDescription = htmlView(QStringLiteral("teDescription"), d.wPageInfo);
    // A long description scrolls, while the title view gets the full height of its text.
    d.teDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d.wModifyButtonContainer = new QWidget(d.wPageInfo);
    d.wModifyButtonContainer->setObjectName(QStringLiteral("wModifyButtonContainer"));
    auto* modifyLayout = new QHBoxLayout(d.wModifyButtonContainer);
    modifyLayout->setSpacing(0);
    modifyLayout->setContentsMargins(0, 0, 0, 0);
    const QString modifyBase = QStringLiteral(":/icons/PresetInfo/modify-descript-");
    d.pbModifyDescription =
        toolButton(QStringLiteral("pbModifyDescription"), QString(),
                   stateIcon(modifyBase + QStringLiteral("default.svg"), modifyBase + QStringLiteral("hover.svg"),
                             modifyBase + QStringLiteral("hover.svg"), false),
                   kModifyIconSide, d.wModifyButtonContainer);
    d.pbModifyDescription->setText(tr("Modify description"));
    d.pbModifyDescription->setSpacing(5);
    d.pbModifyDescription->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    modifyLayout->addWidget(d.pbModifyDescription);
    modifyLayout->addStretch();
    d.bottomPanel = bottomBar(QStringLiteral("bottomPanel"), QStringLiteral("pbPrevious"), QStringLiteral("pbNext"),
                              QStringLiteral("closeButton"), d.wPageInfo);
    d.pbPrevious = d.bottomPanel->findChild<CVQ5ToolButton*>(QStringLiteral("pbPrevious"));
    d.pbNext = d.bottomPanel->findChild<CVQ5ToolButton*>(QStringLiteral("pbNext"));
    d.autoShow = new QCheckBox(tr("Show description automatically"), d.wPageInfo);
    d.autoShow->setObjectName(QStringLiteral("autoShow"));
    d.swMode->addWidget(d.wPageInfo);

    // Edit page.
    d.wPageEdit = new QWidget(d.swMode);
    d.wPageEdit->setObjectName(QStringLiteral("wPageEdit"));
    auto* edit = new QVBoxLayout(d.wPageEdit);
    edit->setSpacing(0);
    edit->setContentsMargins(15, 80, 15, 5);
    d.lePresetName = new QLineEdit(d.wPageEdit);
    d.lePresetName->setObjectName(QStringLiteral("lePresetName"));
    edit->addWidget(d.lePresetName);
    edit->addSpacing(15);
    auto* card = new QVBoxLayout;
    card->setSpacing(5);
    auto* creatorRow = new QHBoxLayout;
    auto* lbCreator = new QLabel(tr("Creator:"), d.wPageEdit);
    lbCreator->setObjectName(QStringLiteral("lbCreator"));
    lbCreator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d.leCreator = new QLineEdit(d.wPageEdit);
    d.leCreator->setObjectName(QStringLiteral("leCreator"));
    d.leCreator->setMaxLength(kCreatorMaxLength);
    creatorRow->addWidget(lbCreator);
    creatorRow->addWidget(d.leCreator);
    card->addLayout(creatorRow);
    auto* lbPresetType = new QLabel(tr("Type: Custom preset"), d.wPageEdit);
    lbPresetType->setObjectName(QStringLiteral("lbPresetType"));
    card->addWidget(lbPresetType);
    // The "%1" is left in on purpose; initEditConnections saves this text as the template for the
    // year.
    d.lbCreationYear = new QLabel(tr("Creation year: %1"), d.wPageEdit);
    d.lbCreationYear->setObjectName(QStringLiteral("lbCreationYear"));
    card->addWidget(d.lbCreationYear);
    auto* lbYearDiscontinued = new QLabel(tr("Year discontinued: Still available"), d.wPageEdit);
    lbYearDiscontinued->setObjectName(QStringLiteral("lbYearDiscontinued"));
    card->addWidget(lbYearDiscontinued);
    edit->addLayout(card);
    edit->addSpacing(10);
    auto* border = new QWidget(d.wPageEdit);
    border->setObjectName(QStringLiteral("presetDescriptionBorder"));
    // The style sheet draws the field's frame on it.
    border->setAttribute(Qt::WA_StyledBackground);
    border->setFixedHeight(370);
    border->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* borderLayout = new QVBoxLayout(border);
    borderLayout->setSpacing(0);
    borderLayout->setContentsMargins(1, 4, 1, 1);
    d.pteDescription = new QPlainTextEdit(border);
    d.pteDescription->setObjectName(QStringLiteral("pteDescription"));
    d.pteDescription->setFrameShape(QFrame::NoFrame);
    d.pteDescription->setLineWidth(0);
    d.pteDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d.pteDescription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    borderLayout->addWidget(d.pteDescription);
    edit->addWidget(border);
    edit->addSpacing(5);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch();
    d.pbCancel = new QPushButton(tr("Cancel"), d.wPageEdit);
    d.pbCancel->setObjectName(QStringLiteral("pbCancel"));
    d.pbCancel->setFixedHeight(30);
    d.pbOk = new QPushButton(tr("Ok"), d.wPageEdit);
    d.pbOk->setObjectName(QStringLiteral("pbOk"));
    d.pbOk->setFixedHeight(30);
    d.pbOk->setDefault(true);
    // The name field starts empty, and its first non-empty text enables the button through
    // onPresetNameChanged.
    d.pbOk->setEnabled(false);
    buttons->addWidget(d.pbCancel);
    buttons->addWidget(d.pbOk);
    edit->addLayout(buttons);
    edit->addStretch();
    d.swMode->addWidget(d.wPageEdit);

    // History page: children placed by updateInternalContent.
    d.wPageHistory = new QWidget(d.swMode);
    d.wPageHistory->setObjectName(QStringLiteral("wPageHistory"));
    d.historyEventWidget = new HistoryEventWidget(d.wPageHistory);
    d.historyEventWidget->setObjectName(QStringLiteral("historyEventWidget"));
    d.historyEventWidget->setFrameShape(QFrame::NoFrame);
    d.historyEventWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d.historyEventWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d.historyEventWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A first text only; updateHistoryEvents puts in the name of the decade shown.
    d.decade = new QLabel(QStringLiteral("1950's"), d.wPageHistory);
    d.decade->setObjectName(QStringLiteral("decade"));
    d.decade->setMinimumSize(100, 35);
    d.autoShowHistoryEvent = new QCheckBox(tr("Show Time Machine description automatically"), d.wPageHistory);
    d.autoShowHistoryEvent->setObjectName(QStringLiteral("autoShowHistoryEvent"));
    d.bottomPanelHistory = bottomBar(QStringLiteral("bottomPanelHistory"), QStringLiteral("pbPreviousHistory"),
                                     QStringLiteral("pbNextHistory"), QStringLiteral("closeButtonHistory"),
                                     d.wPageHistory);
    d.swMode->addWidget(d.wPageHistory);
    d.swMode->setCurrentIndex(0);
}

void PresetInfoWidget::initConnections()
{
    PresetInfoWidgetData& d = *m_data;
    connect(d.pbModifyDescription, &QAbstractButton::clicked, this, &PresetInfoWidget::onModifyRequest);
    connect(d.pbPrevious, &QAbstractButton::clicked, this, &PresetInfoWidget::requestApplyPreviousPreset);
    connect(d.pbNext, &QAbstractButton::clicked, this, &PresetInfoWidget::requestApplyNextPreset);
    for (QTextEdit* view : {d.teTitle, d.teDescription}) {
        // New HTML of another height moves everything below it. This connection is why onChanged
        // can set the texts without placing the widgets itself.
        connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &PresetInfoWidget::updateInternalContent);
    }
    connect(&d.store, &CPresetInfoManager::changed, this, &PresetInfoWidget::onChanged);
    // The boxes are set before toggled is connected, so loading the settings does not write them
    // back.
    d.autoShow->setChecked(boolSetting(ApplicationSettingsKeys::kShowPresetInfo));
    d.autoShowHistoryEvent->setChecked(boolSetting(ApplicationSettingsKeys::kShowHistoricalInfo));
    connect(d.autoShow, &QCheckBox::toggled, this, &PresetInfoWidget::onAutoShowPresetInfoChanged);
    connect(d.autoShowHistoryEvent, &QCheckBox::toggled, this, &PresetInfoWidget::onAutoShowHistoricalInfoChanged);
    // The cast gives null for a missing notificator or one of another type; the boxes then just
    // don't follow changes made elsewhere.
    if (auto* notificator =
            qobject_cast<QOV_ztnv7::SettingsChangeNotificator*>(QOV_ztnv7::CSettings::getNotificator())) {
        // This closes a circle: a box writes its setting, and the change comes back to the box. It
        // ends there, since setChecked with an unchanged state emits no toggled.
        connect(notificator, &QOV_ztnv7::SettingsChangeNotificator::settingsValueChanged, this,
                &PresetInfoWidget::onSettingsValueChanged);
    }
}

void PresetInfoWidget::initEditConnections()
{
    PresetInfoWidgetData& d = *m_data;
    connect(d.lePresetName, &QLineEdit::textChanged, this, &PresetInfoWidget::onPresetNameChanged);
    connect(d.pbOk, &QPushButton::clicked, this, &PresetInfoWidget::onSaveClicked);
    connect(d.pbCancel, &QPushButton::clicked, this, &PresetInfoWidget::onCancelClicked);
    // The page is no dialog, so its default button takes no Return by
    // itself: Return in the name or the creator presses Ok (a description
    // takes Return as a new line).
    for (QLineEdit* field : {d.lePresetName, d.leCreator}) {
        connect(field, &QLineEdit::returnPressed, this, [ok = d.pbOk] {
            // A programmatic click needs the same conditions as one by mouse, so Return does
            // nothing while the name is empty.
            if (ok->isEnabled() && ok->isVisible())
                ok->click();
        });
    }
    connect(qApp, &QApplication::focusChanged, this, &PresetInfoWidget::onGlobalFocusChanged);
    // Must be read before the first switchToEdit, which replaces the "%1" in the label with a
    // year.
    d.creationYearTemplate = d.lbCreationYear->text();
}

int PresetInfoWidget::horizontalTranslation() const
{
    return x();
}

void PresetInfoWidget::setHorizontalTranslation(int x)
{
    // Moves the panel sideways only. The slide animation calls this for each step through the
    // property "horizontalTranslation".
    setGeometry(x, y(), width(), height());
}

void PresetInfoWidget::setFilmNameProvider(const FilmNameFunction& filmName)
{
    // Already listed events keep their buttons; the function is used from the next
    // updateHistoryEvents on.
    m_data->filmName = filmName;
}

HistoryEventWidget* PresetInfoWidget::historyEventWidget() const
{
    return m_data->historyEventWidget;
}

QString PresetInfoWidget::savedCreatorName()
{
    return PresetConverter::savedCreatorName();
}

void PresetInfoWidget::closeAllModes()
{
    // Closes at once, without a slide. A slide stopped midway emits no finished signal, so the
    // work of onAnimationFinished, moving back to restX and clearing preset and mode, is done
    // here.
    PresetInfoWidgetData& d = *m_data;
    d.modes.clear();
    if (d.animation && d.animation->state() == QAbstractAnimation::Running) {
        d.animation->stop();
        setHorizontalTranslation(d.restX);
    }
    d.hiding = false;
    hide();
    d.currentPresetId.clear();
    d.currentMode = -1;
}

bool PresetInfoWidget::isInfoShown() const
{
    // True for the edit page as well, as each mode but HistoryMode counts. Once the last mode is
    // popped it is false, even while the panel is still sliding out.
    return isVisible() && !m_data->modes.isEmpty() && m_data->modes.last() != HistoryMode;
}

int PresetInfoWidget::currentMode() const
{
    return m_data->currentMode;
}

QList<int> PresetInfoWidget::modeStack() const
{
    return m_data->modes;
}

QString PresetInfoWidget::currentPresetId() const
{
    return m_data->currentPresetId;
}

void PresetInfoWidget::pushMode(int mode)
{
    // A page that is opened again moves to the top instead of being stacked twice: [InfoMode,
    // HistoryMode] with InfoMode pushed becomes [HistoryMode, InfoMode].
    m_data->modes.removeAll(mode);
    m_data->modes.append(mode);
    m_data->currentMode = mode;
}

int PresetInfoWidget::popMode()
{
    // Leaves currentMode and the visible page as they are; the caller pushes the next mode or
    // closes the panel.
    return m_data->modes.isEmpty() ? -1 : m_data->modes.takeLast();
}

void PresetInfoWidget::showPresetInfo(const QString& id)
{
    PresetInfoWidgetData& d = *m_data;
    // A preset lacking a title or a description has nothing to show. An open information or edit
    // page is then closed in favour of the one below, and a closed panel stays closed.
    if (!id.isEmpty() && d.store.hasPresetInfo(id)) {
        d.swMode->setCurrentWidget(d.wPageInfo);
        pushMode(InfoMode);
        // Set before the texts, because setHtml can trigger updateInternalContent, which asks
        // whether this preset is a custom one.
        d.currentPresetId = id;
        d.wModifyButtonContainer->setVisible(d.store.isCustomPreset(id));
        d.teTitle->setHtml(d.store.presetTitle(id));
        d.teDescription->setHtml(d.store.presetDescription(id));
        // Needed besides the documents' size signal: two presets with equally tall texts send
        // none, yet a custom one needs room for the modify button.
        updateInternalContent();
        emit requestUpdateGeometry();
    } else if (isInfoShown()) {
        restorePreviousMode();
    }
}

void PresetInfoWidget::onCurrentPresetChanged(const QString& presetId)
{
    // Follows the selection only while preset information is open, so choosing a preset neither
    // opens the panel nor disturbs the history page.
    if (isInfoShown() && presetId != m_data->currentPresetId)
        showPresetInfo(presetId);
}

void PresetInfoWidget::showRequest(const QString& id)
{
    // The same request acts as a switch: asking again for the preset already shown closes its
    // page.
    if (isInfoShown() && id == m_data->currentPresetId) {
        restorePreviousMode();
        return;
    }
    showPresetInfo(id);
    // showPresetInfo does nothing or steps back for a preset without texts, and the panel must not
    // slide in for it.
    if (m_data->store.hasTitle(id) && m_data->store.hasDescription(id))
        animatedShow(true);
}

void PresetInfoWidget::showRequestIfHidden(const QString& id)
{
    if (!isInfoShown())
        showRequest(id);
}

void PresetInfoWidget::onChanged(const QString& id)
{
    // Another preset's new texts are not needed now; showPresetInfo reads them from the store when
    // that preset is shown.
    if (isHidden() || id != m_data->currentPresetId)
        return;
    m_data->teTitle->setHtml(m_data->store.presetTitle(id));
    m_data->teDescription->setHtml(m_data->store.presetDescription(id));
}

void PresetInfoWidget::enableSelectPresetInfo(bool enablePrevious, bool enableNext)
{
    m_data->pbPrevious->setVisible(enablePrevious);
    m_data->pbNext->setVisible(enableNext);
}

void PresetInfoWidget::restorePreviousMode()
{
    // The first pop drops the page being closed. With [InfoMode, ModifyMode] this leaves
    // [InfoMode]; with [InfoMode] alone the stack is empty and the panel slides out.
    popMode();
    if (m_data->modes.isEmpty()) {
        animatedShow(false);
        return;
    }
    // The second pop takes the page to return to, and its case pushes it again, which also brings
    // currentMode in line with the page shown.
    switch (popMode()) {
    case InfoMode:
        m_data->swMode->setCurrentWidget(m_data->wPageInfo);
        pushMode(InfoMode);
        break;
    case CreateMode:
        showCreateMode();
        break;
    case ModifyMode:
        onModifyRequest();
        break;
    case HistoryMode:
        m_data->swMode->setCurrentWidget(m_data->wPageHistory);
        pushMode(HistoryMode);
        break;
    default:
        animatedShow(false);
        break;
    }
}

void PresetInfoWidget::animatedHide()
{
    restorePreviousMode();
}

void PresetInfoWidget::switchToEdit(const QString& name, const PresetIdCard& card, int mode)
{
    // Only these two modes are understood by processOk, which would otherwise not know which
    // signal to send.
    ASSERT_X_RETURN(mode == CreateMode || mode == ModifyMode, "Bug!!!");
    PresetInfoWidgetData& d = *m_data;
    // The values of the card itself are kept, not those put into the fields: if the card has no
    // creator and the saved name is filled in, saving counts as a change of the card.
    d.initialName = name;
    d.initialCreator = card.creator;
    d.initialDescription = card.description;
    d.swMode->setCurrentWidget(d.wPageEdit);
    pushMode(mode);
    d.lePresetName->setFocus();
    // Created on first use and owned by the field, so later openings reuse it.
    if (!d.lePresetName->validator())
        d.lePresetName->setValidator(new QRegularExpressionValidator(presetNameExpression(), d.lePresetName));
    d.leCreator->setText(card.creator.isEmpty() ? savedCreatorName() : card.creator);
    d.pteDescription->setPlainText(card.description);
    // A changed text reaches onPresetNameChanged, which sets the state of Ok for the new preset.
    d.lePresetName->setText(name);
    d.lbCreationYear->setText(d.creationYearTemplate.arg(card.date.toString(QStringLiteral("yyyy"))));
}

void PresetInfoWidget::showCreateMode(const QString& presetName, const QString& creator)
{
    PresetIdCard card;
    card.creator = creator;
    // Supplies the year in the form; processOk builds its own card and leaves the date unset.
    card.date = QDateTime::currentDateTimeUtc();
    switchToEdit(presetName, card, CreateMode);
    // With the suggested name selected, typing replaces it.
    m_data->lePresetName->selectAll();
    emit requestUpdateGeometry();
    animatedShow(true);
}

void PresetInfoWidget::onModifyRequest()
{
    // Sent before the file is opened, so a directly connected slot has finished by the time the
    // card is read.
    emit presetAboutToBeModified();
    const QString& id = m_data->currentPresetId;
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    const QString path = CPresetUtils::getCustomPresetFilePath(id);
    QFile file(path);
    // The current page stays when the preset has no file or the file can't be read, as the mode is
    // not pushed before the card is available.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString name = CPresetUtils::customPresetNameById(id);
    ASSERT_X_RETURN(!name.isEmpty(), "Bug!!!");
    // Checked before reading, so at most 4 * 1024 * 1024 = 4194304 bytes are loaded; a bigger file
    // leaves the page as it is.
    ASSERT_X_RETURN(file.size() <= kMaxPresetFileBytes, "preset file too large for its card: " << path);
    const QString xml = QString::fromUtf8(file.read(kMaxPresetFileBytes));
    ASSERT_X_RETURN(!xml.isEmpty(), "Bug!!!");
    switchToEdit(name, CPresetUtils::presetIdCard(xml), ModifyMode);
}

void PresetInfoWidget::onPresetNameChanged(const QString& text)
{
    m_data->pbOk->setEnabled(!text.isEmpty());
}

void PresetInfoWidget::onGlobalFocusChanged(QWidget* /*old*/, QWidget* current)
{
    // "Me" is the name used for an empty creator, so it is selected to be typed over. The
    // selection is queued because the mouse press that gives the field its focus goes on to place
    // the cursor and would undo it.
    if (current == m_data->leCreator && m_data->leCreator->text() == tr("Me"))
        QMetaObject::invokeMethod(m_data->leCreator, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void PresetInfoWidget::onSyncTitleChanged(const QString& txt, const QString& id, bool editorDestroyed)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    // The name is being edited in a second place; its text is taken over only if the form is open
    // for that same preset.
    if (m_data->currentMode != ModifyMode || id != m_data->currentPresetId)
        return;
    m_data->lePresetName->setText(txt);
    // The last text of the other editor becomes the starting name, so processOk sees a rename only
    // if the name is changed again here.
    if (editorDestroyed)
        m_data->initialName = txt;
}

void PresetInfoWidget::onCancelClicked()
{
    restorePreviousMode();
}

void PresetInfoWidget::onSaveClicked()
{
    processOk();
}

void PresetInfoWidget::processOk()
{
    PresetInfoWidgetData& d = *m_data;
    const QString me = tr("Me");
    const QString creator = d.leCreator->displayText();
    QOV_ztnv7::CSettings settings;
    const QString creatorKey = settingKey(FilmStripSettingsKeys::kPresetInfoCreator);
    // An empty creator forgets the saved name, "Me" leaves the saved one untouched, and any other
    // text becomes the name offered for the next preset.
    if (creator.isEmpty())
        settings.remove(creatorKey);
    else if (creator != me)
        settings.setValue(creatorKey, creator);

    PresetIdCard card;
    // An empty field is stored in the card as "Me", though it removes the saved name above.
    card.creator = creator.isEmpty() ? me : creator;
    card.description = d.pteDescription->toPlainText();
    const QString name = d.lePresetName->text();

    switch (d.currentMode) {
    case CreateMode:
        // With automatic display off and no preset shown before, the form was opened just for this
        // creation. If it is the only mode, this empties the stack and starts the slide out; the
        // pop below then finds nothing, which popMode allows.
        if (!boolSetting(ApplicationSettingsKeys::kShowPresetInfo) && d.currentPresetId.isEmpty())
            restorePreviousMode();
        // Popped before the signal, so slots called directly by it no longer find the form's mode
        // on the stack.
        popMode();
        emit createPreset(name, card, nullptr);
        break;
    case ModifyMode:
        // Card and name are compared separately, as each has its own signal: a new description
        // alone sends no rename. If both changed, the card goes first, already with the new name,
        // and the rename follows with the old one.
        if (card.creator != d.initialCreator || card.description != d.initialDescription) {
            popMode();
            emit modifyPresetCard(d.currentPresetId, name, card);
        }
        if (name != d.initialName) {
            popMode();
            emit renamePreset(d.currentPresetId, name, d.initialName);
        }
        break;
    default:
        ASSERT_X_RETURN(false, "Preset edit mode is is undefined!!!");
    }
    d.swMode->setCurrentWidget(d.wPageInfo);
    pushMode(InfoMode);
}

void PresetInfoWidget::showHistoryEvents(const QModelIndex& index)
{
    // The check box decides here whether the page opens by itself; updateHistoryEvents doesn't ask
    // it and also refreshes a page that is not in front.
    if (!index.isValid() || !m_data->autoShowHistoryEvent->isChecked())
        return;
    m_data->swMode->setCurrentWidget(m_data->wPageHistory);
    // The mode comes before the slide because paintEvent draws the history page differently from
    // the others.
    pushMode(HistoryMode);
    updateHistoryEvents(index);
    animatedShow(true);
}

void PresetInfoWidget::updateHistoryEvents(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    PresetInfoWidgetData& d = *m_data;
    // The decade's row carries its events model as a QObject pointer. A missing or different
    // object casts to null, which stepToEvent takes as a decade without events.
    d.events = qobject_cast<const QStandardItemModel*>(index.data(kDecadeEventsRole).value<QObject*>());
    d.historyEventWidget->setEvents(d.events, d.filmName);
    d.decade->setText(index.data(kDecadeNameRole).toString());
    updateInternalContent();
    emit requestUpdateGeometry();
}

void PresetInfoWidget::onHideHistoryInfoRequest()
{
    // Raising the history to the top first makes this work wherever it lies in the stack:
    // [HistoryMode, InfoMode] becomes [InfoMode, HistoryMode], and the restore leaves [InfoMode]
    // on show.
    pushMode(HistoryMode);
    restorePreviousMode();
}

void PresetInfoWidget::onHistoryItemClicked(const QModelIndex& index)
{
    // The starting point for stepToEvent, which refuses to step before an event was clicked.
    m_data->lastHistoryEvent = index;
}

void PresetInfoWidget::onPrevImageClicked()
{
    stepToEvent(false);
}

void PresetInfoWidget::onNextImageClicked()
{
    stepToEvent(true);
}

void PresetInfoWidget::stepToEvent(bool forward)
{
    PresetInfoWidgetData& d = *m_data;
    ASSERT_X_RETURN(d.lastHistoryEvent.isValid(), "No image has been open");
    const QAbstractItemModel* model = d.lastHistoryEvent.model();
    // Row 4 of 5 stepped forward gives 5, and row 0 stepped back gives -1; both are outside the
    // model and lead into the neighbouring decade.
    int target = d.lastHistoryEvent.row() + (forward ? 1 : -1);
    if (target < 0 || target >= model->rowCount()) {
        // The decades list makes the neighbouring decade current, and so fills
        // the list, before the emission returns.
        if (forward)
            emit requestNextDecade();
        else
            emit requestPreviousDecade();
        // Read again after the signal, since updateHistoryEvents has put in the new decade's model
        // by then; the model of the old index would give the wrong rows.
        model = d.events;
        // A decade without events has nothing to step to.
        if (!model || model->rowCount() == 0)
            return;
        // Going forward enters the next decade at its first event, going back enters the previous
        // one at its last, so the events run on in order.
        target = forward ? 0 : model->rowCount() - 1;
    }
    // The list holds one row per event, so the model's row number also finds the item.
    QListWidgetItem* item = d.historyEventWidget->item(target);
    auto* widget = item ? qobject_cast<HistoryEventWidgetItem*>(d.historyEventWidget->itemWidget(item)) : nullptr;
    ASSERT_X_RETURN(widget, "No image has been open");
    // The signals of the event's widget and of the list are emitted in place of a mouse click, so
    // their listeners open the event as usual.
    emit widget->itemClicked(model->index(target, 0));
    emit d.historyEventWidget->itemClicked(item);
}

void PresetInfoWidget::onAutoShowPresetInfoChanged(bool show)
{
    QOV_ztnv7::CSettings().setValue(settingKey(ApplicationSettingsKeys::kShowPresetInfo), show);
}

void PresetInfoWidget::onAutoShowHistoricalInfoChanged(bool show)
{
    QOV_ztnv7::CSettings().setValue(settingKey(ApplicationSettingsKeys::kShowHistoricalInfo), show);
}

void PresetInfoWidget::onSettingsValueChanged(const QString& key)
{
    if (key == settingKey(ApplicationSettingsKeys::kShowPresetInfo))
        m_data->autoShow->setChecked(boolSetting(ApplicationSettingsKeys::kShowPresetInfo));
    else if (key == settingKey(ApplicationSettingsKeys::kShowHistoricalInfo))
        m_data->autoShowHistoryEvent->setChecked(boolSetting(ApplicationSettingsKeys::kShowHistoricalInfo));
}

void PresetInfoWidget::animatedShow(bool bShow)
{
    // A visible panel has just had its page exchanged and needs no slide.
    if (isVisible() && bShow)
        return;
    PresetInfoWidgetData& d = *m_data;
    // Created at the first slide and owned by the panel, then reused for both directions.
    if (!d.animation) {
        d.animation = new QPropertyAnimation(this, "horizontalTranslation", this);
        d.animation->setDuration(kSlideMs);
        d.animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(d.animation, &QPropertyAnimation::finished, this, &PresetInfoWidget::onAnimationFinished);
    }
    // An interrupted slide starts again from the place where the panel rests.
    if (d.animation->state() != QAbstractAnimation::Running)
        d.restX = x();
    // Comes after the state check above, which would otherwise no longer see the interrupted slide
    // and take a position halfway as the resting place.
    d.animation->stop();
    d.hiding = !bShow;
    // With a width of 280 and a resting place of 0, showing runs from -280 to 0 and hiding from 0
    // to -280.
    d.animation->setStartValue(bShow ? d.restX - width() : d.restX);
    d.animation->setEndValue(bShow ? d.restX : d.restX - width());
    if (bShow) {
        emit requestUpdateGeometry();
        show();
    }
    d.animation->start();
}

void PresetInfoWidget::onAnimationFinished()
{
    PresetInfoWidgetData& d = *m_data;
    if (d.hiding) {
        // Hidden first, then moved, or the panel would flash up at its resting place.
        hide();
        setHorizontalTranslation(d.restX); // back at its place for the next slide
    }
    // Preset and mode are kept until the slide has ended, so the panel goes on painting and
    // placing its content properly while it moves out.
    if (!isVisible()) {
        d.currentPresetId.clear();
        d.currentMode = -1;
    }
}

void PresetInfoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bottom bars, the check boxes and the description's limit are measured from the panel's
    // lower edge.
    updateInternalContent();
}

void PresetInfoWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new style sheet or font changes what the texts need.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        updateInternalContent();
}

void PresetInfoWidget::updateInternalContent()
{
    PresetInfoWidgetData& d = *m_data;
    // Is 1 for a custom preset, whose modify button needs 75 more pixels under the description,
    // and 0 otherwise.
    const int e = !d.currentPresetId.isEmpty() && d.store.isCustomPreset(d.currentPresetId) ? 1 : 0;
    const int h = height();
    // The last row inside the rectangle, not the one after it: a top of 100 and a height of 20
    // give 119.
    const auto bottomOf = [](const QRect& r) { return r.top() + r.height() - 1; };

    const int titleHeight = int(d.teTitle->document()->size().height());
    d.teTitle->setGeometry(kContentLeft, 100, kContentWidth, titleHeight);
    d.decade->setGeometry(kContentLeft, 64, kContentWidth, 30);
    // For a title 20 pixels high this is 119 + 25 = 144.
    const int descriptionTop = bottomOf(d.teTitle->geometry()) + 25;
    // The view is as tall as its text, up to a limit. In a panel 766 high the limit is 696, or 621
    // for a custom preset: a text of 200 pixels from 144 ends at 343, and a longer one scrolls.
    const int descriptionBottom = std::min(descriptionTop + int(d.teDescription->document()->size().height()) - 1,
                                           h - 70 - 75 * e);
    // In a very low panel the limit lies above the top; the height is then 0 instead of negative.
    d.teDescription->setGeometry(kContentLeft, descriptionTop, kContentWidth,
                                 std::max(0, descriptionBottom - descriptionTop + 1));
    // The button follows the text. At the limit of 621 it takes the rows 641 to 665, just above
    // the bottom bar at 681.
    if (e == 1) {
        d.wModifyButtonContainer->setGeometry(kContentLeft, bottomOf(d.teDescription->geometry()) + 20,
                                              d.teDescription->width(), 25);
    }
    d.bottomPanel->setGeometry(kContentLeft, h - 85, kContentWidth, 50);
    d.bottomPanelHistory->setGeometry(kContentLeft, h - 85, kContentWidth, 50);
    // The texts are given anew each time, because placeCheckBox puts line breaks into the box's
    // own text.
    placeCheckBox(d.autoShow, tr("Show description automatically"), kContentLeft, h - 5, kContentWidth);
    placeCheckBox(d.autoShowHistoryEvent, tr("Show Time Machine description automatically"), kContentLeft, h - 5,
                  kContentWidth);
    // Read back from the label, as its minimum height of 35 overrides the 30 asked for above: it
    // ends at 98, so the list starts at 113.
    const int listTop = bottomOf(d.decade->geometry()) + 15;
    // Leaves 15 free rows above the bar: in a panel 766 high the bar starts at 681, the list ends
    // at 665 and is 553 high.
    const int listBottom = d.bottomPanelHistory->y() - 16;
    d.historyEventWidget->setGeometry(0, listTop, d.swMode->width(), std::max(0, listBottom - listTop + 1));
}

void PresetInfoWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The brush's alpha of 204 out of 255 lets about a fifth of what lies behind show through.
    painter.fillRect(rect(), m_data->background);
    if (m_data->currentMode == HistoryMode) {
        // The list's geometry is relative to its page, which fills the stack, so the stack's
        // position turns it into panel coordinates.
        const QRect list = m_data->historyEventWidget->geometry().translated(m_data->swMode->pos());
        painter.setPen(m_data->history);
        // One row below the list, since child widgets are painted over their parent and would
        // cover a line inside.
        painter.drawLine(list.left(), list.bottom() + 1, list.right(), list.bottom() + 1);
        return;
    }
    painter.setPen(m_data->border);
    painter.drawLine(rect().topRight(), rect().bottomRight());
    painter.setPen(m_data->inner);
    // A dotted line inside the solid edge: in a panel 280 wide the edge is at x 279 and this one
    // at 274.
    painter.drawLine(rect().right() - 5, rect().top(), rect().right() - 5, rect().bottom());
}

void connectToPresetController(PresetInfoWidget* panel, CPresetController& controller)
{
    // Static, so the pointer handed to the controller stays valid after this function and without
    // any panel.
    static CSavedCreatorSource creatorSource;
    controller.setCreatorNameSource(&creatorSource);
    // The connections end by themselves when the panel or the controller is destroyed. Call this
    // once per pair, as a second call would connect again and each edit would be carried out
    // twice.
    QObject::connect(panel, &PresetInfoWidget::createPreset, &controller, &CPresetController::onAddPreset);
    QObject::connect(panel, &PresetInfoWidget::modifyPresetCard, &controller, &CPresetController::onModifyPresetCard);
    QObject::connect(panel, &PresetInfoWidget::renamePreset, &controller, &CPresetController::renamePreset);
}
