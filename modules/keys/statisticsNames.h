#pragma once

// Names of the usage statistics: events, properties and fixed property
// values. Each constant holds the lower-case hexadecimal text of qCompress
// data (a 4-byte big-endian length, then a zlib stream); unpack it with
// uncompressHexString at the point of use. tools/packHexString.py makes new
// ones.

namespace StatisticsNames {

// property "Build Number"
constexpr char kBuildNumber[] = "0000000c789c732acdcc4951f02bcd4d4a2d02001c44047a";
// property "Language"
constexpr char kLanguage[] = "00000008789cf349cc4b2f4d4c4f05000dd00325";
// property "Product Version"
constexpr char kProductVersion[] = "0000000f789c0b28ca4f294d2e51084b2d2acecccf03002e8c05e8";
// property "Platform"
constexpr char kPlatform[] = "00000008789c0bc8492c49cb2fca05000e3c0346";
// property "OS version"
constexpr char kOSVersion[] = "0000000a789cf30f56284b2d2acecccf0300133003c9";
// property "Instance"
constexpr char kInstance[] = "00000008789cf3cc2b2e49cc4b4e05000e410336";
// property "Qov User ID"
constexpr char kQovUserID[] = "0000000b789c0bcc2f53082d4e2d52f074010016fe03a3";
// value "WINDOWS7"
constexpr char kWindows7[] = "00000008789c0bf7f473f10f0f3607000b050263";
// value "WINDOWS8"
constexpr char kWindows8[] = "00000008789c0bf7f473f10f0fb600000b060264";
// value "WINDOWS8_1"
constexpr char kWindows81[] = "0000000a789c0bf7f473f10f0fb68837040010bd02f4";
// value "WINDOWS10"
constexpr char kWindows10[] = "00000009789c0bf7f473f10f0f363400000d8c028d";
// value "WINDOWS11"
constexpr char kWindows11[] = "00000009789c0bf7f473f10f0f363404000d8d028e";
// value "unknown"
constexpr char kOsUnknown[] = "00000007789c2bcdcbcecb2fcf03000c460311";
// property "Startup time"
constexpr char kStartupTime[] = "0000000c789c0b2e492c2a292d5028c9cc4d05001f1504c3";
// property "Method"
constexpr char kMethod[] = "00000006789cf34d2dc9c84f010008170262";
// value "Direct launch"
constexpr char kDirectLaunch[] = "0000000d789c73c92c4a4d2e51c8492ccd4bce000021f904f7";
// value "Plugin"
constexpr char kPlugin[] = "00000006789c0bc8294dcfcc0300084b0270";
// value "Open with"
constexpr char kOpenWith[] = "00000009789cf32f48cd5328cf2cc9000010ae036f";
// property "Host app version"
constexpr char kHostAppVersion[] = "00000010789cf3c82f2e51482c2850284b2d2acecccf0300325f0626";
// property "CPU model"
constexpr char kCPUModel[] = "00000009789c730e0855c8cd4f49cd01000e36031a";
// property "CPU speed"
constexpr char kCPUSpeed[] = "00000009789c730e0855282e484d4d01000e53031a";
// property "CPU count"
constexpr char kCPUCount[] = "00000009789c730e085548ce2fcd2b01000e510332";
// property "Memory size"
constexpr char kMemorySize[] = "0000000b789cf34dcdcd2faa5428ceac4a0500198d0455";
// property "Swap size"
constexpr char kSwapSize[] = "00000009789c0b2e4f2c5028ceac4a050010f30377";
// property "Display count"
constexpr char kDisplayCount[] = "0000000d789c73c92c2ec849ac5448ce2fcd2b010022fb0520";
// property "Display%1 model"
constexpr char kDisplayModel[] = "0000000f789c73c92c2ec849ac543554c8cd4f49cd01002b0d055e";
// property "Display%1 width"
constexpr char kDisplayWidth[] = "0000000f789c73c92c2ec849ac54355428cf4c29c900002b41056d";
// property "Display%1 height"
constexpr char kDisplayHeight[] = "00000010789c73c92c2ec849ac543554c848cd4ccf28010030a105c6";
// property "Display%1 resolution"
constexpr char kDisplayResolution[] = "00000014789c73c92c2ec849ac543554284a2dcecf292dc9cccf03004d1907a1";
// property "Display%1 hires"
constexpr char kDisplayHires[] = "0000000f789c73c92c2ec849ac543554c8c82c4a2d06002b0d0568";
// property "Number of custom presets"
constexpr char kNumberOfCustomPresets[] = "00000018789cf32bcd4d4a2d52c84f53482e2d2ec9cf5528284a2d4e2d290600707d0940";
// value "None"
constexpr char kNone[] = "00000004789cf3cbcf4b050003ca0191";
// event "Session ended"
constexpr char kSessionEnded[] = "0000000d789c0b4e2d2ececccf5348cd4b494d010023650505";
// property "Session duration"
constexpr char kSessionDuration[] = "00000010789c0b4e2d2ececccf5348292d4a2c01320035a4066b";
// event "Abnormal termination"
constexpr char kAbnormalTermination[] = "00000014789c734ccacb2fca4dcc5128492dcacdcc4b2cc9cccf0300515d07f7";
// property "Process"
constexpr char kProcess[] = "00000007789c0b28ca4f4e2d2e06000b2202e0";
// value "Main app"
constexpr char kMainApp[] = "00000008789cf34dcccc53482c2800000ca602e7";
// property "Reason"
constexpr char kReason[] = "00000006789c0b4a4d2ccecf030008140269";
// value "Hangout"
constexpr char kHangout[] = "00000007789cf348cc4bcf2f2d01000ab202d7";
// value "Crashed"
constexpr char kCrashed[] = "00000007789c732e4a2cce484d01000a9f02bb";
// event "Batch processing done"
constexpr char kBatchProcessingDone[] = "00000015789c734a2c49ce502828ca4f4e2d2ececc4b5748c9cf4b050056f20806";
// property "Aborted"
constexpr char kAborted[] = "00000007789c734cca2f2a494d01000a9702c2";
// property "Number of items"
constexpr char kNumberOfItems[] = "0000000f789cf32bcd4d4a2d52c84f53c82c49cd2d06002c6e05a1";
// property "Number of processed items"
constexpr char kNumberOfProcessedItems[] = "00000019789cf32bcd4d4a2d52c84f532828ca4f4e2d2e4e4d51c82c49cd2d060079fb0989";
// property "Number of errors"
constexpr char kNumberOfErrors[] = "00000010789cf32bcd4d4a2d52c84f53482d2aca2f2a06003298061c";
// property "Preset name"
constexpr char kPresetName[] = "0000000b789c0b284a2d4e2d51c84bcc4d050019490435";
// value "Custom"
constexpr char kCustom[] = "00000006789c732e2d2ec9cf05000854027c";
// event "Image saved"
constexpr char kImageSaved[] = "0000000b789cf3cc4d4c4f55284e2c4b4d010017e70417";
// property "Input format"
constexpr char kInputFormat[] = "0000000c789cf3cc2b282d5148cb2fca4d2c01001e0304ba";
// property "Input megapixels"
constexpr char kInputMegapixels[] = "00000010789cf3cc2b282d51c84d4d4f2cc8ac48cd29060034a80660";
// property "Body maker"
constexpr char kBodyMaker[] = "0000000a789c73ca4fa954c84dcc4e2d020013d603bf";
// property "Body model"
constexpr char kBodyModel[] = "0000000a789c73ca4fa954c8cd4f49cd010013f303c0";
// property "Lens"
constexpr char kLens[] = "00000004789cf349cd2b060003b20193";
// property "is BW"
constexpr char kIsBw[] = "00000005789ccb2c56700a070005190196";
// property "Color Rendering"
constexpr char kColorRendering[] = "0000000f789c73cecfc92f52084acd4b492dcacc4b07002c8705be";
// property "Output format"
constexpr char kOutputFormat[] = "0000000d789cf32f2d29282d5148cb2fca4d2c01002459053b";
// property "CAF ID"
constexpr char kCafId[] = "00000006789c73767453f0740100052b0178";
// event "New module installed"
constexpr char kNewModuleInstalled[] = "00000014789cf34b2d57c8cd4f29cd4955c8cc2b2e49ccc9494d01004e8f07b1";
// property "Frame"
constexpr char kFrame[] = "00000005789c732b4acc4d0500058d01ec";
// property "Light leak"
constexpr char kLightLeak[] = "0000000a789cf3c94ccf2851c8494dcc0600142703b6";
// property "Texture"
constexpr char kTexture[] = "00000007789c0b49ad28292d4a05000b8102f2";
// event "LightLeak was used"
constexpr char kLightLeakWasUsed[] = "00000012789cf3c94ccf28f1494dcc56284f2c56282d4e4d01003f6006b2";
// event "HSL was used"
constexpr char kHslWasUsed[] = "0000000c789cf308f651284f2c56282d4e4d010019210424";
// event "Frame was used"
constexpr char kFrameWasUsed[] = "0000000e789c732b4acc4d55284f2c56282d4e4d010026050528";
// event "Texture was used"
constexpr char kTextureWasUsed[] = "00000010789c0b49ad28292d4a55284f2c56282d4e4d0100352f062e";
// event "Split Toning highlights was used"
constexpr char kSplitToningHighlightsWasUsed[] =
    "00000020789c0b2ec8c92c5108c9cfcbcc4b57c8c84ccfc801e2926285f2c46285d2e2d41400c7760c23";
// event "Split Toning shadows was used"
constexpr char kSplitToningShadowsWasUsed[] =
    "0000001d789c0b2ec8c92c5108c9cfcbcc4b5728ce484cc92f2f56284f2c56282d4e4d0100a3a30af1";
// event "Split Toning color added"
constexpr char kSplitToningColorAdded[] = "00000018789c0b2ec8c92c5108c9cfcbcc4b5748cecfc92f52484c49494d01006fda08ed";
// event "Split Toning color removed"
constexpr char kSplitToningColorRemoved[] =
    "0000001a789c0b2ec8c92c5108c9cfcbcc4b5748cecfc92f52284acdcd2f4b4d010083ea09ed";

// Value of "Input format" for an image received from Photoshop; plain text,
// not compressed.
constexpr char kBufferPlain[] = "Buffer";

} // namespace StatisticsNames
