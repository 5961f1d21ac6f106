/*
 * Pins the program's text constants and identifiers to the values that other code relies on.
 * Settings keys, launch modes, crash flags and Photoshop keys are compared with the shared
 * library's own constants, and tool identifiers with literal UUID texts. Further tests combine
 * constants into task identifiers and an undo step and check the result. The slots share no state,
 * so each can run alone.
 */
#include <qovTestSupport.h>

// Every header of the keys module is included here, so each of them compiles.
#include <keys/calibrationConstants.h>
#include <keys/commandLineOptions.h>
#include <keys/correctionEngineKeys.h>
#include <keys/exchangeKeys.h>
#include <keys/interfaceConstants.h>
#include <keys/processingIds.h>
#include <keys/settingsKeys.h>
#include <keys/statisticsNames.h>
#include <keys/textHelpers.h>
#include <keys/undoActionNames.h>
#include <keys/xmlVocabulary.h>
#include <utilsDll/qovConstants.h>

#include <QCoreApplication>
#include <QSet>
#include <QUuid>

// The program's key headers and the shared library's constants name the same
// things with the same texts.
class CKeyHeadersTest : public QObject
{
    Q_OBJECT
private slots:
    // The option names are distinct and bare; the misspelt one that host programs pass is kept.
    void optionNames()
    {
        // A set drops duplicates, so its final size shows whether the names were distinct.
        QSet<QString> names;
        for (std::string_view name : CommandLineOptions::kAll) {
            // The emptiness test comes first because front() on an empty view is undefined. Names
            // are listed without their leading dash.
            QVERIFY(!name.empty() && name.front() != '-');
            names.insert(QString::fromUtf8(name.data(), name.size()));
        }
        // The set's size is signed and the array's is not, hence the cast. Two equal names would
        // leave the set one short.
        QCOMPARE(names.size(), qsizetype(CommandLineOptions::kAll.size()));
        QVERIFY(names.contains(QStringLiteral("perfomance-folder")));
    }

