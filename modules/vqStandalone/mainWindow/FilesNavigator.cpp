/*
 * Steps from the opened image to a neighbour in its folder and hands the result over by signal. A
 * step runs in a fixed order: bring the listing to the image's folder and wait, pick a candidate,
 * let the receiver cancel, then emit fileSelected with what is carried over. Candidates come from
 * the live listing, or from the m_folderFiles snapshot when the opened file no longer exists on
 * disk. The position moves only through setOpenedImagePath(), not through the step itself.
 */
#include "FilesNavigator.h"

#include "IFolderListing.h"
#include "IMainWindowSidebar.h"
#include "MainWindowImageInitializer.h"

#include <correctionEngine/CELoader.h>
#include <correctionEngine/presetDictionary.h>
#include <fileBrowser/CompanionFiles.h>
#include <keys/interfaceConstants.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/ProcessEngine.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/wait/operationCompletionWaiter.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

constexpr char kDefaultPresetId[] = "default";
constexpr char kCropAuto[] = "CropAuto";

// The snapshot's entries and the path looked up in it both pass through here, because indexOf()
// compares plain strings: on Windows "C:/a/../b.jpg" and "C:\b.jpg" would otherwise not match.
QString normalizedPath(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool isSameFile(const QString& first, const QString& second)
{
    return QOV_ztnv7::isEqualFileOrDirNames(first, second, QOV_ztnv7::FileManagement::FullPath);
}

// Ends the navigator's wait when the listing reports its end.
class CListingWaiter final : public QOV_ztnv7::COperationCompletionWaiter
{
public:
    CListingWaiter()
        : COperationCompletionWaiter(true)
    {
    }
    void listingFinished() { setOperationCompleted(true); }
};

// Whether a carried settings map changes nothing on the current image, so
// carrying it would only add an undo step. The white balance is never
// carried (the next photo keeps its own), so it does not count.
bool carriesOnlyDefaults(StringsMap settings, IProcessEngine* engine)
{
    auto* processEngine = dynamic_cast<CProcessEngine*>(engine);
    // Without an engine to compare against, the answer is false, so the settings are carried
    // rather than dropped.
    if (!processEngine || !processEngine->jobsPool())
        return false;
    // The map was passed by value, so removing keys leaves the caller's settings, which are
    // carried afterwards, untouched.
    for (const QString& key : CMainWindowImageInitializer::whiteBalanceKeys())
        settings.remove(key);
    StringsMap defaults;
    CPresetUtils::findPresetParams(QString::fromLatin1(kDefaultPresetId), defaults);
    Qov::Dictionary dictionary = CPresetDictionary::convertPresetParamsToDictionary(defaults, settings);
    dictionary = processEngine->jobsPool()->removeDefaultParameters(dictionary);
    // An automatic crop alone is what every image starts with.
    if (dictionary.GetValueForKey(kCropAuto).AsBool())
        dictionary.RemoveValueForKey(kCropAuto);
    return dictionary.IsEmpty();
}

} // namespace

bool isSameFileOrRawPair(const QString& opened, const QString& candidate, bool separateJpeg)
{
    // The flag is negated because it asks to keep the files apart, while the last argument asks to
    // pair them.
    return FileBrowser::isSameOrPairedImage(opened, candidate, !separateJpeg);
}

CMainWindowFilesNavigator::CMainWindowFilesNavigator(IFolderListing* listing, IMainWindowSidebar* sidebar,
                                                     QObject* parent)
    : QObject(parent)
    , m_listing(listing)
    , m_sidebar(sidebar)
    , m_previousFolder(
          QOV_ztnv7::CSettings().value(MainWindowSettingsKeys::kPreviousOpenedImagePath, QString()).toString())
    , m_isSupported([](const QString& path) { return CeUtils::isSupportedForLoading(path, 0); })
{
    // Only the side bar is demanded here; a null listing is tolerated until setListing() supplies
    // one, and the methods that start a walk check for it.
    ASSERT_X(sidebar, "The navigator needs the window's side bar");
}

CMainWindowFilesNavigator::~CMainWindowFilesNavigator()
{
    QOV_ztnv7::CSettings().setValue(MainWindowSettingsKeys::kPreviousOpenedImagePath, openedImageFolder());
}

QString CMainWindowFilesNavigator::openedImageFolder() const
{
    return m_openedImagePath.isEmpty() ? QString() : QFileInfo(m_openedImagePath).absolutePath();
}

