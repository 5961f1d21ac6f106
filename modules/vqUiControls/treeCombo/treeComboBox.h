#pragma once

#include <utilsWidgets/widgets/ElidedComboBox.h>

class CTreeView;

// A combo box over a tree of categories and entries. While closed, its root
// is the parent of the chosen entry, so the current index, the wheel and the
// arrow keys work among that entry's siblings; while open, the popup shows
// the whole tree (signals blocked until it closes). A category is never
// chosen: a click opens or closes it, Return just closes the popup.
class CTreeComboBox : public CElidedComboBox
{
    Q_OBJECT
public:
    explicit CTreeComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    // The parent's dynamic property "hideCurrentIcon".
    bool hideCurrentIcon() const override;

    CTreeView* treeView() const;
    // The chosen entry as an index of the model (invalid when none).
    QModelIndex currentModelIndex() const;
    // No top-level row has children.
    bool isFlatModel() const;

public slots:
    // Chooses an entry anywhere in the tree; an invalid index or one of
    // another model clears the choice.
    void setCurrentModelIndex(const QModelIndex& ndx);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool movesAmongSiblings() const;
};
