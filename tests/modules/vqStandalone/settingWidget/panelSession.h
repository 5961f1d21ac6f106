#pragma once

// A settings panel on the real document engine with a real photo open, both
// registered with the program's undo controller as the main window does,
// and a recorder of everything the panel sends to the engine.

#include <qovTestSupport.h>

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QSignalSpy>

namespace PanelTest {

// One signal of the panel to the engine: its kind, key and value.
struct SSent
{
    QString kind; // "clear", "dictionary", "int", "float", "string", "bool", "array", "remove"
    QString key;
    QVariant value;
};

class CSentRecorder : public QObject
{
public:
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

class CPanelSession
{
public:
    static constexpr int kWaitMs = 60000;

    // Starts the engine, opens `photo` (a name in tests/data/photos) and
    // builds the panel beside it. From initTestCase.
    void start(const char* photo)
    {
        QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
        const QString bin = QStringLiteral(QOV_ENGINE_BIN);
        QVERIFY(CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(bin)));
        CPresetUtils::installPresetLibraryLookup();
        engine = std::make_unique<CProcessEngine>();
        engine->resetBeforeOpen();
        QSignalSpy rendered(engine.get(), &CProcessEngine::loResImagesRendered);
        connect();
        QString error;
        const QString path = QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(photo);
        QVERIFY2(engine->openFile(path, false, Qov::Dictionary(), &error), qPrintable(error));
        QVERIFY(rendered.wait(kWaitMs));
        panel = std::make_unique<CSettingsWidget>(nullptr, engine.get());
        panel->resize(403, 1200);
        panel->show();
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(engine.get());
        undo.addSerializableInterface(panel.get());
        undo.addSerializableInterface(engine.get());
    }

    void stop()
    {
        panel.reset();
        if (engine)
            engine->waitUntilProcessingIsActive();
        engine.reset();
        CeUtils::releaseQovEngine();
    }

    // Back to the base preset, an empty history with its baseline taken,
    // and the engine idle.
    void reset()
    {
        panel->switchToColorTabAndApplyControls(true);
        panel->setPreset(QStringLiteral("default"));
        for (GroupBox* palette : panel->findChildren<GroupBox*>())
            palette->setEnableButtonPressed(true);
        CUndoController& undo = CUndoController::instance();
        undo.resetUndoStack();
        undo.createUndoCommand(QStringLiteral("baseline"));
        settle();
    }

    // Waits until no rendering is pending, keeping the last after image.
    void settle()
    {
        QSignalSpy rendered(engine.get(), &CProcessEngine::loResImagesRendered);
        while (rendered.wait(1500)) {
        }
    }

    // Waits for the next preview and returns its after image.
    QImage nextPreview()
    {
        QSignalSpy rendered(engine.get(), &CProcessEngine::loResImagesRendered);
        if (!rendered.wait(kWaitMs))
            return QImage();
        settleAfter(rendered);
        return lastAfter;
    }

    Qov::Value engineValue(const char* key) const { return engine->getCurrentParameters().GetValueForKey(key); }

    std::unique_ptr<CProcessEngine> engine;
    std::unique_ptr<CSettingsWidget> panel;
    QImage lastAfter;

private:
    void connect()
    {
        QObject::connect(engine.get(), &CProcessEngine::loResImagesRendered, engine.get(),
                         [this](const QPixmap&, const QSize&, const QPixmap& after, const QSize&) {
                             if (!after.isNull())
                                 lastAfter = after.toImage();
                         });
    }
    void settleAfter(QSignalSpy& rendered)
    {
        while (rendered.wait(800)) {
        }
    }
};

// The user drags a slider's handle by `pixels` (negative: to the left) in
// mouse steps of 3 pixels.
inline void dragSlider(Slider* slider, int pixels)
{
    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    const int step = pixels < 0 ? -3 : 3;
    for (int dx = step; std::abs(dx) <= std::abs(pixels); dx += step)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(pixels, 0));
}

} // namespace PanelTest