void CMainWindowFilesNavigator::setSupportTest(SupportTest test)
{
    ASSERT_X_RETURN(test, "A support test is needed");
    m_isSupported = std::move(test);
}

QString CMainWindowFilesNavigator::folderUnreachableText()
{
    return QCoreApplication::translate("CMainWindowFilesNavigator", "The current folder is no longer reachable.");
}

void CMainWindowFilesNavigator::setOpenedImagePath(const QString& s)
{
    // Setting the same path again keeps the existing snapshot, so it still describes the folder as
    // it was when the image was first set.
    if (isSameFile(s, m_openedImagePath))
        return;
    m_folderFiles.clear();
    if (!s.isEmpty() && m_listing) {
        for (int row = 0; row < m_listing->count(); ++row)
            m_folderFiles.append(normalizedPath(m_listing->filePath(row)));
    }
    // Must run before the assignment below, since openedImageFolder() reads m_openedImagePath.
    // Going from /a/1.jpg to /b/2.jpg leaves /a here; clearing the path afterwards leaves /b.
    if (!m_openedImagePath.isEmpty())
        m_previousFolder = openedImageFolder();
    m_openedImagePath = s;
}

bool CMainWindowFilesNavigator::showOpenedImageFolder()
{
    const QString imageFolder = openedImageFolder();
    const QString shown = m_listing->currentFolder();
    if (!shown.isEmpty() && isSameFile(shown, imageFolder))
        return true;
    // Connected before the listing starts: a listing that ends within
    // showFolder() is not missed. It may also be aborted or never end; the
    // wait blocks user input, so it must end by itself.
    CListingWaiter waiter;
    // The waiter is also the connection's context object, so the connection ends with this local
    // variable and a late signal cannot reach a dead waiter.
    connect(m_listing, &IFolderListing::listingFinished, &waiter, [&waiter] { waiter.listingFinished(); });
    connect(m_listing, &IFolderListing::listingAborted, &waiter,
            &QOV_ztnv7::COperationCompletionWaiter::setOperationFailed);
    // A folder the user did not pick is not stored as the last one.
    m_listing->showFolder(imageFolder, !shown.isEmpty());
    emit listingFolderSet();
    waiter.startWaiting(m_listingTimeoutMs);
    return waiter.isOperationSuccess();
}

void CMainWindowFilesNavigator::onOpenPrevNextFile(bool previous)
{
    ASSERT_X_RETURN(!m_openedImagePath.isEmpty(), "No opened image to step from");
    ASSERT_X_RETURN(m_listing, "No folder listing");
    if (!showOpenedImageFolder()) {
        LOG_W("The folder listing did not end: " << openedImageFolder());
        return;
    }
    // The listing is held by a QPointer and may have been destroyed during the wait, so it is
    // checked a second time.
    if (!m_listing)
        return;
    if (!QDir(m_listing->currentFolder()).exists() || m_listing->count() < 1) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(InterfaceConstants::kProductTitle),
                        folderUnreachableText(), QMessageBox::Ok);
        box.exec();
        emit closeCurrentImage();
        return;
    }
    QPixmap thumbnail;
    QSize originalSize(-1, -1);
    const QString candidate = getPrevNextFile(previous, thumbnail, originalSize);
    // Tested before the save request, so a folder with nothing else to open does not prompt the
    // user for nothing.
    if (candidate.isEmpty() || isSameFile(candidate, m_openedImagePath))
        return;
    bool canceled = false;
    emit savePictureDuringOpeningNewImage(canceled);
    if (canceled)
        return;
    // The carried settings are read only now, after the save request was answered, so they reflect
    // the side bar's state at that point.
    emit fileSelected(candidate, thumbnail, originalSize, carriedOpenInfo());
}

