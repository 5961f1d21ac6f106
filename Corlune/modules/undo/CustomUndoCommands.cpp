#include "CustomUndoCommands.h"

#include <interfaces/IApplication.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QWidget>

namespace {

QPointer<QObject>& presetControllerPointer()
{
    static QPointer<QObject> controller;
    return controller;
}

QString readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_W("Cannot read preset file: " << path);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Runs a side action with the controller's recording suspended.
template <typename Action>
void withoutRecording(Action action)
{
    CUndoController& controller = Singleton<CUndoController>::instance();
    controller.suspendRecording();
    action();
    controller.resumeRecording();
}

void announcePresetDeleted(const QString& presetId, const QString& path)
{
    if (QObject* controller = CustomUndo::presetController())
        QMetaObject::invokeMethod(controller, "customPresetDeleted", Qt::DirectConnection, Q_ARG(QString, presetId),
                                  Q_ARG(QString, path));
}

void announcePresetAppended(const QString& presetId, const QString& path)
{
    if (QObject* controller = CustomUndo::presetController())
        QMetaObject::invokeMethod(controller, "emitPresetAppendSignal", Qt::DirectConnection,
                                  Q_ARG(QString, presetId), Q_ARG(QString, path));
}

void announcePresetUpdated(const QString& presetId)
{
    if (QObject* controller = CustomUndo::presetController())
        QMetaObject::invokeMethod(controller, "emitPresetUpdateSignal", Qt::DirectConnection,
                                  Q_ARG(QString, presetId));
}

} // namespace

namespace CustomUndo {

void setPresetController(QObject* controller)
{
    presetControllerPointer() = controller;
}

QObject* presetController()
{
    return presetControllerPointer().data();
}

int parameterChangeId(const CCEDualString& key, const Qov::Value& value)
{
    const QString text = key.qString() + QString::fromStdString(value.StringRepr());
    return static_cast<int>(qHash(text, 0));
}

bool writePresetFileAtomically(const QString& path, const QString& contents)
{
    // Unbuffered, so a failed write is seen here and not lost in the flush
    // that commit() makes while closing.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        return false;
    }
    const QByteArray bytes = contents.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        return false;
    }
    return true;
}

} // namespace CustomUndo

CCEModificationCustomUndoCommand::CCEModificationCustomUndoCommand(const QString& text, int changeId)
    : CUndoCommand(text)
    , m_changeId(changeId)
{
}

CCECustomUndoCommand::CCECustomUndoCommand(const QString& text, const CCEDualString& key, const Qov::Value& value)
    : CCEModificationCustomUndoCommand(text, CustomUndo::parameterChangeId(key, value))
    , m_key(key)
{
}

CCECustomUndoCommand::CCECustomUndoCommand(const QString& text, const CCEDualString& key, int changeId)
    : CCEModificationCustomUndoCommand(text, changeId)
    , m_key(key)
{
}

CTimedCustomUndoCommand::CTimedCustomUndoCommand(const QString& text, const CCEDualString& key,
                                                 const Qov::Value& value)
    : CCECustomUndoCommand(text, key, value)
    , m_time(QDateTime::currentDateTime())
{
}

bool CTimedCustomUndoCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const CTimedCustomUndoCommand*>(other);
    if (!newer || !(key() == newer->key()))
        return false;
    if (m_time.msecsTo(newer->m_time) < CustomUndo::kSliderMergeIntervalMs) {
        setAfterStateFrom(*newer);
        // The merged step now shows the last value, so it names that change:
        // otherwise setting the first value again by hand would look like
        // no change from the saved picture.
        setChangeId(newer->changeId());
        return true;
    }
    m_time = newer->m_time;
    return false;
}

CAddPresetCommand::CAddPresetCommand(const QString& text, const QString& presetId, const QString& presetFilePath,
                                     const QString& presetName)
    : CCEModificationCustomUndoCommand(text, static_cast<int>(qHash(presetId, 0)))
    , m_presetId(presetId)
    , m_presetName(presetName)
    , m_presetFilePath(presetFilePath)
    , m_fileContents(readWholeFile(presetFilePath))
{
}

void CAddPresetCommand::undo()
{
    applyBeforeState();
    QFile::remove(m_presetFilePath);
    announcePresetDeleted(m_presetId, m_presetFilePath);
}

void CAddPresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_fileContents);
    ASSERT_X(!m_presetName.isEmpty(), "Empty preset name");
    announcePresetAppended(m_presetId, m_presetFilePath);
}

