// Usage: batch_demo <seconds a step> <suffix> photo...
// Shows the batch dialog for the photos with the first black-and-white preset
// chosen and JPEG as the format; after one step presses Process, after
// another answers an overwrite question (if one came) with Accept; the
// progress dialog and the summary follow. Quits a few steps after the summary.
// With QOV_DEMO_SUMMARY_PNG set, the summary box is also saved there as it
// paints itself.

#include <storageLocation/processStart.h>
#include <vqStandalone/batchProcessing/standaloneBatchDlg.h>

#include <qovBuildTree.h>

#include <backgroundSaver/backgroundSaver.h>
#include <correctionEngine/CEEngine.h>
#include <storageLocation/storageLocation.h>
#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>
#include <vqPresets/presetUtils.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

template <typename TWidget>
TWidget* shownTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<TWidget*>(widget); typed && typed->isVisible())
            return typed;
    return nullptr;
}

// The first entry of the first black-and-white section of the batch chooser,
// so the result is plainly the look.
QString blackAndWhitePreset()
{
    QStandardItemModel owner;
    const QStandardItemModel* presets = CTintoraModels::batchPresets(&owner);
    for (int row = 0; row < presets->rowCount(); ++row) {
        const QStandardItem* section = presets->item(row);
        const bool blackAndWhite = section->text().contains(QStringLiteral("B&W"))
                                   || section->text().contains(QStringLiteral("black"), Qt::CaseInsensitive);
        if (blackAndWhite && section->rowCount() > 0)
            return section->child(0)->data(CTintoraModels::kIdRole).toString();
    }
    return QString();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("batch_demo"))
        return 1;
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: batch_demo <seconds a step> <suffix> photo...\n");
        return 1;
    }
    const int stepMs = std::max(1, std::atoi(argv[1])) * 1000;
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    QStringList photos;
    for (int i = 3; i < argc; ++i)
        photos << QString::fromLocal8Bit(argv[i]);
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QovBuildTree::qPath(QOV_ENGINE_BIN))))
        return 1;
    CPresetUtils::installPresetLibraryLookup();

    CBackgroundSaver saver{QovBuildTree::qPath(QOV_SAVER_PROGRAM)};
    CStandaloneBatchDlg dialog(&saver, nullptr, photos);
    const QString preset = blackAndWhitePreset();
    if (!dialog.selectPreset(preset))
        std::fprintf(stderr, "batch_demo: the preset %s is not offered\n", qPrintable(preset));
    dialog.findChild<QLineEdit*>(QStringLiteral("suffixLineEdit"))->setText(suffix);
    dialog.show();

    QTimer::singleShot(stepMs, &dialog, [&] {
        QTimer::singleShot(stepMs, &dialog, [] {
            if (auto* question = shownTopLevel<QOV_ztnv7::RewriteConfirmation>())
                question->findChild<QPushButton*>(QStringLiteral("pushButtonAccept"))->click();
        });
        dialog.startProcessing();
    });
    QObject::connect(&dialog, &QDialog::finished, &app, [&] { QTimer::singleShot(stepMs, &app, &QApplication::quit); });
    // The summary is modal inside the run: closed after two steps on screen.
    QTimer summaryWatch;
    int summaryShownMs = 0;
    QObject::connect(&summaryWatch, &QTimer::timeout, &app, [&] {
        QMessageBox* summary = shownTopLevel<QMessageBox>();
        // The box as it paints itself, for screens that do not show it.
        if (summary && summaryShownMs == 0 && qEnvironmentVariableIsSet("QOV_DEMO_SUMMARY_PNG"))
            summary->grab().save(qEnvironmentVariable("QOV_DEMO_SUMMARY_PNG"));
        summaryShownMs = summary ? summaryShownMs + summaryWatch.interval() : 0;
        if (summary && summaryShownMs >= 2 * stepMs)
            summary->button(QMessageBox::Ok)->click();
    });
    summaryWatch.start(100);
    const int code = app.exec();
    std::printf("processed %d, skipped %d, failed %lld (preset %s)\n", dialog.lastSummary().processed,
                dialog.lastSummary().skipped, static_cast<long long>(dialog.lastSummary().failures.size()),
                qPrintable(dialog.presetId()));
    saver.closeDaemon();
    CeUtils::releaseQovEngine();
    return code;
}
