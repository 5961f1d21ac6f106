/*
 * Turns the panel's outgoing signals into one ordered list that a test can search or compare. The
 * constructor subscribes to the panel, so signals sent before the recorder exists are not in the
 * list. Each signal becomes one entry at the end of `sent`, and the accessors build their text
 * from that list on every call, so a test that clears `sent` starts a new observation.
 */
#pragma once

// A recorder of everything the settings panel sends to the document engine.

#include <settingWidget/SettingsWidget.h>

#include <QObject>
#include <QVariant>

namespace PanelTest {

// One signal of the panel to the engine: its kind, key and value.
struct SSent
{
    QString kind; // "clear", "dictionary", "int", "float", "string", "bool", "array", "remove"
    QString key;
    // For "clear" this is the crop flag, for "dictionary" only the number of entries. "array" and
    // "remove" leave it invalid, so lines() prints nothing after their "=".
    QVariant value;
};

class CSentRecorder : public QObject
{
public:
    // With `this` as context the connections end with the recorder, so one that is local to a test
    // can watch a panel that lives longer.
    explicit CSentRecorder(CSettingsWidget* panel)
    {
        connect(panel, &CSettingsWidget::clearPEAfterImageParams, this,
                [this](bool crop) { add("clear", QString(), crop); });
        connect(panel, &CSettingsWidget::addPEDictionaryParameters, this,
                [this](const Qov::Dictionary& dictionary) { add("dictionary", QString(), dictionary.Count()); });
        connect(panel, &CSettingsWidget::propertyPEIntChanged, this,
                [this](const std::string& key, int value) { add("int", key, value); });
        connect(panel, &CSettingsWidget::propertyPEFloatChanged, this,
                [this](const std::string& key, double value) { add("float", key, value); });
        connect(panel, &CSettingsWidget::propertyPEStringChanged, this,
                [this](const std::string& key, const QString& value) { add("string", key, value); });
        connect(panel, &CSettingsWidget::propertyPEBoolChanged, this,
                [this](const std::string& key, bool value) { add("bool", key, value); });
        connect(panel, &CSettingsWidget::propertyPEValueArrayChanged, this,
                [this](const std::string& key, const Qov::ValueArray&) { add("array", key, QVariant()); });
        connect(panel, &CSettingsWidget::removePEProperty, this,
                [this](const std::string& key) { add("remove", key, QVariant()); });
    }

    QList<SSent> sent;
    QStringList kinds() const
    {
        QStringList list;
        for (const SSent& s : sent)
            list << s.kind;
        return list;
    }
    // "kind key=value" lines, for comparisons that show what differs.
    QStringList lines() const
    {
        QStringList list;
        // The three-argument arg() fills all places in one pass, so a percent sign inside a key or
        // value is not taken for a place marker.
        for (const SSent& s : sent)
            list << QStringLiteral("%1 %2=%3").arg(s.kind, s.key, s.value.toString());
        return list;
    }

private:
    void add(const char* kind, const QString& key, const QVariant& value)
    {
        sent.append({QString::fromLatin1(kind), key, value});
    }
    void add(const char* kind, const std::string& key, const QVariant& value)
    {
        add(kind, QString::fromStdString(key), value);
    }
};

} // namespace PanelTest