CDeletePresetCommand::CDeletePresetCommand(bool isFavorite, const QString& text, const QString& presetId,
                                           const QString& presetFilePath, const QString& presetName)
    : CUndoCommand(text)
    , m_isFavorite(isFavorite)
    , m_presetId(presetId)
    , m_presetName(presetName)
    , m_presetFilePath(presetFilePath)
    , m_fileContents(readWholeFile(presetFilePath))
{
}

void CDeletePresetCommand::undo()
{
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_fileContents);
    ASSERT_X(!m_presetName.isEmpty(), "Empty preset name");
    announcePresetAppended(m_presetId, m_presetFilePath);
    if (m_isFavorite) {
        if (QObject* controller = CustomUndo::presetController())
            QMetaObject::invokeMethod(controller, "customPresetMarkFavorite", Qt::DirectConnection,
                                      Q_ARG(QString, m_presetId), Q_ARG(bool, true));
    }
    applyBeforeState();
}

void CDeletePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    QFile::remove(m_presetFilePath);
    announcePresetDeleted(m_presetId, m_presetFilePath);
    applyAfterState();
}

CUpdatePresetCommand::CUpdatePresetCommand(const QString& text, const QString& presetId,
                                           const QString& presetFilePath, const QString& previousFileContents)
    : CUndoCommand(text)
    , m_presetId(presetId)
    , m_presetFilePath(presetFilePath)
    , m_previousContents(previousFileContents)
    , m_currentContents(readWholeFile(presetFilePath))
{
}

void CUpdatePresetCommand::undo()
{
    applyBeforeState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_previousContents);
    announcePresetUpdated(m_presetId);
}

void CUpdatePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_currentContents);
    announcePresetUpdated(m_presetId);
}

CRenamePresetCommand::CRenamePresetCommand(const QString& text, const QString& oldName, const QString& newName,
                                           QObject* filmModel)
    : CUndoCommand(text)
    , m_filmModel(filmModel)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

void CRenamePresetCommand::undo()
{
    withoutRecording([this] {
        ASSERT_X_RETURN(m_filmModel, "No film model");
        QMetaObject::invokeMethod(m_filmModel, "onRenameItem", Qt::DirectConnection, Q_ARG(QString, m_newName),
                                  Q_ARG(QString, m_oldName));
    });
    applyBeforeState();
}

void CRenamePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    withoutRecording([this] {
        ASSERT_X_RETURN(m_filmModel, "No film model");
        QMetaObject::invokeMethod(m_filmModel, "onRenameItem", Qt::DirectConnection, Q_ARG(QString, m_oldName),
                                  Q_ARG(QString, m_newName));
    });
    applyAfterState();
}

CRenameSnapshotCommand::CRenameSnapshotCommand(const QString& text, const QUuid& snapshotId, const QString& oldName,
                                               const QString& newName, QObject* snapshotModel)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotModel(snapshotModel)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

void CRenameSnapshotCommand::undo()
{
    withoutRecording([this] {
        ASSERT_X_RETURN(m_snapshotModel, "No snapshot model");
        QMetaObject::invokeMethod(m_snapshotModel, "onRenameSnapshot", Qt::DirectConnection,
                                  Q_ARG(QUuid, m_snapshotId), Q_ARG(QString, m_oldName));
    });
    applyBeforeState();
}

void CRenameSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    withoutRecording([this] {
        ASSERT_X_RETURN(m_snapshotModel, "No snapshot model");
        QMetaObject::invokeMethod(m_snapshotModel, "onRenameSnapshot", Qt::DirectConnection,
                                  Q_ARG(QUuid, m_snapshotId), Q_ARG(QString, m_newName));
    });
}

CSnapshotCreatorCommand::CSnapshotCreatorCommand(const QString& text, const QUuid& snapshotId,
                                                 const QString& snapshotName, QObject* snapshotView)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotName(snapshotName)
    , m_snapshotView(snapshotView)
{
    ASSERT_X(snapshotView, "No snapshot view");
    ASSERT_X(!snapshotId.isNull(), "Null snapshot id");
    if (auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance()))
        m_mainWindow = app->mainWindow();
}

void CSnapshotCreatorCommand::removeSnapshot()
{
    withoutRecording([this] {
        ASSERT_X_RETURN(m_snapshotView, "No snapshot view");
        QMetaObject::invokeMethod(m_snapshotView, "deleteSnapshotFromModel", Qt::DirectConnection,
                                  Q_ARG(QUuid, m_snapshotId), Q_ARG(bool, false));
    });
}

