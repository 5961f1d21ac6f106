#pragma once

// The window's own part of every undo step: which side tab (presets or
// settings) shows, so that undoing a tab switch brings the tab back.

#include <interfaces/serializableInterface.h>

#include <QPointer>

class QTabWidget;

class CWindowUiState final : public ISerializableInterface
{
public:
    // The id the window's state is stored under in the undo history.
    static constexpr char kId[] = "{B382049F-F2B2-4EC9-897D-99E527F94DC2}";

    explicit CWindowUiState(QTabWidget* tabs);

    QByteArray serialize() const override;
    // Shows the stored tab without recording a step; bytes without a tab
    // change nothing.
    void deserialize(const QByteArray& bytes, bool flag, const QString& text) override;
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QString::fromLatin1(kId); }

private:
    QPointer<QTabWidget> m_tabs;
};
