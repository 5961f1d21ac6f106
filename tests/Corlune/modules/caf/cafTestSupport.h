#pragma once

// What the calibration tests share: a notification bar that only holds the
// widget it is given, the preferences that point the services at loopback
// stubs, and module files written for a list entry.

#include <caf/CafInteractionWidget.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/widgets/ElidedComboBox.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

namespace CafTest {

class CTestNotificationBar : public CafInteractionWidget
{
public:
    void setWidget(QWidget* widget, int type) override
    {
        delete m_widget;
        widget->setParent(this);
        m_widget = widget;
        m_type = type;
    }
    void closeWidget() override
    {
        delete m_widget;
        m_type = -1;
        hide();
    }
    QWidget* widget() const override { return m_widget; }
    int widgetType() const override { return m_widget ? m_type : -1; }

private:
    QPointer<QWidget> m_widget;
    int m_type = -1;
};

// The texts of the labels of a prompt that cut their text when the bar is narrow.
inline QStringList elidedLabelTexts(const QWidget* prompt)
{
    QStringList texts;
    for (const QWidget* child : prompt->findChildren<QWidget*>()) {
        if (const auto* label = dynamic_cast<const ElidedLabel*>(child))
            texts << label->text();
    }
    return texts;
}

// Writes values into the preferences file the program reads.
inline void setPreferences(const QString& path, const QList<QPair<QString, QString>>& values)
{
    QSettings preferences(path, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        preferences.setValue(key, value);
    preferences.sync();
}

inline QString modulesFolder()
{
    return QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
}

// The bytes of a module file with the entry's names under the id cid.
inline QByteArray moduleBytes(const Qov::CAFList::Entry& entry, const std::string& cid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("module.caf"));
    if (!Qov::CalibrationModule::WriteModuleFile(path.toStdString(), cid, entry.maker, entry.model, entry.lensMaker,
                                                 entry.lens))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool installModule(const Qov::CAFList::Entry& entry)
{
    const QString path = QDir(modulesFolder()).filePath(QString::fromStdString(entry.cid) + QStringLiteral(".caf"));
    return Qov::CalibrationModule::WriteModuleFile(path.toStdString(), entry.cid, entry.maker, entry.model,
                                                   entry.lensMaker, entry.lens);
}

} // namespace CafTest