void CSnapshotCreatorCommand::recreateSnapshot()
{
    withoutRecording([this] {
        ASSERT_X_RETURN(m_mainWindow, "No main window");
        QObject* snapshotWidget = m_mainWindow->findChild<QObject*>(QStringLiteral("snapshotWidget"));
        ASSERT_X_RETURN(snapshotWidget, "No snapshot widget");
        QMetaObject::invokeMethod(snapshotWidget, "onTakeSnapshot", Qt::DirectConnection,
                                  Q_ARG(QString, m_snapshotName), Q_ARG(QUuid, m_snapshotId));
    });
}

void CAddSnapshotCommand::undo()
{
    applyBeforeState();
    removeSnapshot();
}

void CAddSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    recreateSnapshot();
}

void CDeleteSnapshotCommand::undo()
{
    applyBeforeState();
    recreateSnapshot();
}

void CDeleteSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    removeSnapshot();
}

CUpdateSnapshotCommand::CUpdateSnapshotCommand(const QString& text, const QUuid& snapshotId, bool isCurrent,
                                               const QString& previousPresetId, const QString& newPresetId,
                                               QObject* snapshotModel, IProcessEngine* engine)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotModel(snapshotModel)
    , m_previousPresetId(previousPresetId)
    , m_newPresetId(newPresetId)
    , m_isCurrent(isCurrent)
{
    if (auto* engineObject = dynamic_cast<QObject*>(engine)) {
        connect(this, &CUpdateSnapshotCommand::reprocessInitialImage, engineObject,
                [engineObject](const QUuid& id, bool current) {
                    QMetaObject::invokeMethod(engineObject, "reprocessSnapshot", Qt::DirectConnection,
                                              Q_ARG(QUuid, id), Q_ARG(bool, current));
                });
    }
}

void CUpdateSnapshotCommand::updateSnapshot(const QString& presetId)
{
    withoutRecording([this, &presetId] {
        if (m_snapshotModel)
            QMetaObject::invokeMethod(m_snapshotModel, "update", Qt::DirectConnection, Q_ARG(QUuid, m_snapshotId),
                                      Q_ARG(QString, presetId));
        emit reprocessInitialImage(m_snapshotId, m_isCurrent);
    });
}

void CUpdateSnapshotCommand::undo()
{
    applyBeforeState();
    updateSnapshot(m_previousPresetId);
}

void CUpdateSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    updateSnapshot(m_newPresetId);
}

CNewImageTransitionCommand::CNewImageTransitionCommand(const QString& text, QObject* settingsWidget)
    : CCEModificationCustomUndoCommand(text, 1)
    , m_settingsWidget(settingsWidget)
{
}

void CNewImageTransitionCommand::undo()
{
    if (!m_settingsWidget)
        return;
    withoutRecording([this] { QMetaObject::invokeMethod(m_settingsWidget, "resetAll", Qt::DirectConnection); });
}

CCustomColorCommand::CCustomColorCommand(const QString& text, const QColor& color, int position,
                                         QObject* colorComboBox)
    : CUndoCommand(text)
    , m_comboBox(colorComboBox)
    , m_color(color)
    , m_position(position)
{
}

void CCustomColorCommand::insertColor(int position)
{
    withoutRecording([this, position] {
        ASSERT_X_RETURN(m_comboBox, "No colour combo box");
        QMetaObject::invokeMethod(m_comboBox, "insertCustomColorItem", Qt::DirectConnection,
                                  Q_ARG(QColor, m_color), Q_ARG(int, position));
    });
}

void CCustomColorCommand::removeColor(int position)
{
    withoutRecording([this, position] {
        ASSERT_X_RETURN(m_comboBox, "No colour combo box");
        QMetaObject::invokeMethod(m_comboBox, "removeCustomColorItem", Qt::DirectConnection, Q_ARG(int, position));
    });
}

void CAddCustomColorCommand::undo()
{
    removeColor(position());
    applyBeforeState();
}

void CAddCustomColorCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    insertColor(position() - 1);
    applyAfterState();
}

void CDeleteCustomColorCommand::undo()
{
    insertColor(position());
    applyBeforeState();
}

void CDeleteCustomColorCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    removeColor(position() + 1);
    applyAfterState();
}