    // Settings keys, launch-mode names and crash flags agree with the shared library.
    void agreeWithSharedLibrary_data()
    {
        using namespace QOV_ztnv7;
        // Rows must match the column type exactly, so the program's constants are turned into
        // QString explicitly as the rows are added.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("library");
        QTest::newRow("screen number") << QString(CommonSettingsKeys::kMainWindowScreenNumber)
                                       << kMainWindowScreenNumberKey;
        QTest::newRow("background") << QString(CommonSettingsKeys::kSceneBackgroundColor) << kSceneBackgroundColorKey;
        QTest::newRow("keep settings") << QString(CommonSettingsKeys::kKeepImageSettingsWhenNavigating)
                                       << kKeepImageSettingsWhenNavigatingKey;
        // The identifiers differ between program and library, but the stored text has to be the
        // same. Either identifier can be renamed freely; the text on one side cannot be changed
        // alone.
        QTest::newRow("film simulation") << QString(CommonSettingsKeys::kAutoApplyFilmSimulation)
                                         << kAutoApplyDigitalRenderingKey;
        QTest::newRow("separate JPEG") << QString(CommonSettingsKeys::kSeparateJpeg) << kSeparateJpegKey;
        QTest::newRow("clear disk cache") << QString(CommonSettingsKeys::kClearDiskCache) << kClearDiskCacheKey;
        QTest::newRow("image size") << QString(CommonSettingsKeys::kShowImageSize) << kShowImageSizeKey;
        QTest::newRow("focus number") << QString(CommonSettingsKeys::kSettingsFocusNumber) << kSettingsFocusNumberKey;
        QTest::newRow("stand-alone") << QString(LaunchModeNames::kStandalone) << kLaunchModeStandalone;
        QTest::newRow("Lightroom") << QString(LaunchModeNames::kLightroom) << kLaunchModeLightroom;
        QTest::newRow("Photoshop") << QString(LaunchModeNames::kPhotoshop) << kLaunchModePhotoshop;
        // Flags are paired by launch mode, not by number: 1 is stand-alone, 2 Photoshop and 3
        // Lightroom.
        QTest::newRow("crash flag 1") << QString(CrashFlagKeys::kStandalone) << kStandaloneCrashFlagKey;
        QTest::newRow("crash flag 2") << QString(CrashFlagKeys::kPhotoshop) << kPhotoshopCrashFlagKey;
        QTest::newRow("crash flag 3") << QString(CrashFlagKeys::kLightroom) << kLightroomCrashFlagKey;
        QTest::newRow("started") << QString(CrashFlagKeys::kStarted) << kCrashFlagStarted;
        QTest::newRow("crashed") << QString(CrashFlagKeys::kCrashed) << kCrashFlagCrashed;
        QTest::newRow("finished") << QString(CrashFlagKeys::kFinished) << kCrashFlagFinished;
        QTest::newRow("product") << QString(InterfaceConstants::kProductTitle) << kProductNameQ;
        // Compared with the same library constant as the row above, so the title, the software tag
        // and the library's product name must all be one text.
        QTest::newRow("software tag") << QString(EngineSideConstants::kSoftwareTag) << kProductNameQ;
        // The library's Photoshop keys go through fromStdString, unlike the constants above, to
        // reach the column type.
        QTest::newRow("PS width") << QString(PhotoshopDataKeys::kWidth)
                                  << QString::fromStdString(PhotoshopKeys::kWidth);
        QTest::newRow("PS show UI") << QString(PhotoshopDataKeys::kShowUI)
                                    << QString::fromStdString(PhotoshopKeys::kShowUI);
        QTest::newRow("PS plug-in data") << QString(PhotoshopDataKeys::kPluginData)
                                         << QString::fromStdString(PhotoshopKeys::kPluginData);
        QTest::newRow("PS server") << QString(PhotoshopDataKeys::kServerPID)
                                   << QString::fromStdString(PhotoshopKeys::kServerPID);
    }
    void agreeWithSharedLibrary()
    {
        QFETCH(QString, program);
        QFETCH(QString, library);
        // A mismatch means the two sides would look for the same item under different names. Qt
        // Test reports the row name, which tells which pair has drifted apart.
        QCOMPARE(program, library);
    }

    // Each tool identifier is its own UUID and becomes lower-case brace text, the form the engine key
    // and the undo records hold.
    void toolIdentifierTexts_data()
    {
        // The identifier stays a QUuid in the table, so the conversion to text takes place in the
        // test itself.
        QTest::addColumn<QUuid>("identifier");
        QTest::addColumn<QString>("text");
        QTest::newRow("mask panel") << CorrectionToolIds::kLuminosityMaskPanel
                                    << QStringLiteral("{b14e3f59-62d0-473c-b742-b044f83fe960}");
        // Easily confused with the mask panel above: the fourth groups are both b742, and the last
        // groups differ in a single digit, f against a.
        QTest::newRow("mask brush") << CorrectionToolIds::kMaskBrush
                                    << QStringLiteral("{b15e3c59-12d0-4777-b742-b044f83ae960}");
        QTest::newRow("crop") << CorrectionToolIds::kCrop << QStringLiteral("{46b4e854-e0a9-4846-bb63-68f0f08231d7}");
        QTest::newRow("horizon") << CorrectionToolIds::kHorizon
                                 << QStringLiteral("{607629db-ddc0-472d-b017-998617845a5b}");
        QTest::newRow("vignetting centre") << CorrectionToolIds::kArtisticVignettingCenter
                                           << QStringLiteral("{ea9db607-3ae0-40e8-8d8a-0b8e1a7b6710}");
        QTest::newRow("blur vignetting centre") << CorrectionToolIds::kBlurVignettingCenter
                                                << QStringLiteral("{e43dd929-f129-40ed-8677-972edfb466d3}");
        QTest::newRow("original snapshot") << CorrectionToolIds::kNoCorrectionSnapshot
                                           << QStringLiteral("{77a27c3c-be20-49ea-a3eb-ffa7cd92a0d4}");
        QTest::newRow("auto-corrected snapshot") << CorrectionToolIds::kAutoCorrectionSnapshot
                                                 << QStringLiteral("{4a2623fd-b877-46c4-9aab-152ca86e2a64}");
    }
    void toolIdentifierTexts()
    {
        QFETCH(QUuid, identifier);
        QFETCH(QString, text);
        // QUuid::toString() writes braces and lower-case digits by default, so the literals in the
        // table must use that form.
        QCOMPARE(identifier.toString(), text);
    }

