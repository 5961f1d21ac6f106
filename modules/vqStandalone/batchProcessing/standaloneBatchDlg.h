#pragma once

// The batch processing dialog: photos, one preset, JPEG (quality) or TIFF
// (8 or 16 bits), the destination and a suffix. Process names each output
// (batchOutputPaths), asks about outputs that already exist, builds one
// dictionary per photo and hands the whole batch to the background saver,
// which renders it in its own process; the progress dialog runs meanwhile,
// and a summary ends the run and closes this dialog. Nothing is rendered
// here. Main thread.

#include "batchDictionaryBuilder.h"
#include "batchOutputPaths.h"
#include "batchRunTally.h"
#include "batchSummary.h"

#include <interprocessApi/applicationCommands.h>
#include <utilsWidgets/widgets/baseDialog.h>

#include <Qov/Dictionary.h>

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class CBackgroundSaver;
class CIntegerSlider;
class CProgressDlg;
class CTreeComboBox;
class CVQ5ToolButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class CStandaloneBatchDlg : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    // saver: the program's background saver; without one every file fails.
    CStandaloneBatchDlg(CBackgroundSaver* saver, QWidget* parent, const QStringList& files);
    ~CStandaloneBatchDlg() override;

    // The preset's dictionary made ready for the photo at `path`: its kind
    // and description flags from its metadata (no pixels are read).
    static Qov::Dictionary dictionaryForFile(const QString& path, const Qov::Dictionary& presetDictionary);

    // The listed photos, in the list's order.
    QStringList files() const { return m_files; }
    // What the last files given were refused for, one "name: reason" line
    // each (told in a message once the dialog runs); empty when all came in.
    const QStringList& refusedFiles() const { return m_refusedFiles; }
    QString presetId() const { return m_presetId; }
    // Chooses the preset entry with this identifier; false when none has it.
    bool selectPreset(const QString& id);
    // The output rules of the form as it is now.
    SBatchOutputRules outputRules() const;
    // Whether a run is on (the progress dialog is up).
    bool isRunning() const { return m_progressDlg != nullptr; }
    // The summary of the last run.
    const SBatchSummary& lastSummary() const { return m_summary; }

public slots:
    void accept() override;
    void reject() override;
    void startProcessing();

private slots:
    void onAddClicked();
    void onRemoveClicked();
    void onFormatChanged(int index);
    void onOriginalFolderClicked();
    void onOtherFolderClicked();
    void onChangeDestFolderClicked();
    void onCurrentPresetChanged();
    void onFileListSelectionChanged();
    void onFileProcessed(const QString& outputFile, bool success);
    void onFileFailed(const QString& inputFile, ApplicationCommand::SaveErrorCode code);
    void onProcessingFinished();
    void onProcessingCanceled();
    void onDictionariesBuilt(bool complete);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void addFiles(const QStringList& paths);
    void showRefusedFiles();
    void updateControls();
    void updateTiffOptions();
    EBatchFormat currentFormat() const;
    bool prepareBatch();
    void sendToSaver();
    void finishWhenDone();
    void scheduleFinish();
    void showResultMessage();

    QPointer<CBackgroundSaver> m_saver;
    QStringList m_files;
    QStringList m_refusedFiles;
    QString m_lastAddedFile;
    QString m_presetId;

    ApplicationCommand::BatchFilesData m_batchData;
    Qov::Dictionary m_presetDictionary;
    CBatchDictionaryBuilder m_dictionaryBuilder;
    SBatchSummary m_summary;
    CBatchRunTally m_tally;
    int m_skipped = 0;
    // After a cancel, how long the file being written may take to end.
    QTimer m_cancelGrace;
    std::unique_ptr<CProgressDlg> m_progressDlg;
    bool m_canceled = false;
    bool m_finished = false;
    bool m_finishScheduled = false;

    QListWidget* m_fileList = nullptr;
    CVQ5ToolButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    CTreeComboBox* m_presetCombo = nullptr;
    QComboBox* m_formatCombo = nullptr;
    QLabel* m_tuningLabel = nullptr;
    QStackedWidget* m_formatParams = nullptr;
    CIntegerSlider* m_qualitySlider = nullptr;
    QRadioButton* m_tiff8Bits = nullptr;
    QRadioButton* m_tiff16Bits = nullptr;
    QRadioButton* m_originalFolder = nullptr;
    QRadioButton* m_otherFolder = nullptr;
    QLineEdit* m_destination = nullptr;
    CVQ5ToolButton* m_changeDestination = nullptr;
    QLineEdit* m_suffix = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_processButton = nullptr;
};
