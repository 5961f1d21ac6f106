#pragma once

#include <QMargins>
#include <QPen>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QLineEdit;
class QValidator;

// The look of one item of the program's thumbnail lists (film strip, snapshot
// list, file browser): a picture, a name strip under it, a coloured frame
// around a selected or hovered item, a check mark on a selected item and a
// thin outline. It also owns the in-place rename editor, created once and
// reused. Derived delegates paint the picture (paintPixmap) and adjust pens,
// insets, the name and the editor's validator. Models shown through it answer
// role 257 with the item's identifier as text. GUI thread only.
class CBaseTintoraDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIdRole = 257;

    CBaseTintoraDelegate(QObject* parent, const QMargins& thumbnailMargins, int textHeight, int frameWidth);
    ~CBaseTintoraDelegate() override;

    // Geometry of an item rectangle R (the one itemRect gives).
    QRect textRect(const QRect& itemRect) const;
    QRect thumbnailRect(const QRect& itemRect) const;
    QRect frameInnerRect(const QRect& itemRect) const;
    // The check mark: 0.22 of the largest square centred on R.
    static QRect checkMarkRect(const QRect& itemRect);

    QPointer<QLineEdit> editor() const;
    const QPersistentModelIndex& editingIndex() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // The editor's text while the user types (editorDestroyed false), and the
    // item's name when its editor is dismissed (editorDestroyed true).
    void textChanged(const QString& txt, const QString& id, bool editorDestroyed = false);

protected:
    virtual const QPen& borderPen() const;
    // The pen of an item's name, highlighted (selected or hovered) or not.
    const QPen& textPen(bool highlighted) const;
    virtual void setupEditor(QLineEdit* editor);
    virtual QPointer<QValidator> editorValidator(QObject* parent);
    virtual void textMargins(int& left, int& right) const;
    virtual QRect itemRect(const QModelIndex& index, const QRect& optionRect) const;
    virtual void paintText(QPainter* painter, const QRect& textRect, const QModelIndex& index,
                           const QStyle::State& state, const QWidget* widget) const;
    virtual void paintPixmap(QPainter* painter, const QRect& thumbnailRect, const QModelIndex& index,
                             const QRect& optionRect) const = 0;
    // The item's name in `width` as `font` measures it. A trailing note in
    // brackets ("(Camera matching)") stays whole while the name before it
    // gives way.
    virtual QString elidedText(const QFont& font, const QModelIndex& index, int width) const;
    virtual QRect editorRect(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // For a derived delegate that keeps a validator for its editor.
    void setValidator(QValidator* validator);

private slots:
    void onTextChanged(const QString& txt);

private:
    struct pimpl;
    std::unique_ptr<pimpl> m_pimpl;
};
