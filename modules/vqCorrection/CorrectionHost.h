#pragma once

#include "AbstractCorrection.h"
#include "CorrectionFlags.h"

#include <interfaces/serializableInterface.h>
#include <vqPresets/presetController.h>
#include <utilsDll/tasks/singleton.h>

#include <QObject>
#include <QUuid>

#include <memory>

class QWidget;

// Owns the on-canvas tools and keeps at most one of them current: shows its
// pane in the tool bar and its items on the scene, relays apply, reset,
// cancel, preview and Enter to it, and is the one undo participant and
// preset-parameter source for all tools.
class CorrectionHost : public QObject,
                       public ISerializableInterface,
                       public ICorrectionParamsSource,
                       public Singleton<CorrectionHost>
{
    Q_OBJECT

public:
    CorrectionHost();
    ~CorrectionHost() override;

    // Takes ownership of the tool and registers it under its uuid.
    void addCorrection(IAbstractCorrection* correction, CorrectionFlags flags);
    // Closes the current tool and deletes every tool, forgetting the tool
    // bar and the editing area: their window is going.
    void removeAllCorrections();
    // The tool bar that opens and closes and the widget in it whose layout
    // receives the current tool's pane.
    void setToolBarContainer(QWidget* pToolBar, QWidget* pContainerForToolPane);
    // Enter applies the current tool only for key events aimed at this
    // widget or its descendants (the window's picture and tool bar).
    void setEditingArea(QWidget* area);

    void setCurrentCorrection(const QUuid& uuid);
    IAbstractCorrection* getCorrection(const QUuid& uuid) const;
    QUuid currentCorrectionUuid() const;
    void showCorrectionTools(const QUuid& uuid);
    void hideCorrectionTools(const QUuid& uuid, bool closeToolBar);
    void removeCurrentUi();

    void appendCorrectionParams(QHash<QString, QVariant>& params) const override;
    void setCorrectionParams(const QVariantHash& params);
    void resetAllBeforeOpen();
    void setRotation(int orientation);
    void sendParamsToProcessEngine();

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool reload, const QString& text) override;
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void currentCorrectionChanged(QUuid uuid, CorrectionFlags flags);
    // The tool bar finished opening (true) or closing (false).
    void currentCorrectionActivated(bool bActivated);

public slots:
    void onApplyed();
    void onReseted();
    void onCanceled();
    void onPreview();
    void onResetAll();
    void onAnimationFinished(QWidget* pFor);

private:
    void animateToolBar(bool show);
    bool isInEditingArea(QObject* watched) const;

    class Data;
    std::unique_ptr<Data> m_data;
};
