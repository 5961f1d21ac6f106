#pragma once

#include <utilsWidgets/widgets/serializableImpl.h>
#include <utilsWidgets/utilsWidgetsExport.h>

#include <QIcon>
#include <QMap>
#include <QVariant>
#include <QWidget>

class QLabel;
class QToolButton;

namespace QOV_ztnv7 {

// A panel row: a right-aligned caption in a fixed-width column and a square
// tool button beside it, used as an on/off switch or a one-shot command. Its
// checked state and visibility take part in the panel's serialised state.
class UTILSWIDGETS_EXPORT CSettingsPushButton : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit CSettingsPushButton(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CSettingsPushButton() override;

    // Sets the caption; returns its advance in pixels, capped at 118.
    int init(const QString& text);
    // Widens the caption column to `width` when it exceeds 118.
    void adjustWidth(int width);
    QString labelText() const;
    void setLeftContentMargin(int margin);
    // The button's size; its picture takes the same size.
    void setButtonSize(QSize size);
    void setButtonIcon(const QIcon& icon);
    void setButtonCheckable(bool checkable);
    bool isButtonCheckable() const;
    // Changes the checked state; emits toggled() on a change, never clicked().
    void checkButton(bool checked);
    bool isButtonChecked() const;
    void clickButton();
    void setButtonToolTip(const QString& toolTip);
    // Whether the exclusive state carries the additional data (visibility).
    void setAllowToSerializationOfAdditionalData(bool allow);

    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override;
    const QObject* getObject() const override;

public slots:
    // As clickButton(); reports a disabled tool button first.
    void click();

signals:
    void clicked(bool checked = false);
    void toggled(bool checked);

protected:
    virtual void serializeAdditionalData(QMap<QString, QVariant>& map) const;
    virtual void deserializeAdditionalData(const QMap<QString, QVariant>& map);
    static const QString& serializePropIsVisible();

private:
    QLabel* m_label = nullptr;
    QToolButton* m_button = nullptr;
    QWidget* m_labelColumn = nullptr;
    bool m_serializeAdditionalData = true;
};

} // namespace QOV_ztnv7
