#pragma once

#include <QList>
#include <QSplitter>

// The splitter of the editing workspace: its handles carry a grip image and
// its last section (the settings panel) can be given a width while the other
// sections share the rest. GUI thread only.
class CEditWorkspaceSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit CEditWorkspaceSplitter(QWidget* parent = nullptr);
    ~CEditWorkspaceSplitter() override;

    // Sizes for `sections` sections in `total` pixels with handles of
    // `handleWidth`: the last gets `lastWidth`, the others round((total -
    // handles - lastWidth) / (sections - 1)) each. Empty for no section.
    static QList<int> sizesForLastSection(int sections, int total, int handleWidth, int lastWidth);

public slots:
    // The grip image (a resource or file path) of every handle between sections.
    void setIcon(const QString& path);
    void resizeLastSection(int width);

protected:
    QSplitterHandle* createHandle() override;
};