    // The snapshot identifiers are the shared ones; no two tools share one.
    void toolIdentifiers()
    {
        // Each snapshot identifier exists three times: here, in the shared library and as text in
        // InterfaceConstants. All three have to change together.
        QCOMPARE(CorrectionToolIds::kNoCorrectionSnapshot, QOV_ztnv7::kNoCorrectionSnapshotId);
        QCOMPARE(CorrectionToolIds::kAutoCorrectionSnapshot, QOV_ztnv7::kAutoCorrectedSnapshotId);
        // The text is parsed before comparing, so letter case would not matter. Malformed text
        // parses to the null UUID, which cannot match because the last check in this test rules
        // null out.
        QCOMPARE(CorrectionToolIds::kNoCorrectionSnapshot, QUuid(QString(InterfaceConstants::kOriginalSnapshotId)));
        QCOMPARE(CorrectionToolIds::kAutoCorrectionSnapshot,
                 QUuid(QString(InterfaceConstants::kCurrentRenderingSnapshotId)));
        // Equal identifiers collapse into one element, so the set keeps all eight only if they
        // differ from each other.
        const QSet<QUuid> all{CorrectionToolIds::kLuminosityMaskPanel,
                              CorrectionToolIds::kMaskBrush,
                              CorrectionToolIds::kCrop,
                              CorrectionToolIds::kHorizon,
                              CorrectionToolIds::kArtisticVignettingCenter,
                              CorrectionToolIds::kBlurVignettingCenter,
                              CorrectionToolIds::kNoCorrectionSnapshot,
                              CorrectionToolIds::kAutoCorrectionSnapshot};
        // This number goes up with each identifier added to the set above.
        QCOMPARE(all.size(), 8);
        // A default-constructed QUuid is null, so this catches an identifier that was never given
        // a proper value.
        QVERIFY(!all.contains(QUuid()));
    }

    // Task identifiers carry their flag text directly.
    void taskIdentifiers()
    {
        // The flag is appended as a word with no separator, so false ends the identifier in
        // "TaskIdfalse". Code that matches these identifiers has to expect that exact form.
        QCOMPARE(ProcessingTaskIds::taskIdWithFlag(ProcessingTaskIds::kLoRes, false),
                 QStringLiteral("LoResTaskIdfalse"));
        QCOMPARE(ProcessingTaskIds::taskIdWithFlag(ProcessingTaskIds::kHiRes, true), QStringLiteral("HiResTaskIdtrue"));
    }

    // An undo step built from the undo text and the key constant is what the frame tests look for.
    void undoStepFromConstants()
    {
        // The key follows the undo text directly, with nothing in between. The QLatin1String
        // wrapper lets the constant be joined to a QString.
        const QString step = QLatin1String(UndoActionNames::kSliderValueChanged)
                             + CorrectionEngineKeys::kFramingScaleFactor.qString();
        // The two frame tests do not exclude each other: a change of the framing scale factor
        // counts as a crop change and as a vignetting change.
        QVERIFY(UndoActionNames::isCropFrameChange(step));
        QVERIFY(UndoActionNames::isVignettingFrameChange(step));
    }
};

QOV_TEST_GUILESS_MAIN(CKeyHeadersTest)
#include "tst_keyHeaders.moc"
