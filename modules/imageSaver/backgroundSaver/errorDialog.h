#pragma once

// The popup that says which images of a saving run failed and why: one
// section per reason (in the order of the codes), the newest failure first,
// each image by its name with its full path as tool tip. It follows the
// collection while it is open.

#include <interprocessApi/applicationCommands.h>

#include <QFrame>
#include <QPointer>

class ErrorCollection;
class QVBoxLayout;

class CErrorDialog final : public QFrame
{
    Q_OBJECT
public:
    explicit CErrorDialog(ErrorCollection* errors, QWidget* parent = nullptr);

    // "2 images couldn't be saved as the destination folder is write protected."
    static QString errorTitle(ApplicationCommand::SaveErrorCode code, int count);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fillErrorsList();

    QPointer<ErrorCollection> m_errors;
    QVBoxLayout* m_listLayout = nullptr;
};
