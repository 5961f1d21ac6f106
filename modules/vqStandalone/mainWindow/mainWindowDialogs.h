#pragma once

// The file dialogs the editor window asks: the window reaches them through
// this interface so the program can give its own dialogs (and a test its
// answers). The default shows Qt's file dialogs.

#include <QString>

class QWidget;

class IMainWindowDialogs
{
public:
    virtual ~IMainWindowDialogs() = default;
    // Empty when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                 const QString& filter) = 0;
    // An image folder, starting in `folder`, under the title `caption`; the
    // default shows the library's folder picker listing the loadable photos.
    // Empty when the user cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

class CQtMainWindowDialogs final : public IMainWindowDialogs
{
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                         const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
};