// The choices are ranked: the preset information flag is filled in regardless, a selected preset
// wins over loose settings, and settings are taken only when no preset is selected.
OpenFileExInfo CMainWindowFilesNavigator::carriedOpenInfo() const
{
    OpenFileExInfo info;
    ASSERT_X_RETURN_VALUE(m_sidebar, "No side bar", info);
    info.keepPresetInfo = m_sidebar->isPresetInfoVisible();
    if (!QOV_ztnv7::CSettings()
             .value(CommonSettingsKeys::kKeepImageSettingsWhenNavigating,
                    CommonSettingsKeys::kKeepImageSettingsWhenNavigatingDefault)
             .toBool())
        return info;
    info.presetId = m_sidebar->selectedPresetId();
    if (!info.presetId.isEmpty())
        return info;
    const StringsMap settings = m_sidebar->currentSettings();
    // A switched-off palette's values come along to be shown off there too.
    const StringsMap heldBack = m_sidebar->heldBackSettings();
    // Held-back values justify carrying even when the visible settings equal the defaults; with
    // empty visible settings nothing is carried.
    if (!settings.isEmpty() && (!heldBack.isEmpty() || !carriesOnlyDefaults(settings, m_sidebar->processEngine()))) {
        info.presetParams = settings;
        info.heldBackParams = heldBack;
    }
    return info;
}

QString CMainWindowFilesNavigator::getPrevNextFile(bool previous, QPixmap& thumbnail, QSize& originalSize) const
{
    thumbnail = QPixmap();
    originalSize = QSize(-1, -1);
    ASSERT_X_RETURN_VALUE(!m_openedImagePath.isEmpty(), "No opened image", QString());
    ASSERT_X_RETURN_VALUE(m_listing, "No folder listing", QString());
    const int rows = m_listing->count();
    ASSERT_X_RETURN_VALUE(rows > 0, "The folder listing is empty", QString());
    // On this path the thumbnail stays null and the size (-1, -1), as set above.
    if (!QFile::exists(m_openedImagePath))
        return getPrevNextFileHelperForDeletedFile(previous);

    const bool separateJpeg = QOV_ztnv7::CSettings()
                                  .value(CommonSettingsKeys::kSeparateJpeg, CommonSettingsKeys::kSeparateJpegDefault)
                                  .toBool();
    // The last row that stands for the opened image decides.
    int openedRow = -1;
    // With pairing on, a.jpg opened and rows a.nef, a.jpg, b.jpg, the loop ends on row 1. Next
    // gives b.jpg; previous passes over a.nef as the twin and wraps to b.jpg.
    for (int row = 0; row < rows; ++row) {
        if (isSameFileOrRawPair(m_openedImagePath, m_listing->filePath(row), separateJpeg))
            openedRow = row;
    }
    if (openedRow < 0)
        return QString();
    int row = openedRow;
    QString result;
    do {
        row = previous ? (row == 0 ? rows - 1 : row - 1) : (row + 1 == rows ? 0 : row + 1);
        result = normalizedPath(m_listing->filePath(row));
        // The opened row always meets the loop's condition as its own match, so without this break
        // a folder with no other loadable file would loop forever.
        if (row == openedRow)
            break;
        // The opened image's own twin is no neighbour.
    } while (isSameFileOrRawPair(m_openedImagePath, result, separateJpeg) || !m_isSupported(result));
    thumbnail = m_listing->thumbnail(row);
    originalSize = m_listing->originalSize(row);
    return result;
}

// Dereferences the listing unchecked; the caller has already tested it.
bool CMainWindowFilesNavigator::isShownInFolder(const QString& path) const
{
    for (int row = 0; row < m_listing->count(); ++row) {
        if (isSameFile(path, m_listing->filePath(row)))
            return true;
    }
    return false;
}

QString CMainWindowFilesNavigator::getPrevNextFileHelperForDeletedFile(bool previous) const
{
    if (!m_listing || m_openedImagePath.isEmpty())
        return QString();
    const int count = static_cast<int>(m_folderFiles.size());
    // Gives -1 when the opened file is not in the snapshot. The walk then begins at the last entry
    // for previous or the first for next, and the visit count alone ends it.
    const int start = static_cast<int>(m_folderFiles.indexOf(normalizedPath(m_openedImagePath)));
    int index = start;
    // Each remembered entry once; back at the opened file there is nothing
    // to step to.
    for (int visited = 0; visited < count; ++visited) {
        if (previous)
            index = index <= 0 ? count - 1 : index - 1;
        else
            index = index + 1 >= count ? 0 : index + 1;
        if (index == start)
            return QString();
        // Checked against the live listing, so entries that vanished since are passed over. With
        // a, b, c remembered and b deleted, next tries c, then a, then gives up on reaching b.
        if (isShownInFolder(m_folderFiles.at(index)))
            return m_folderFiles.at(index);
    }
    return QString();
}

void CMainWindowFilesNavigator::refreshThumbnails()
{
    if (m_listing)
        m_listing->refreshThumbnails();
}
