#pragma once

// The progress of a deletion of several images. Asked to show, it waits two
// seconds first, so a short deletion never flashes a dialog. Cancel stops
// the deletion; closing the dialog only hides it.

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

class QLabel;
class QProgressBar;

class CFileBrowserProgressDialog final : public QDialog
{
    Q_OBJECT
public:
    CFileBrowserProgressDialog(QWidget* parent, int steps);

    static constexpr int kShowDelayMs = 2000;

    void setVisible(bool visible) override;
    int progress() const;
    QString currentFileName() const;

signals:
    void cancelled();

public slots:
    void stepIt(const QFileInfo& fileInfo);
    void stepIt();

private:
    QLabel* m_label = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QTimer m_showTimer;
    QDateTime m_firstShowRequest;
};
